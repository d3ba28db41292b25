/*
 * Builds the Result column as a tree of widgets: a title, an MRR line, a paying-subscribers line
 * and a small chart, stacked from top to bottom. subscriptionResult looks up its two rows by name
 * and hands them to mrrLine and payingLine, while payingChart draws from the series and the event
 * instead. No state is kept between calls, so new figures need a new column. The widgets are
 * created without a parent and belong to whoever receives them until a layout takes them over.
 */
#include "dashboard/release/SubscriptionResult.h"

#include "dashboard/release/ReleaseDownloadsChart.h"
#include "dashboard/release/SubscriptionValues.h"
#include "insight/FigureNotes.h"
#include "insight/Formatters.h"
#include "store/DayKey.h"
#include "ui/chart/ChartView.h"
#include "ui/widgets/ChartColors.h"
#include "ui/widgets/PlainLabel.h"

#include <QFontMetricsF>
#include <QHBoxLayout>
#include <QVBoxLayout>

#include <algorithm>
#include <cmath>

namespace qf {
namespace {

// The padding above the plot comes out of this height, so a taller detail font shrinks the plot
// rather than growing the chart.
constexpr int kChartHeight = 90;
// Goes to both payingScale and payingAxisValues, so the scale is fitted for as many values as the
// axis asks for.
constexpr int kAxisValues = 3;
// Room above the plot for the version at the rule's top.
constexpr qreal kAnnotationGap = 2;

// Milliseconds since the epoch stay far below 2^53, so the double holds them exactly. The domain,
// the points and the rule all go through here and share one x unit.
double ms(const QDateTime& at)
{
    return double(at.toMSecsSinceEpoch());
}

// Both texts come from subscriptionValueTexts, which the plain grid uses too, so the figures read
// alike in both places. The stretch at the end takes the spare width and keeps the labels
// together.
QWidget* mrrLine(const SubscriptionRow& row, const MoneyFormat& money, const icu::Locale& locale)
{
    QHBoxLayout* box = nullptr;
    QWidget* line = subscriptionRow(QStringLiteral("resultMrr"), 4, &box);
    const auto [beforeText, afterText] = subscriptionValueTexts(row, money, locale);
    PlainLabel* before =
        subscriptionName(QStringLiteral("MRR ") + beforeText + QStringLiteral(" \u2192"), FontRole::text, true, true);
    before->setObjectName(QStringLiteral("subscriptionBefore"));
    PlainLabel* after = subscriptionLabel(afterText, FontRole::text, changeColor(row), true, true);
    after->setObjectName(QStringLiteral("subscriptionAfter"));
    box->addWidget(before, 0, Qt::AlignVCenter);
    box->addWidget(after, 0, Qt::AlignVCenter);
    // Monthly proceeds without a rate are left out of both sides: the line names them.
    if (!row.unconverted.isEmpty()) {
        PlainLabel* leftOut = subscriptionLabel(leavesOutNote(row.unconverted),
                                                FontRole::detail, PaletteColor::inkSecondary);
        leftOut->setObjectName(QStringLiteral("subscriptionLeftOut"));
        box->addWidget(leftOut, 0, Qt::AlignVCenter);
    }
    box->addStretch(1);
    return line;
}

} // namespace

// The counts go through decimalPair, so no money format is needed. Only the after value is
// semibold here, whereas mrrLine sets both sides semibold.
QWidget* payingLine(const SubscriptionRow& row, const icu::Locale& locale)
{
    QHBoxLayout* box = nullptr;
    QWidget* line = subscriptionRow(QStringLiteral("resultPaying"), 3, &box);
    const auto [beforeText, afterText] = decimalPair(row.before, row.after, locale);
    PlainLabel* before = subscriptionName(QStringLiteral("Paying subscribers ") + beforeText + QStringLiteral(" \u2192"),
                                          FontRole::detail, false, true);
    before->setObjectName(QStringLiteral("subscriptionBefore"));
    PlainLabel* after = subscriptionLabel(afterText, FontRole::detail, changeColor(row), true, true);
    after->setObjectName(QStringLiteral("subscriptionAfter"));
    box->addWidget(before, 0, Qt::AlignVCenter);
    box->addWidget(after, 0, Qt::AlignVCenter);
    box->addStretch(1);
    return line;
}

ChartView* payingChart(const QList<PayingPoint>& series, const ReleaseEvent& event, const icu::Locale& locale)
{
    auto* chart = new ChartView;
    chart->setObjectName(QStringLiteral("payingChart"));
    chart->setBackground(PaletteColor::surface);
    const QFontMetricsF detail(Fonts::font(FontRole::detail));
    const qreal topPadding = std::ceil(detail.height() + kAnnotationGap);
    chart->setTopPadding(topPadding);
    chart->setChartHeight(kChartHeight - int(topPadding));
    // Set before the early return, so a chart without points still has a name for screen readers.
    chart->setAccessibleName(payingChartLabel(series, event, locale));
    if (series.isEmpty())
        return chart;

    // A live day that is no day key draws no rule; the line and its axis stay.
    const std::optional<QDateTime> live = dayFormatter().parse(event.liveDay);
    // The first and last points serve as the ends of the line, so the series must run in ascending
    // day order. A live day outside it widens the domain: points from March 10 to 20 and a live
    // day of March 8 give March 8 to 20.
    double first = ms(series.first().day);
    double last = ms(series.last().day);
    if (live) {
        first = std::min(first, ms(*live));
        last = std::max(last, ms(*live));
    }
    TimeScale days;
    days.setDomainMs(qint64(first), qint64(last));
    chart->setXScale(days);
    // The extreme values' labels are centred on their lines: half a label of room above and
    // below keeps them inside the chart.
    const LinearScale fitted = payingScale(series, kAxisValues);
    const double inset = detail.height() / 2 / (kChartHeight - topPadding);
    // The room must be the wanted share of the widened domain, not of the fitted one, hence the
    // division. With a detail height of 16 the padding is 18 and the plot 72, so inset is 8 / 72 =
    // 1/9. A fitted span of 70 then gets 10 more at each end, and 10 of the new 90 is again 1/9,
    // half a label.
    const double extra = (fitted.domainEnd() - fitted.domainStart()) * inset / (1 - 2 * inset);
    chart->setYScale(LinearScale(fitted.domainStart() - extra, fitted.domainEnd() + extra));

    ChartView::XAxis x;
    x.hidden = true;
    chart->setXAxis(x);
    ChartView::YAxis axis;
    axis.grid = detailAxisMark.grid;
    axis.ticks = detailAxisMark.ticks;
    axis.labels = detailAxisMark.labels;
    // Taken from the fitted scale, not the widened one, so the added room does not shift the
    // values.
    axis.values = payingAxisValues(fitted, kAxisValues);
    // The locale is captured by copy, since the function can run after this call has returned.
    axis.label = [locale](double value) { return decimalText(value, locale); };
    qreal widest = 0;
    for (const double value : axis.values)
        widest = std::max(widest, detail.horizontalAdvance(decimalText(value, locale)));
    axis.labelWidth = std::ceil(widest) + 1;
    chart->setYAxis(axis);

    LineMark line;
    for (const PayingPoint& point : series)
        line.points.emplace_back(ms(point.day), double(point.paying));
    line.color = PaletteColor::teal;
    chart->addMark(line);
    // The rule and its version label both hang on the live day, so they appear together or not at
    // all.
    if (live) {
        RuleMark rule;
        rule.at = ms(*live);
        rule.color = PaletteColor::coral;
        chart->addMark(rule);

        ChartView::Annotation version;
        version.anchor = ChartView::Annotation::Anchor::ruleTop;
        version.x = ms(*live);
        version.alignment = ChartAlignment::leading;
        version.offset = QPointF(0, -kAnnotationGap);
        PlainLabel* label = subscriptionLabel(event.version, FontRole::detail, PaletteColor::rust, true);
        label->setObjectName(QStringLiteral("payingLiveVersion"));
        label->setParent(chart);
        // No layout manages this label, so it takes its size from its text here.
        label->adjustSize();
        version.widget = label;
        chart->addAnnotation(version);
    }
    return chart;
}

QWidget* subscriptionResult(const QList<SubscriptionRow>& rows, const ReleaseEvent& event,
                            const QList<PayingPoint>& series, const MoneyFormat& money, const icu::Locale& locale)
{
    auto* column = new QWidget;
    column->setObjectName(QStringLiteral("subscriptionResult"));
    auto* stack = new QVBoxLayout(column);
    stack->setContentsMargins(0, 0, 0, 0);
    stack->setSpacing(6);
    stack->addWidget(subscriptionGroupTitle(QStringLiteral("RESULT")));
    // The names must match the row names exactly; a row that is not found leaves its line out.
    if (const std::optional<SubscriptionRow> mrr = rowNamed(rows, QStringLiteral("MRR at the end")))
        stack->addWidget(mrrLine(*mrr, money, locale));
    if (const std::optional<SubscriptionRow> paying = rowNamed(rows, QStringLiteral("Paying subscribers at the end")))
        stack->addWidget(payingLine(*paying, locale));
    stack->addWidget(payingChart(series, event, locale));
    stack->addStretch(1);
    return column;
}

} // namespace qf
