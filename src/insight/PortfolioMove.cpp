/*
 * Judges one day against the 28 before it, in two independent ways. explainMove adds up downloads
 * over apps and countries, stops unless the day differs clearly from its average, then finds the
 * app and country pair that moved furthest and looks up that app's sources and releases for the
 * rest of the sentence. dailySummary does a plainer check on a list of entries and names the
 * largest key. Ties are settled by sorted key order, so equal counts do not make the text depend
 * on hash order.
 */
#include "insight/PortfolioMove.h"

#include "insight/Formatters.h"
#include "platform/Locale.h"
#include "store/DayKey.h"

#include <QMap>

#include <algorithm>
#include <cmath>

#include <unicode/unistr.h>

namespace qf {

namespace {

constexpr int kUsualDays = 28;

QStringList previousDaysOf(const QString& day)
{
    QStringList days;
    for (int i = 1; i <= kUsualDays; ++i)
        days.append(shiftDay(day, -i));
    return days;
}

// The divisor stays 28 whatever days hold data: a day missing from the table counts as 0, so 14
// downloads on each of two days average 1.
double usualOf(const DayTable& counts, const QStringList& previousDays)
{
    qint64 sum = 0;
    for (const QString& d : previousDays)
        sum += counts.value(d, 0);
    return double(sum) / kUsualDays;
}

double deviation(const DayTable& counts, const QString& day, const QStringList& previousDays)
{
    return double(counts.value(day, 0)) - usualOf(counts, previousDays);
}

template <class T>
QStringList sortedKeys(const QHash<QString, T>& hash)
{
    QStringList keys = hash.keys();
    std::sort(keys.begin(), keys.end());
    return keys;
}

} // namespace

qint64 sumForKeyAcrossApps(const QString& day, const AppDayCounts& counts)
{
    qint64 sum = 0;
    for (const auto& inner : counts) {
        for (const auto& days : inner)
            sum += days.value(day, 0);
    }
    return sum;
}

bool jumpDeviationOrder(const DayTable& a, const DayTable& b, const QString& day, const QStringList& previousDays,
                        bool jump)
{
    const double da = deviation(a, day, previousDays);
    const double db = deviation(b, day, previousDays);
    return jump ? da < db : da > db;
}

std::optional<std::pair<QString, DayTable>> maxByDeviation(const QHash<QString, DayTable>& table, const QString& day,
                                                           const QStringList& previousDays, bool jump)
{
    std::optional<std::pair<QString, DayTable>> best;
    for (const QString& key : sortedKeys(table)) {
        const DayTable& counts = table[key];
        // Only a strictly larger deviation replaces the best, so among equals the first key in
        // sorted order stays.
        if (!best || jumpDeviationOrder(best->second, counts, day, previousDays, jump))
            best = std::pair{key, counts};
    }
    return best;
}

std::optional<QString> explainMove(const AppDayCounts& countryCounts, const AppDayCounts& sourceCounts,
                                   const QHash<QString, QList<LiveRelease>>& releases,
                                   const QHash<QString, QString>& names, const QString& day,
                                   const icu::Locale& locale)
{
    const QStringList previousDays = previousDaysOf(day);
    const double today = double(sumForKeyAcrossApps(day, countryCounts));
    double usual = 0;
    for (const QString& d : previousDays)
        usual += double(sumForKeyAcrossApps(d, countryCounts));
    usual /= kUsualDays;

    const double move = today - usual;
    // Both limits must be met: more than twice the square root of the average, which decides for
    // small numbers, and at least 30% of it, which decides for large ones. With a usual of 16, a
    // day of 25 moves 9, above 8 and 56%; with a usual of 100, a day of 125 passes the first limit
    // but stops at 25%. The average is checked first because the last test divides by it.
    if (!(usual > 0) || !(std::abs(move) > 2 * std::sqrt(usual)) || std::abs(move) / usual < 0.3)
        return std::nullopt;
    const bool jump = today > usual;
    const QString opening = jump ? QStringLiteral("The jump") : QStringLiteral("The drop");

    struct Carrier
    {
        QString app;
        QString country;
        qint64 count = 0;
        double usual = 0;
    };
    std::optional<Carrier> carrier;
    // Sorted so that a tie always names the same pair.
    for (const QString& app : sortedKeys(countryCounts)) {
        const auto& countries = countryCounts[app];
        for (const QString& country : sortedKeys(countries)) {
            const DayTable& counts = countries[country];
            Carrier candidate{app, country, counts.value(day, 0), usualOf(counts, previousDays)};
            // Measured with its sign, so in a drop the pair that fell furthest wins, even if
            // another pair rose by more.
            const double delta = double(candidate.count) - candidate.usual;
            const bool better = !carrier
                                || (jump ? delta > double(carrier->count) - carrier->usual
                                         : delta < double(carrier->count) - carrier->usual);
            if (better)
                carrier = candidate;
        }
    }

    // The pair must account for at least half of the move: with a move of 40, a pair 15 above its
    // usual yields the spread sentence instead.
    if (!carrier || std::abs(double(carrier->count) - carrier->usual) < 0.5 * std::abs(move))
        return opening + QStringLiteral(" was spread across apps and countries.");

    QString sentence = opening + QStringLiteral(" came mostly from ")
                       + names.value(carrier->app, QStringLiteral("one app")) + QStringLiteral(" in ")
                       + regionName(carrier->country, locale) + QStringLiteral(" (")
                       + QString::number(carrier->count) + QStringLiteral(" against usually ")
                       + compactDecimal(carrier->usual, locale) + QLatin1Char(')');

    const auto sources = sourceCounts.constFind(carrier->app);
    if (sources != sourceCounts.cend()) {
        // A source is named only if one has an entry for the day; otherwise each would appear to
        // have fallen to 0.
        const bool anyToday = std::any_of(sources->cbegin(), sources->cend(),
                                          [&](const DayTable& counts) { return counts.contains(day); });
        if (anyToday) {
            if (const auto source = maxByDeviation(*sources, day, previousDays, jump)) {
                QString label = source->first;
                label.remove(QStringLiteral("App Store "));
                sentence += QStringLiteral(", mostly ") + label.toLower();
            }
        }
    }

    const QString dayBefore = shiftDay(day, -1);
    for (const LiveRelease& release : releases.value(carrier->app)) {
        if (release.liveDay == day) {
            sentence += QStringLiteral(", the day ") + release.version + QStringLiteral(" went live");
            // The first release in list order that went live on the day or the day before is the
            // only one named.
            break;
        }
        if (release.liveDay == dayBefore) {
            sentence += QStringLiteral(", the day after ") + release.version + QStringLiteral(" went live");
            break;
        }
    }
    return sentence + QLatin1Char('.');
}

std::optional<DailySummary> dailySummary(const QList<DailyEntry>& entries, const QString& day)
{
    const QString first = shiftDay(day, -kUsualDays);
    const QString last = shiftDay(day, -1);
    qint64 count = 0;
    qint64 before = 0;
    QMap<QString, qint64> perKey;
    for (const DailyEntry& entry : entries) {
        if (entry.day == day) {
            count += entry.count;
            perKey[entry.key] += entry.count;
        } else if (entry.day >= first && entry.day <= last) {
            before += entry.count;
        }
    }
    const double usual = double(before) / kUsualDays;
    // With 84 in the 28 days the usual is 3, so 9 is needed. After 28 empty days only the minimum
    // of 5 counts.
    if (count < 5 || double(count) < 3 * usual)
        return std::nullopt;

    QString top;
    std::optional<qint64> topCount;
    for (auto it = perKey.cbegin(); it != perKey.cend(); ++it) {
        // The map runs through keys in ascending order, so the smallest of tied keys is kept.
        if (!topCount || it.value() > *topCount) {
            top = it.key();
            topCount = it.value();
        }
    }
    return DailySummary{day, count, usual, top};
}

} // namespace qf
