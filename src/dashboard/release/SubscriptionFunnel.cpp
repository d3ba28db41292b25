/*
 * Lays out a column of funnel steps, each with an optional rate line, a label with its values, and
 * a pair of bars. subscriptionFunnel gets the steps and one common scale from the model functions,
 * then passes both to funnelStep, which builds the widgets. FunnelBars keeps only the raw numbers
 * and turns them into widths while painting, so bars stay comparable across steps only as long as
 * they all receive the same scale.
 */
#include "dashboard/release/SubscriptionFunnel.h"

#include "dashboard/release/SubscriptionValues.h"
#include "ui/widgets/PlainLabel.h"
#include "ui/widgets/SymbolIcon.h"

#include <QHBoxLayout>
#include <QPainter>
#include <QPainterPath>
#include <QVBoxLayout>

namespace qf {
namespace {

constexpr int kBarsHeight = 14;
constexpr int kBarGap = 2;
constexpr int kStackSpacing = 6;

// Reads step.rate without a check, so the caller must have made sure that it holds a row.
QWidget* rateLine(const SubscriptionFunnelStep& step, const MoneyFormat& money, const icu::Locale& locale)
{
    QHBoxLayout* box = nullptr;
    QWidget* line = subscriptionRow(QStringLiteral("funnelRate"), 4, &box);
    box->addWidget(new SymbolIcon(Symbol::arrowDown, 12, PaletteColor::inkSecondary), 0, Qt::AlignVCenter);
    box->addWidget(subscriptionValues(*step.rate, money, FontRole::detail, false, locale), 0, Qt::AlignVCenter);
    PlainLabel* caption = subscriptionName(step.rateCaption, FontRole::detail);
    caption->setObjectName(QStringLiteral("funnelRateCaption"));
    box->addWidget(caption, 1, Qt::AlignVCenter);
    return line;
}

} // namespace

FunnelBars::FunnelBars(double before, double scale, double after, QWidget* parent)
    : QWidget(parent)
    , m_before(before)
    , m_scale(scale)
    , m_after(after)
{
    setObjectName(QStringLiteral("funnelBars"));
    setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
}

QSize FunnelBars::sizeHint() const
{
    return {120, kBarsHeight};
}

QSize FunnelBars::minimumSizeHint() const
{
    return {0, kBarsHeight};
}

void FunnelBars::paintEvent(QPaintEvent*)
{
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    p.setPen(Qt::NoPen);
    // The two capsules share the height left by the gap: (14 - 2) / 2 = 6 each, which puts them at
    // y 0 and y 8.
    const qreal capsule = (kBarsHeight - kBarGap) / 2.0;
    const auto draw = [&](qreal top, double w, PaletteColor colour) {
        // A side at zero leaves its place blank; the other capsule keeps its position, so before
        // stays on top and after below.
        if (w <= 0)
            return;
        QPainterPath path;
        path.addRoundedRect(QRectF(0, top, w, capsule), capsule / 2, capsule / 2);
        p.fillPath(path, Palette::color(colour));
    };
    draw(0, beforeWidth(width()), PaletteColor::slate);
    draw(capsule + kBarGap, afterWidth(width()), PaletteColor::teal);
}

QWidget* funnelStep(const SubscriptionFunnelStep& step, double scale, const MoneyFormat& money, const icu::Locale& locale)
{
    auto* holder = new QWidget;
    holder->setObjectName(QStringLiteral("funnelStep"));
    auto* stack = new QVBoxLayout(holder);
    stack->setContentsMargins(0, 0, 0, 0);
    stack->setSpacing(kStackSpacing);
    // A step without a rate adds nothing here, so no empty line or extra spacing appears above its
    // label.
    if (step.rate)
        stack->addWidget(rateLine(step, money, locale));

    auto* block = new QVBoxLayout;
    block->setSpacing(3);
    auto* top = new QHBoxLayout;
    top->setSpacing(0);
    PlainLabel* label = subscriptionName(step.label, FontRole::detail);
    label->setObjectName(QStringLiteral("funnelStepLabel"));
    top->addWidget(label, 1, Qt::AlignVCenter);
    top->addSpacing(8);
    top->addWidget(subscriptionValues(step.row, money, FontRole::detail, true, locale), 0, Qt::AlignVCenter);
    block->addLayout(top);
    // The bars get the numbers from the row itself, not the formatted texts, so rounding in the
    // labels doesn't change their lengths.
    block->addWidget(new FunnelBars(step.row.before, scale, step.row.after));
    stack->addLayout(block);
    return holder;
}

QWidget* subscriptionFunnel(const QList<SubscriptionRow>& rows, const MoneyFormat& money, const icu::Locale& locale)
{
    auto* column = new QWidget;
    column->setObjectName(QStringLiteral("subscriptionFunnel"));
    auto* stack = new QVBoxLayout(column);
    stack->setContentsMargins(0, 0, 0, 0);
    stack->setSpacing(kStackSpacing);
    stack->addWidget(subscriptionGroupTitle(rawValue(SubscriptionRow::Group::get).toUpper()));
    const QList<SubscriptionFunnelStep> steps = funnelSteps(rows);
    // Taken over all the steps before the first is built. With a largest value of 200, a step of
    // 50 fills a quarter of its bar.
    const double scale = funnelScale(steps);
    for (const SubscriptionFunnelStep& step : steps)
        stack->addWidget(funnelStep(step, scale, money, locale));
    // The stretch takes the spare height, so the steps stay packed at the top when the column is
    // taller than they need.
    stack->addStretch(1);
    // Must come after the last child is added, since the spoken name is gathered from the column
    // as it stands at this moment.
    column->setAccessibleName(spokenTexts(column));
    return column;
}

} // namespace qf
