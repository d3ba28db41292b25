/*
 * Turns a release's proceeds before and after it went live into the texts, colours and amounts of
 * the revenue sources section. The main function chooses between daily averages and period totals,
 * scales the rows to match, and builds the sums, both bars and the legend from those same rows, so
 * they agree with each other. Negative amounts stay visible in the legend but count as 0 in bars,
 * sums and shares. Segment widths are worked out separately, since they depend on the width of the
 * bar.
 */
#include "dashboard/release/RevenueSourcesModel.h"

#include "insight/FigureNotes.h"
#include "insight/Formatters.h"

#include <algorithm>
#include <cmath>

namespace qf {

namespace {

const QString kArrow = QStringLiteral(" \u2192 ");

// Each row gets a segment, even one of 0, so segments and rows share their order. Rows of 30 and
// -5 total 30 rather than 25, the same as the sum the shares are measured against.
RevenueBarModel bar(const QString& label, const QList<RevenueTotals>& rows, bool after, const QString& base,
                    const icu::Locale& locale)
{
    RevenueBarModel model;
    model.label = label;
    for (const RevenueTotals& row : rows) {
        const double value = after ? row.after : row.before;
        const double shown = value > 0 ? value : 0;
        model.segments.append({revenueSourceColor(row.source), shown});
        model.total += shown;
    }
    model.totalText = moneyText(model.total, base, locale);
    return model;
}

} // namespace

double perWindowDay(double amount, int days)
{
    return days > 0 ? amount / days : 0;
}

QString proceedsShare(double value, double sum, const icu::Locale& locale)
{
    // The negated test also catches a sum that is not a number, which a plain comparison with 0
    // would let through to the division.
    if (!(sum > 0))
        return QStringLiteral("\u2013");
    return wholePercent((value > 0 ? value : 0) / sum, locale);
}

std::optional<QString> leftOutSalesLine(const QStringList& codes)
{
    if (codes.isEmpty())
        return std::nullopt;
    return leavesOutLine(codes);
}

PaletteColor revenueSourceColor(RevenueSource source)
{
    switch (source) {
    case RevenueSource::oneTime:
        return PaletteColor::teal;
    case RevenueSource::subscriptions:
        return PaletteColor::coral;
    // Leaves the switch for the return below, which also covers a value outside the listed ones.
    // Having no default label lets compilers warn when a new source is not handled here.
    case RevenueSource::paidApp:
        break;
    }
    return PaletteColor::slate;
}

bool showsRevenueSources(const ReleaseEvent& event)
{
    // Where the sales data starts there is no before window to set the split against.
    if (event.dataStart)
        return false;
    // An event without revenue rows gives false even when it has unconverted currencies.
    return event.revenue.size() > 1 || (event.revenue.size() == 1 && !event.unconverted.isEmpty());
}

RevenueSourcesModel revenueSourcesModel(const ReleaseEvent& event, const QString& base, const icu::Locale& locale)
{
    RevenueSourcesModel model;
    // Unequal windows would mislead as totals: 280 over 28 days and 140 over the first 7 look like
    // a fall, but become 10 and 20 a day.
    model.dailyAverages = event.afterDays < event.windowDays;
    model.subtitle = model.dailyAverages ? QStringLiteral("Daily averages, before \u2192 after")
                                         : QStringLiteral("Period totals, before \u2192 after");
    model.info = model.dailyAverages
                     ? QStringLiteral("The periods have different lengths, so this is money earned per day, split by "
                                      "what was sold, with each sale counted in one place only.")
                     : QStringLiteral("Money earned over each whole period, split by what was sold, with each sale "
                                      "counted in one place only.");
    // The row is a copy, so scaling it leaves the event's own amounts untouched.
    for (RevenueTotals row : event.revenue) {
        if (model.dailyAverages) {
            row.before = perWindowDay(row.before, event.windowDays);
            row.after = perWindowDay(row.after, event.afterDays);
        }
        model.rows.append(row);
        model.beforeSum += row.before > 0 ? row.before : 0;
        model.afterSum += row.after > 0 ? row.after : 0;
    }
    model.before = bar(QStringLiteral("Before"), model.rows, false, base, locale);
    model.after = bar(QStringLiteral("After"), model.rows, true, base, locale);
    for (const RevenueTotals& row : model.rows) {
        RevenueLegendRow legend;
        legend.title = rawValue(row.source);
        legend.colour = revenueSourceColor(row.source);
        legend.amounts = moneyText(row.before, base, locale) + kArrow + moneyText(row.after, base, locale);
        // A lone row could only read as 100% or a dash, so its shares stay unset.
        if (model.rows.size() >= 2)
            legend.shares = proceedsShare(row.before, model.beforeSum, locale) + kArrow +
                            proceedsShare(row.after, model.afterSum, locale) + QStringLiteral(" of proceeds");
        model.legend.append(legend);
    }
    model.leftOut = leftOutSalesLine(event.unconverted);
    return model;
}

QList<double> revenueSegmentWidths(const QList<RevenueSegment>& segments, double total, double barWidth)
{
    QList<double> widths;
    for (const RevenueSegment& segment : segments) {
        if (!(segment.value > 0)) {
            widths.append(0);
            continue;
        }
        // With a total of 100 and a bar of 200, a value of 30 gets 60 less the gap, 58. A value of
        // 0.5 would come to -1 and is raised to 2, so it can still be seen.
        const double width = segment.value * barWidth / total - 2;
        // A total of 0 makes the division infinite, and such a width becomes 0 instead of reaching
        // the layout.
        widths.append(std::isfinite(width) ? std::max(2.0, width) : 0);
    }
    return widths;
}

} // namespace qf
