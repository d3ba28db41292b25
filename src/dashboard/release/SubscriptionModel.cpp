/*
 * Turns subscription rows and daily counts into what the release's columns show: the view for a
 * group, funnel steps, the keep split, bar geometry and the paying series with its axis. The
 * functions hold no state between calls; widgets call one to shape the data and another to size
 * it, as with funnelSteps, funnelScale and then funnelBarWidth. Rows are recognised by their exact
 * names, so the strings here must match those the rows carry. Divisions by a scale rely on the
 * floor that funnelScale and keepSplit apply.
 */
#include "dashboard/release/SubscriptionModel.h"

#include "insight/Formatters.h"
#include "store/DayKey.h"
#include "ui/widgets/ChartColors.h"

#include <algorithm>
#include <cmath>

namespace qf {
namespace {

using Format = SubscriptionRow::Format;
using Group = SubscriptionRow::Group;

// These names are compared as keys. A row whose name differs by one character isn't an error: it
// just loses its special handling, such as its rate line or its place as the churn row.
const QString kNewPaid = QStringLiteral("New paid subscriptions a day");
const QString kTrialToPaid = QStringLiteral("Trial \u2192 paid");
const QString kMonthlyChurn = QStringLiteral("Monthly churn");
const QString kCancellations = QStringLiteral("Cancellations a day");

// A count row of the funnel and the rate row shown above it.
std::optional<QString> funnelRate(const QString& name)
{
    if (name == QStringLiteral("Trial starts a day"))
        return QStringLiteral("Trial starts per download");
    if (name == kNewPaid)
        return kTrialToPaid;
    return std::nullopt;
}

// Catches NaN and infinity from a division, so that they don't reach the painter as coordinates.
double finiteOrZero(double value)
{
    return std::isfinite(value) ? value : 0;
}

} // namespace

QList<SubscriptionRow> groupRows(Group group, const QList<SubscriptionRow>& rows)
{
    QList<SubscriptionRow> out;
    for (const SubscriptionRow& row : rows) {
        if (row.group == group)
            out.append(row);
    }
    return out;
}

SubscriptionColumn subscriptionColumn(Group group, const QList<SubscriptionRow>& rows, qsizetype payingPoints)
{
    const QList<SubscriptionRow> own = groupRows(group, rows);
    switch (group) {
    case Group::get:
        // A funnel needs at least two count rows to compare; with one or none the group falls back
        // to the plain view.
        if (std::count_if(own.begin(), own.end(), [](const SubscriptionRow& r) { return r.format == Format::number; }) > 1)
            return SubscriptionColumn::funnel;
        break;
    case Group::keep:
        // Indented rows are the cancellation reasons, and without them there would be no bar to
        // split.
        if (std::any_of(own.begin(), own.end(), [](const SubscriptionRow& r) { return r.indent; }))
            return SubscriptionColumn::keep;
        break;
    case Group::result:
        if (payingPoints > 1)
            return SubscriptionColumn::result;
        break;
    }
    // Reached by each group that missed the condition for its special view.
    return own.isEmpty() ? SubscriptionColumn::none : SubscriptionColumn::plain;
}

QString subscriptionValueText(Format format, double value, const MoneyFormat& money, const icu::Locale& locale)
{
    switch (format) {
    case Format::number:
        return decimalText(value, locale);
    case Format::percent:
        return wholePercent(value, locale);
    case Format::money:
        // An empty money formatter can't be called, so the amount is then shown as a plain
        // decimal.
        return money ? money(value) : decimalText(value, locale);
    }
    return decimalText(value, locale);
}

std::pair<QString, QString> subscriptionValueTexts(const SubscriptionRow& row, const MoneyFormat& money,
                                                   const icu::Locale& locale)
{
    // Only counts are formatted as a pair; percentages and money are formatted one value at a
    // time.
    if (row.format == Format::number)
        return decimalPair(row.before, row.after, locale);
    return {subscriptionValueText(row.format, row.before, money, locale),
            subscriptionValueText(row.format, row.after, money, locale)};
}

QList<SubscriptionFunnelStep> funnelSteps(const QList<SubscriptionRow>& rows)
{
    QList<SubscriptionFunnelStep> steps;
    for (const SubscriptionRow& row : rows) {
        if (row.format != Format::number)
            continue;
        SubscriptionFunnelStep step;
        step.row = row;
        // Only the displayed label changes. step.row keeps its original name, and the rate lookup
        // below uses that.
        step.label = row.name == kNewPaid ? QStringLiteral("New paid a day (incl. without trial)") : row.name;
        if (const std::optional<QString> rateName = funnelRate(row.name)) {
            // The rate is searched for in the whole group, so its place in the list doesn't
            // matter. If it's missing, rate and caption stay empty and the step is shown without a
            // rate line.
            step.rate = rowNamed(rows, *rateName);
            if (step.rate)
                step.rateCaption = *rateName == kTrialToPaid ? QStringLiteral("of trials pay")
                                                             : QStringLiteral("of downloads start a trial");
        }
        steps.append(step);
    }
    return steps;
}

double funnelScale(const QList<SubscriptionFunnelStep>& steps)
{
    // Starts at 1 without steps, otherwise at 0, so the largest value on either side of any step
    // sets the scale.
    double scale = steps.isEmpty() ? 1 : 0;
    for (const SubscriptionFunnelStep& step : steps)
        scale = std::max({scale, step.row.before, step.row.after});
    // Keeps the divisor above zero: with all values at 0, a bar is 0 / 1e-9 = 0 wide instead of
    // NaN.
    return std::max(scale, kSubscriptionScaleFloor);
}

double funnelBarWidth(double width, double value, double scale)
{
    // For example, 5 on a scale of 1000 in a bar 200 wide gives 1, which the next step raises to 2
    // so that a small count stays visible. A negative value ends at 0.
    double w = finiteOrZero(width * value / scale);
    if (value > 0)
        w = std::max(w, 2.0);
    return std::max(w, 0.0);
}

KeepSplit keepSplit(const QList<SubscriptionRow>& rows)
{
    KeepSplit split;
    for (const SubscriptionRow& row : rows) {
        // Tested before the names, so an indented row counts as a reason whatever it's called.
        if (row.indent) {
            split.reasons.append(row);
            split.sumBefore += row.before;
            split.sumAfter += row.after;
        } else if (row.name == kMonthlyChurn) {
            // The first churn row wins; a later one with the same name is dropped and doesn't land
            // in others.
            if (!split.churn)
                split.churn = row;
        } else if (row.name != kCancellations) {
            split.others.append(row);
        }
    }
    // One scale for both sides: with sums of 6 and 10, the before bar fills about 60 percent of
    // the width and the after bar nearly all of it.
    split.scale = std::max({split.sumBefore, split.sumAfter, kSubscriptionScaleFloor});
    return split;
}

std::vector<ColorRef> reasonColors()
{
    return {PaletteColor::coral, PaletteColor::inkSecondary, PaletteColor::slate, ColorRef(PaletteColor::coral, 0.5),
            Palette::hairline()};
}

// Uses the same list and the same cycling as the bar's painting, which keeps legend dots and
// segments in matching colours.
ColorRef reasonColor(int index)
{
    return cycledColor(index, reasonColors());
}

std::vector<ReasonSegment> reasonSegments(const QList<SubscriptionRow>& reasons, bool after, double scale,
                                          double width)
{
    std::vector<ReasonSegment> segments;
    double x = 0;
    for (int i = 0; i < reasons.size(); ++i) {
        const double value = after ? reasons[i].after : reasons[i].before;
        // Written as a negated comparison so that NaN is skipped along with zero and negative
        // values.
        if (!(value > 0))
            continue;
        // The 1 taken off makes room for the gap. Values 3, 0 and 1 on a scale of 4 over a width
        // of 100 give 74 at x 0 and 24 at x 75, with indexes 0 and 2. The minimum of 2 can push
        // the sum past the width, so a caller that paints has to cut it off.
        const double w = finiteOrZero(std::max(2.0, value * width / scale - 1));
        if (!segments.empty())
            x += 1;
        segments.push_back({i, x, w});
        x += w;
    }
    return segments;
}

QList<PayingPoint> payingSeries(const Derived& d, const ReleaseEvent& event)
{
    QList<PayingPoint> series;
    const auto lifetime = d.lifetime.constFind(event.appleID);
    // An app without lifetime data gives an empty series, as do days that can't be parsed further
    // down.
    if (lifetime == d.lifetime.cend())
        return series;
    const std::optional<QDateTime> start = dayFormatter().parse(shiftDay(event.liveDay, -event.windowDays));
    const std::optional<QDateTime> end = dayFormatter().parse(shiftDay(event.liveDay, event.afterDays));
    if (!start || !end)
        return series;
    // The map is ordered by day, so the points come out earliest first.
    const SubscriptionSeries& counts = lifetime->subscriptions;
    // The start is included and the end is not: with windowDays and afterDays both 7, the range
    // runs from seven days before the live day to six days after it. Days absent from the map add
    // no point, so the series can have gaps.
    for (auto it = counts.lowerBound(*start); it != counts.cend() && it.key() < *end; ++it)
        series.append({it.key(), it.value().paying});
    return series;
}

LinearScale payingScale(const QList<PayingPoint>& series, int count)
{
    if (series.isEmpty())
        return LinearScale::fitted(0, 1, count, false);
    qint64 low = series.first().paying;
    qint64 high = low;
    for (const PayingPoint& point : series) {
        low = std::min(low, point.paying);
        high = std::max(high, point.paying);
    }
    // For example, a constant 500 becomes the range 499 to 501. Without this the range would have
    // no height.
    if (low == high) {
        // Every count equal: room on both sides keeps the line in the middle with a value beside it.
        --low;
        ++high;
    }
    return LinearScale::fitted(double(low), double(high), count, false);
}

std::vector<double> payingAxisValues(const LinearScale& scale, int count)
{
    std::vector<double> values = scale.ticks(count);
    // Over a narrow range the ticks can fall on fractions such as 499.5, which make no sense for a
    // number of people. Fewer marks than count may remain.
    std::erase_if(values, [](double v) { return v != std::round(v); });
    return values;
}

QString payingChartLabel(const QList<PayingPoint>& series, const ReleaseEvent& event, const icu::Locale& locale)
{
    const qint64 first = series.isEmpty() ? 0 : series.first().paying;
    const qint64 last = series.isEmpty() ? 0 : series.last().paying;
    // The texts are filled in by a single arg call, so a percent sign with a digit inside the
    // version isn't taken for another placeholder.
    return QStringLiteral("Paying subscribers per day, from %1 to %2, %3 live on %4")
        .arg(groupedWholeNumber(first, locale), groupedWholeNumber(last, locale), event.version, screenDate(event.liveDay, currentTime(), locale));
}

// The match is exact and case-sensitive, and the caller gets a copy of the row, independent of the
// list.
std::optional<SubscriptionRow> rowNamed(const QList<SubscriptionRow>& rows, const QString& name)
{
    for (const SubscriptionRow& row : rows) {
        if (row.name == name)
            return row;
    }
    return std::nullopt;
}

} // namespace qf
