/*
 * Turns a seed and a day into repeatable sales figures. The demand functions give a multiplier for
 * a day, the jitter varies a value by drawing from the caller's state, and the split shares a
 * total out over territories. The functions keep no state of their own, so the order in which a
 * caller draws decides the data.
 */
#include "demo/DemoRandom.h"

#include "store/DayKey.h"

#include <cmath>

namespace qf {

double demoUniform(quint64& state)
{
    // Unsigned arithmetic wraps modulo 2^64 by definition.
    state = state * 6364136223846793005ULL + 1442695040888963407ULL;
    // A double holds 53 bits exactly, so nothing is rounded here and the largest result stays just
    // below 1.
    return double(state >> 11) * 0x1p-53;
}

qint64 demoJitter(double value, quint64& state)
{
    const double u = demoUniform(state);
    const double factor = (u * 0.6) + 0.7;
    const double v = std::round(factor * value);
    return v > 0 ? qint64(v) : 0;
}

QList<qint64> splitByWeights(qint64 total, const TerritoryWeights& weights, double offset)
{
    QList<qint64> parts;
    if (weights.isEmpty())
        return parts;
    double sum = 0;
    for (const TerritoryWeight& entry : weights)
        sum += entry.weight;
    parts.reserve(weights.size());
    double running = 0;
    qint64 previous = 0;
    for (qsizetype i = 0; i < weights.size(); ++i) {
        // Rounding the running total keeps the errors from adding up. A total of 3 over 0.4, 0.4,
        // 0.2 with offset 0.5 gives targets 1, 2 and 3, so each part is 1.
        running = weights[i].weight / sum + running;
        const qint64 target =
            i + 1 == weights.size() ? total : static_cast<qint64>(running * double(total) + offset);
        parts.append(target - previous);
        previous = target;
    }
    return parts;
}

double demoWeekdayWeight(QStringView day)
{
    const qint64 number = dayNumber(day);
    if (number == kInvalidDayNumber)
        return 1.0;
    // 1970-01-01 was a Thursday; weekdays count 1 (Sunday) to 7 (Saturday).
    qint64 shifted = (number + 4) % 7;
    // The remainder keeps the sign for days before 1970: day -5 gives -1, which becomes 6, a
    // Saturday.
    if (shifted < 0)
        shifted += 7;
    switch (shifted + 1) {
    case 1:
        return 1.18;
    case 2:
        return 0.94;
    case 7:
        return 1.18;
    default:
        return 1.0;
    }
}

double demoSeasonWeight(QStringView day)
{
    const QStringView monthDay = day.right(5);
    // Tested first, because the next test would match this day too. Month and day have fixed
    // width, so comparing them as text follows the calendar.
    if (monthDay == u"12-25")
        return 1.8;
    if (monthDay.compare(u"12-20") >= 0)
        return 1.3;
    if (monthDay.compare(u"01-03") <= 0)
        return 1.3;
    return 1.0;
}

double demoTrend(qint64 daysAgo)
{
    return double(365 - daysAgo) * 0.25 / 365 + 0.75;
}

double demoLaunchBump(qint64 daysAgo)
{
    if (daysAgo < 113 || daysAgo > 120)
        return 1;
    // Highest on the oldest day and falling from there: 3.2 at 120 days ago, 1.275 at 113.
    return 1 + double(daysAgo - 112) * 2.2 * 0.125;
}

double demoDemandFactor(QStringView day, qint64 daysAgo, bool launchBump)
{
    const double bump = launchBump ? demoLaunchBump(daysAgo) : 1;
    return ((demoTrend(daysAgo) * demoWeekdayWeight(day)) * demoSeasonWeight(day)) * bump;
}

QString demoVersionAt(QStringView appleID, qint64 daysAgo, const QList<DemoVersion>& versions)
{
    // Versions are listed oldest first, so the first match from the end is the newest. With
    // releases 300 and 100 days ago, asking for 150 gives the older one.
    for (qsizetype i = versions.size() - 1; i >= 0; --i) {
        const DemoVersion& row = versions[i];
        if (row.appleID == appleID && row.daysAgo >= daysAgo)
            return row.version;
    }
    return {};
}

} // namespace qf
