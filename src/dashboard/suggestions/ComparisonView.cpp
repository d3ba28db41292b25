/*
 * Turns before-and-after figures into labelled pairs of bars. For each metric the view builds one
 * block: a title, then a row for each period with its name, a bar and the rendered value. Both
 * bars of a metric are measured against the larger of its two values, so they compare within a
 * block but not between blocks. The free functions hold the sizing and colour rules, and ValueBar
 * applies the width rule again whenever it paints, so its bar follows the widget's width.
 */
#include "dashboard/suggestions/ComparisonView.h"

#include "dashboard/suggestions/EvidenceBars.h"
#include "dashboard/suggestions/EvidenceBlock.h"
#include "ui/theme/Fonts.h"
#include "ui/widgets/PlainLabel.h"

#include <QBoxLayout>
#include <QPainter>
#include <QPainterPath>

#include <algorithm>
#include <cmath>

namespace qf {
namespace {

constexpr int kPeriodWidth = 110;
constexpr int kValueWidth = 44;
// An upper limit for a block; a narrower view shrinks the bars, because the period and value
// columns are fixed.
constexpr int kBlockWidth = 520;

} // namespace

double comparisonScale(const Brain::Comparison::Metric& metric)
{
    // Written out so that a NaN loses to the others instead of winning by position.
    double scale = 0.001;
    if (metric.before > scale)
        scale = metric.before;
    // Compared with the scale as already raised by the before value: 40 and 60 give 40, then 60.
    // On an area 300 wide the bars are then 200 and 300.
    if (metric.after > scale)
        scale = metric.after;
    return scale;
}

qreal leadingBarWidth(qreal area, double value, double scale, qreal minimum)
{
    double width = area * value / scale;
    // Infinite values get here as infinity divided by infinity, which is NaN. They are set to 0
    // before std::max, whose result with a NaN would depend on the order of its arguments.
    if (!std::isfinite(width))
        width = 0;
    // Zero and negative values also end at the minimum, so a bar stays visible.
    return std::max(minimum, width);
}

qreal comparisonBarWidth(qreal area, double value, double scale)
{
    return leadingBarWidth(area, value, scale, 2);
}

bool movedTheGoodWay(const Brain::Comparison::Metric& metric)
{
    // With equal values the two sides differ: 5 and 5 is good when higher is better and not good
    // when lower is better.
    return metric.higherIsBetter ? metric.after >= metric.before : metric.after < metric.before;
}

PaletteColor afterBarColor(const Brain::Comparison::Metric& metric)
{
    return movedTheGoodWay(metric) ? PaletteColor::teal : PaletteColor::coral;
}

QString comparisonAccessibleName(const Brain::Comparison& comparison, const Brain::Comparison::Metric& metric)
{
    return QStringList{metric.label, comparison.beforeLabel, metric.render(metric.before), comparison.afterLabel,
                       metric.render(metric.after)}
        .join(QStringLiteral(", "));
}

ValueBar::ValueBar(double value, double scale, ColorRef color, QWidget* parent, qreal minimum)
    : QWidget(parent), m_value(value), m_scale(scale), m_color(color), m_minimum(minimum)
{
    setFixedHeight(12);
    setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
}

qreal ValueBar::barWidth() const
{
    return leadingBarWidth(width(), m_value, m_scale, m_minimum);
}

QSize ValueBar::sizeHint() const
{
    // The bar's share of a full block: 520 - 110 - 44 - 16 = 350, where 16 is the two gaps of 8 in
    // a row.
    return {kBlockWidth - kPeriodWidth - kValueWidth - 16, 12};
}

QSize ValueBar::minimumSizeHint() const
{
    return {40, 12};
}

void ValueBar::paintEvent(QPaintEvent*)
{
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    QPainterPath bar;
    bar.addRoundedRect(QRectF(0, 0, barWidth(), height()), 3, 3);
    painter.fillPath(bar, m_color.resolve());
}

// The comparison is stored before the blocks are built, because metricBlock takes the period names
// from m_comparison.
ComparisonView::ComparisonView(Brain::Comparison comparison, QWidget* parent)
    : QWidget(parent), m_comparison(std::move(comparison))
{
    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(12);
    for (int i = 0; i < m_comparison.metrics.size(); ++i)
        column->addWidget(metricBlock(m_comparison.metrics[i], i));
}

QWidget* ComparisonView::metricBlock(const Brain::Comparison::Metric& metric, int index)
{
    auto* block = new EvidenceBlock(this);
    block->setObjectName(QStringLiteral("metric%1").arg(index));
    block->setMaximumWidth(kBlockWidth);
    // Assistive tools get this one text for the block, so it has to carry the label, both periods
    // and both values.
    block->setAccessibleName(comparisonAccessibleName(m_comparison, metric));
    auto* column = new QVBoxLayout(block);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(4);

    const QFont semibold = weightedFont(FontRole::text, QFont::DemiBold);
    auto* label = new PlainLabel(metric.label, block);
    label->setFont(semibold);
    column->addWidget(label);

    const double scale = comparisonScale(metric);
    const QString texts[2] = {metric.render(metric.before), metric.render(metric.after)};
    // The value column keeps its width unless a value needs more, so that no figure is cut.
    const QFont valueFont = Fonts::tabular(FontRole::detail);
    const QFontMetrics fm(valueFont);
    // Both rows use the widest need, so their bars start and end at the same places. If one value
    // measures 51 and the other 30, both columns become 52.
    const int valueWidth = std::max({kValueWidth, fm.horizontalAdvance(texts[0]) + 1, fm.horizontalAdvance(texts[1]) + 1});

    const struct
    {
        const char* name;
        QString period;
        double value;
        ColorRef color;
    } lines[2] = {
        {"before", m_comparison.beforeLabel, metric.before, neutralBarColor()},
        {"after", m_comparison.afterLabel, metric.after, afterBarColor(metric)},
    };
    for (int i = 0; i < 2; ++i) {
        auto* line = new QHBoxLayout;
        line->setSpacing(8);
        auto* period = new PlainLabel(lines[i].period, FontRole::detail, block);
        period->setColor(PaletteColor::inkSecondary);
        period->setFixedWidth(kPeriodWidth);
        auto* bar = new ValueBar(lines[i].value, scale, lines[i].color, block);
        bar->setObjectName(QString::fromLatin1(lines[i].name));
        auto* value = new PlainLabel(texts[i], block);
        value->setFont(valueFont);
        value->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
        value->setFixedWidth(valueWidth);
        line->addWidget(period, 0, Qt::AlignVCenter);
        // The only item with a stretch, so the bar takes the width that the two fixed columns
        // leave.
        line->addWidget(bar, 1, Qt::AlignVCenter);
        line->addWidget(value, 0, Qt::AlignVCenter);
        column->addLayout(line);
    }
    return block;
}

} // namespace qf
