/*
 * Turns stored daily breakdown rows into summary figures, and picks the release that was live on a
 * given day. The functions keep no state between calls: they select rows by metric name and day
 * key, add up counts in a hash or a struct, then derive names, shares or ratios. Because a hash
 * has no fixed order, the lists are sorted at the end, by size and then by name. An empty optional
 * means there is too little data to show, which callers must keep apart from a real zero.
 * Referrers need the most care, since their month, week and day rows can cover the same dates.
 */
#include "insight/AnalyticsBreakdowns.h"

#include "store/DayKey.h"

#include <QMap>
#include <QSet>

#include <algorithm>

namespace qf {

namespace {

const QString kReferrerDay = QStringLiteral("downloads.referrer");
const QString kReferrerWeek = QStringLiteral("downloads.referrer.week");
const QString kReferrerMonth = QStringLiteral("downloads.referrer.month");

// Inverse of dayNumber as used here: day number 0 is 1970-01-01.
QString keyOfDayNumber(qint64 number)
{
    return shiftDay(u"1970-01-01", number);
}

qint64 firstOfMonth(qint64 year, qint64 month)
{
    // Callers pass date.month + 1 or + 2, so December arrives as 13 or 14 and has to carry into
    // the next year: month 14 becomes month 2 of year + 1.
    while (month > 12) {
        month -= 12;
        ++year;
    }
    return dayNumber(QStringLiteral("%1-%2-01").arg(year).arg(month));
}

// One calendar month after the day, less one day; a day that the next month lacks (Jan 31)
// falls on that month's last day.
QString monthEnd(const QString& day)
{
    const qint64 number = dayNumber(day);
    if (number == kInvalidDayNumber)
        return {};
    const CivilDate date = civilDate(number);
    const qint64 nextMonth = firstOfMonth(date.year, date.month + 1);
    const qint64 monthAfter = firstOfMonth(date.year, date.month + 2);
    // monthAfter - nextMonth is the length of the next month and caps the day. From the 31st into
    // a 28-day month, min(31, 28) gives 28; the - 1 is there because nextMonth itself is already
    // day 1.
    const qint64 sameDay = nextMonth + std::min(date.day, monthAfter - nextMonth) - 1;
    return keyOfDayNumber(sameDay - 1);
}

// The last day a row covers, inclusive, given its first day. A week starting on the 1st ends on
// the 7th. An empty result marks a period that buildReferrers has to skip.
QString periodEnd(const QString& metric, const QString& day)
{
    if (metric == kReferrerMonth)
        return monthEnd(day);
    if (metric == kReferrerWeek)
        return shiftDay(day, 6);
    return dayNumber(day) == kInvalidDayNumber ? QString() : day;
}

// Both ends are inclusive.
bool inRange(const QString& day, const QString& from, const QString& to)
{
    return day >= from && day <= to;
}

} // namespace

std::optional<Referrers> buildReferrers(const Rows<DailyBreakdown>& rows, const QHash<QString, QString>& names,
                                        const QString& from, const QString& to)
{
    // metric → day → rows, days ascending.
    QHash<QString, QMap<QString, Rows<DailyBreakdown>>> groups;
    for (const auto& row : rows) {
        if (row->metric == kReferrerMonth || row->metric == kReferrerWeek || row->metric == kReferrerDay)
            groups[row->metric][row->day].push_back(row);
    }

    // Accepted periods as inclusive first and last day, in order of acceptance rather than by
    // date.
    QList<QPair<QString, QString>> taken;
    QHash<QString, qint64> counts;
    // Longest periods go first, and a shorter one is accepted only if it touches nothing already
    // taken. With January taken, a week from January 29 to February 4 is dropped whole, and day
    // rows can then supply February 1 to 4. Another metric order would change the totals.
    for (const QString& metric : {kReferrerMonth, kReferrerWeek, kReferrerDay}) {
        const auto& byDay = groups[metric];
        for (auto it = byDay.cbegin(); it != byDay.cend(); ++it) {
            const QString& start = it.key();
            const QString end = periodEnd(metric, start);
            if (end.isEmpty() || start < from || end > to)
                continue;
            // Two inclusive periods overlap exactly when each starts no later than the other ends;
            // sharing a single day is enough.
            const bool overlaps = std::any_of(taken.cbegin(), taken.cend(), [&](const auto& period) {
                return start <= period.second && period.first <= end;
            });
            if (overlaps)
                continue;
            // The period is claimed before its rows are looked at, so it blocks shorter periods
            // even when none of its rows has a usable count and key.
            taken.append({start, end});
            for (const auto& row : it.value()) {
                if (row->count >= 1 && !row->key.isEmpty())
                    counts[row->key] += row->count;
            }
        }
    }
    // Counts are only added after a period is taken, so passing this check also means `taken` is
    // not empty and min_element below has something to point at.
    if (counts.isEmpty())
        return std::nullopt;

    Referrers result;
    result.since = std::min_element(taken.cbegin(), taken.cend())->first;
    for (auto it = counts.cbegin(); it != counts.cend(); ++it) {
        const QString& key = it.key();
        QStringList pieces;
        // Only the first bar splits the key: "a|b|c" gives "a" and "b|c". Empty halves are
        // dropped, so "a|" leaves just "a", which then serves as both first and last piece.
        const qsizetype bar = key.indexOf(QLatin1Char('|'));
        if (bar < 0) {
            pieces.append(key);
        } else {
            for (const QString& piece : {key.left(bar), key.mid(bar + 1)}) {
                if (!piece.isEmpty())
                    pieces.append(piece);
            }
        }
        const QString referrer = pieces.isEmpty() ? QString() : pieces.last();
        const bool web = !pieces.isEmpty() && pieces.first() == QLatin1String("Web referrer");
        // The name comes from `names` first, then from the identifier without its prefix, then
        // from the raw text. An identifier that is nothing but the prefix would be left empty, so
        // it also ends up as the raw text.
        QString name = names.value(referrer);
        static const QString applePrefix = QStringLiteral("com.apple.");
        if (name.isEmpty() && referrer.startsWith(applePrefix))
            name = referrer.mid(applePrefix.size());
        if (name.isEmpty())
            name = referrer;
        result.list.append({name, web, it.value()});
    }
    std::sort(result.list.begin(), result.list.end(), [](const auto& a, const auto& b) {
        if (a.count != b.count)
            return a.count > b.count;
        return a.name < b.name;
    });
    return result;
}

std::optional<Channels> proceedsBySource(const Rows<DailyBreakdown>& rows, const FX::RateTable& table,
                                         const QString& from, const QString& to)
{
    static const QString usd = QStringLiteral("USD");
    QHash<QString, double> sums;
    std::optional<QString> since;
    for (const auto& row : rows) {
        if (row->metric != QLatin1String("proceeds.source") || !inRange(row->day, from, to))
            continue;
        // The count holds US cents: 1999 becomes 19.99 dollars, converted at the rate for the
        // row's own day rather than one rate for the whole range.
        const auto amount = FX::convert(double(row->count) / 100.0, usd, row->day, table);
        if (!amount)
            return std::nullopt; // a partial list would understate a channel
        sums[row->key] += *amount;
        if (!since || row->day < *since)
            since = row->day;
    }
    if (!since)
        return std::nullopt;

    Channels result;
    result.since = *since;
    for (auto it = sums.cbegin(); it != sums.cend(); ++it) {
        // Sources whose sum is zero or negative are left out, though their rows still count
        // towards `since`.
        if (it.value() > 0)
            result.list.append({it.key(), it.value()});
    }
    if (result.list.isEmpty())
        return std::nullopt;
    std::sort(result.list.begin(), result.list.end(), [](const auto& a, const auto& b) {
        if (a.proceeds != b.proceeds)
            return a.proceeds > b.proceeds;
        return a.source < b.source;
    });
    return result;
}

// Adds up the rows of every key in the range without looking at the version, so the choice of
// version has to be made in the rows passed in.
std::optional<Brain::Usage> usageByVersion(const Rows<DailyBreakdown>& rows, const QString& from,
                                           const QString& to)
{
    Brain::Usage usage;
    QSet<QString> days;
    bool any = false;
    for (const auto& row : rows) {
        if (!inRange(row->day, from, to))
            continue;
        // Counted before the metric is known, so a day with only unrelated rows still adds to
        // `days`.
        days.insert(row->day);
        qint64* field = nullptr;
        if (row->metric == QLatin1String("sessions.version"))
            field = &usage.sessions;
        else if (row->metric == QLatin1String("sessionSeconds.version"))
            field = &usage.seconds;
        else if (row->metric == QLatin1String("installs.version"))
            field = &usage.installs;
        else if (row->metric == QLatin1String("deletions.version"))
            field = &usage.deletions;
        else if (row->metric == QLatin1String("crashes.version"))
            field = &usage.crashes;
        if (field) {
            *field += row->count;
            // Set even for a count of zero: recorded zeros give a Usage, while no matching row
            // gives nothing.
            any = true;
        }
    }
    if (!any)
        return std::nullopt;
    usage.days = days.size();
    return usage;
}

std::optional<double> deletionsByDownloadDay(const Rows<DailyBreakdown>& rows, const QString& from,
                                             const QString& to, const QString& latest)
{
    // The last download day whose seven days have all passed by `latest`: for the 20th it is the
    // 14th. Later downloads would lower the share, as their deletions are not all in yet.
    const QString weekObserved = shiftDay(latest, -6);
    if (weekObserved.isEmpty() || rows.empty())
        return std::nullopt;
    const QString last = std::min(to, weekObserved);
    if (last < from)
        return std::nullopt;

    qint64 installs = 0;
    qint64 deletions = 0;
    for (const auto& row : rows) {
        if (!inRange(row->day, from, last))
            continue;
        if (row->metric == QLatin1String("installs.version")) {
            installs += row->count;
        } else if (row->metric == QLatin1String("deletions.downloadDay")) {
            // For this metric the row's day is the download day and its key the deletion day. A
            // download on the 1st deleted on the 7th differs by 6 and counts; one deleted on the
            // 8th does not.
            const qint64 downloaded = dayNumber(row->day.text());
            const qint64 deleted = dayNumber(row->key.text());
            if (downloaded != kInvalidDayNumber && deleted != kInvalidDayNumber && deleted - downloaded <= 6)
                deletions += row->count;
        }
    }
    if (installs < 1)
        return std::nullopt;
    return double(deletions) / double(installs);
}

std::optional<DeviceShares> deviceShares(const Rows<DailyBreakdown>& rows, int days)
{
    Rows<DailyBreakdown> deviceRows;
    QString newest;
    for (const auto& row : rows) {
        if (row->metric == QLatin1String("downloads.device") && !row->key.isEmpty()) {
            deviceRows.push_back(row);
            newest = std::max(newest, row->day.text());
        }
    }
    if (deviceRows.empty())
        return std::nullopt;

    // The window ends on the newest device row, not on today, and includes both ends: 30 days
    // ending on the 30th start on the 1st. The newest day must therefore be known before any row
    // is summed, hence the two passes.
    const QString first = shiftDay(newest, -(qint64(days) - 1));
    QHash<QString, qint64> perDevice;
    qint64 total = 0;
    QString since;
    for (const auto& row : deviceRows) {
        if (row->day >= first && row->day <= newest) {
            perDevice[row->key] += row->count;
            total += row->count;
            if (since.isEmpty() || row->day < since)
                since = row->day;
        }
    }
    // Besides keeping out tiny samples, this guarantees a positive divisor for the shares below.
    if (total < 30)
        return std::nullopt;

    DeviceShares result;
    result.total = total;
    result.since = since;
    for (auto it = perDevice.cbegin(); it != perDevice.cend(); ++it)
        result.shares.append({it.key(), double(it.value()) / double(total)});
    std::sort(result.shares.begin(), result.shares.end(), [](const auto& a, const auto& b) {
        if (a.share != b.share)
            return a.share > b.share;
        return a.device < b.device;
    });
    return result;
}

std::optional<QString> latestOnOrBefore(const QString& day, const QList<QPair<QString, QString>>& releases)
{
    const QPair<QString, QString>* found = nullptr;
    for (const auto& release : releases) {
        // The releases may come in any order. The strict comparison keeps the first listed when
        // two share a day.
        if (release.first <= day && (!found || release.first > found->first))
            found = &release;
    }
    if (!found)
        return std::nullopt;
    return found->second;
}

} // namespace qf
