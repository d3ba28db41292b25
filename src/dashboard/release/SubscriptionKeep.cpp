/*
 * Builds the column for the keep group: an optional churn line, one stacked bar for each side, a
 * legend of reasons and a grid of the remaining rows. keepSplit sorts the rows once, and the rest
 * reads from that split, so bars, totals and legend cover the same reasons. Both bars use the
 * split's single scale and the same box widths, which makes their lengths comparable. A reason's
 * position in the list ties its bar segment to its legend colour, so the list must keep its order
 * between the two.
 */
#include "dashboard/release/SubscriptionKeep.h"

#include "dashboard/release/SubscriptionValues.h"
#include "insight/Formatters.h"
#include "ui/widgets/ChartColors.h"
#include "ui/widgets/ColorDot.h"
#include "ui/widgets/PlainLabel.h"

#include <QFontMetrics>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QPainter>
#include <QPainterPath>
#include <QVBoxLayout>

#include <algorithm>

namespace qf {
namespace {

constexpr int kBarHeight = 8;
constexpr int kSideLabelWidth = 40;
constexpr int kTotalWidth = 60;
constexpr int kDot = 7;

// The before and after totals read as a pair, so they share their precision.
QString totalText(const KeepSplit& split, bool after, const icu::Locale& locale)
{
    // Both numbers are formatted even though one is returned, because the precision depends on the
    // pair.
    const auto [before, afterText] = decimalPair(split.sumBefore, split.sumAfter, locale);
    return (after ? afterText : before) + QStringLiteral(" a day");
}

// The boxes of the side names and the totals, the same in both lines so that the bars line up.
struct SideBoxes
{
    int label = kSideLabelWidth;
    int total = kTotalWidth;
};

// Called once for each side with the same split and boxes; only the flag changes which values and
// object name are used.
QWidget* sideLine(const QString& side, const KeepSplit& split, bool after, SideBoxes boxes, const icu::Locale& locale)
{
    QHBoxLayout* box = nullptr;
    QWidget* line = subscriptionRow(after ? QStringLiteral("keepAfter") : QStringLiteral("keepBefore"), 8, &box);
    PlainLabel* label = subscriptionLabel(side, FontRole::text, PaletteColor::inkSecondary, false, true);
    label->setFixedWidth(boxes.label);
    box->addWidget(label, 0, Qt::AlignVCenter);
    // The bar keeps its own list of reasons and so doesn't depend on the split, which is a local
    // of subscriptionKeep and gone by the time of painting.
    auto* bar = new ReasonBar(split.reasons, after, split.scale);
    box->addWidget(bar, 1, Qt::AlignVCenter);
    PlainLabel* total = subscriptionLabel(totalText(split, after, locale), FontRole::text,
                                          PaletteColor::ink, false, true);
    total->setObjectName(QStringLiteral("keepTotal"));
    total->setAlignment(Qt::AlignTrailing | Qt::AlignVCenter);
    total->setFixedWidth(boxes.total);
    box->addWidget(total, 0, Qt::AlignVCenter);
    return line;
}

} // namespace

ReasonBar::ReasonBar(QList<SubscriptionRow> reasons, bool after, double scale, QWidget* parent)
    : QWidget(parent)
    , m_reasons(std::move(reasons))
    , m_after(after)
    , m_scale(scale)
{
    setObjectName(QStringLiteral("reasonBar"));
    setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
}

// The width is a parameter, so the geometry can be worked out for a width other than the widget's
// own.
std::vector<ReasonSegment> ReasonBar::segments(double width) const
{
    return reasonSegments(m_reasons, m_after, m_scale, width);
}

QSize ReasonBar::sizeHint() const
{
    return {120, kBarHeight};
}

QSize ReasonBar::minimumSizeHint() const
{
    return {0, kBarHeight};
}

void ReasonBar::paintEvent(QPaintEvent*)
{
    const std::vector<ReasonSegment> pieces = segments(width());
    // A side with no reason above 0 paints nothing at all, and pieces.back() below relies on this
    // return.
    if (pieces.empty())
        return;
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    // Centres the bar if a layout makes the widget taller than 8; at exactly 8 this is 0.
    const qreal top = (height() - kBarHeight) / 2.0;
    // The capsule ends with the last segment, not with the widget, so the side with the smaller
    // sum looks shorter. The cap matters when many tiny reasons, each widened to the minimum of 2,
    // add up to more than the widget's width.
    const qreal end = std::min<qreal>(pieces.back().x + pieces.back().width, width());
    QPainterPath capsule;
    capsule.addRoundedRect(QRectF(0, top, end, kBarHeight), kBarHeight / 2.0, kBarHeight / 2.0);
    // Segments are square rectangles; this clip rounds the outer ends of the first and the last,
    // while the edges between them stay straight.
    p.setClipPath(capsule);
    // Fetched once for each paint rather than once for each piece, and not stored in the widget,
    // so the colours are current.
    const std::vector<ColorRef> colours = reasonColors();
    // piece.index is the reason's place in the full list, so a reason missing on this side doesn't
    // shift the colours of those after it.
    for (const ReasonSegment& piece : pieces)
        p.fillRect(QRectF(piece.x, top, piece.width, kBarHeight),
                   cycledColor(piece.index, colours).resolve());
}

QWidget* reasonSwatch(int index, const SubscriptionRow& reason)
{
    QHBoxLayout* box = nullptr;
    QWidget* swatch = subscriptionRow(QStringLiteral("reasonSwatch"), 6, &box);
    box->addWidget(new ColorDot(reasonColor(index), kDot), 0, Qt::AlignVCenter);
    PlainLabel* name = subscriptionName(reason.name);
    name->setObjectName(QStringLiteral("reasonName"));
    box->addWidget(name, 1, Qt::AlignVCenter);
    return swatch;
}

// The index serves as both grid row and colour number, so the caller must pass the reason's
// position in split.reasons.
void reasonLegendRow(QGridLayout* grid, int index, const SubscriptionRow& reason, const MoneyFormat& money,
                     const icu::Locale& locale)
{
    grid->addWidget(reasonSwatch(index, reason), index, 0, Qt::AlignLeading | Qt::AlignVCenter);
    grid->addWidget(subscriptionValues(reason, money, FontRole::text, false, locale), index, 1,
                    Qt::AlignTrailing | Qt::AlignVCenter);
}

QWidget* subscriptionKeep(const QList<SubscriptionRow>& rows, const MoneyFormat& money, const icu::Locale& locale)
{
    const KeepSplit split = keepSplit(rows);
    auto* column = new QWidget;
    column->setObjectName(QStringLiteral("subscriptionKeep"));
    auto* stack = new QVBoxLayout(column);
    stack->setContentsMargins(0, 0, 0, 0);
    stack->setSpacing(6);
    stack->addWidget(subscriptionGroupTitle(rawValue(SubscriptionRow::Group::keep).toUpper()));

    // Without a churn row the column goes straight from its title to the caption of the bars.
    if (split.churn) {
        QHBoxLayout* box = nullptr;
        QWidget* churn = subscriptionRow(QStringLiteral("keepChurn"), 4, &box);
        box->addWidget(subscriptionName(split.churn->name, FontRole::text, true), 0, Qt::AlignVCenter);
        box->addWidget(subscriptionValues(*split.churn, money, FontRole::text, true, locale), 0, Qt::AlignVCenter);
        box->addStretch(1);
        stack->addWidget(churn);
    }

    stack->addWidget(subscriptionName(QStringLiteral("Cancellations a day by reason"), FontRole::detail));
    // The boxes grow to texts wider than them rather than cut them off.
    const QFontMetrics metrics(Fonts::tabular(FontRole::text));
    // Returns the largest of the default box and both texts, each with 1 to spare: a box of 60
    // stays 60 for texts of 48 and 55, but becomes 73 if one of them is 72 wide. The font measured
    // here has to be the one the labels are drawn in.
    const auto fit = [&](int box, const QString& a, const QString& b) {
        return std::max({box, metrics.horizontalAdvance(a) + 1, metrics.horizontalAdvance(b) + 1});
    };
    const QString before = QStringLiteral("Before");
    const QString after = QStringLiteral("After");
    // Each box is fitted to the texts of both sides at once; fitting each line separately could
    // give the two bars different starts and lengths.
    const SideBoxes boxes{fit(kSideLabelWidth, before, after),
                          fit(kTotalWidth, totalText(split, false, locale), totalText(split, true, locale))};
    stack->addWidget(sideLine(before, split, false, boxes, locale));
    stack->addWidget(sideLine(after, split, true, boxes, locale));

    auto* legend = new QWidget;
    legend->setObjectName(QStringLiteral("reasonLegend"));
    auto* grid = new QGridLayout(legend);
    grid->setContentsMargins(0, 0, 0, 0);
    grid->setHorizontalSpacing(12);
    grid->setVerticalSpacing(3);
    // The name column takes the spare width, which pushes the values to the trailing edge.
    grid->setColumnStretch(0, 1);
    for (int i = 0; i < split.reasons.size(); ++i)
        reasonLegendRow(grid, i, split.reasons[i], money, locale);
    stack->addWidget(legend);

    // An empty grid would still bring the stack's spacing with it, so it's added only when rows
    // remain.
    if (!split.others.isEmpty()) {
        QWidget* others = subscriptionRowGrid(split.others, money, locale);
        others->setContentsMargins(0, 4, 0, 0);
        stack->addWidget(others);
    }
    stack->addStretch(1);
    // Set last, so that the spoken name also covers the legend and the remaining rows.
    column->setAccessibleName(spokenTexts(column));
    return column;
}

} // namespace qf
