/*
 * Sizes the comparison around a day, adds up table counts over a window, and weighs two totals
 * against chance. releaseWindow either settles on an early verdict or gives a length in weeks;
 * windowSum and windowMean work in days, and releaseVerdict needs only the totals.
 */
#include "insight/ReleaseWindow.h"

#include "insight/DaySeries.h"
#include "store/DayKey.h"

#include <algorithm>
#include <cmath>
#include <limits>

namespace qf {

ReleaseWindow releaseWindow(qint64 daysLive, qint64 historyDays, std::optional<qint64> gapDays)
{
    // The first failing check names the reason: 3 days live with 3 of history is tooEarly.
    if (daysLive < 7)
        return {1, Verdict::tooEarly};
    if (historyDays < 7)
        return {1, Verdict::notEnoughData};
    if (gapDays && *gapDays >= -6 && *gapDays <= 6)
        return {1, Verdict::overlapping};
    // The checks above keep each quotient at 1 or more. With 30 days live, 60 of history and a gap
    // of -20, this gives 4, then 20 / 7 cuts it to 2.
    qint64 weeks = std::min({qint64(4), daysLive / 7, historyDays / 7});
    if (gapDays) {
        // A distance either way: a neighbour 20 days later limits like one 20 days earlier,
        // and a negative gap never turns into a negative window.
        const qint64 gap = *gapDays >= 0 ? *gapDays
                                         : (*gapDays == std::numeric_limits<qint64>::min()
                                                ? std::numeric_limits<qint64>::max()
                                                : -*gapDays);
        weeks = std::min(weeks, gap / 7);
    }
    return {int(weeks), std::nullopt};
}

qint64 windowSum(const DayTable& table, QStringView start, qint64 days)
{
    const qint64 first = dayNumber(start);
    if (first == kInvalidDayNumber || table.isEmpty())
        return 0;
    quint64 sum = 0; // wraps rather than overflowing; exact whenever the true sum fits
    for (qint64 i = 0; i < days; ++i) {
        qint64 day = 0;
        // Offsets only grow, so all later days would overflow too.
        if (__builtin_add_overflow(first, i, &day))
            break;
        const auto it = table.constFind(dayKeyText(day));
        if (it != table.cend())
            sum += quint64(it.value());
    }
    return qint64(sum);
}

double windowMean(QStringView start, const DayTable& table, qint64 days)
{
    return double(windowSum(table, start, days)) / double(days);
}

Verdict releaseVerdict(qint64 before, qint64 after, bool partial)
{
    if (before < 30 && after < 30)
        return partial ? Verdict::tooEarly : Verdict::notEnoughData;
    const double difference = std::fabs(double(after) - double(before));
    // About two standard deviations if both totals are Poisson counts: 100 against 130 stays
    // inside 30.3, while 131 exceeds 30.4 and is improved.
    const double band = 2 * std::sqrt(double(before) + double(after));
    if (band >= difference)
        return Verdict::noClearChange;
    return before >= after ? Verdict::worse : Verdict::improved;
}

} // namespace qf
