/*
 * Turns daily analytics rows into figures for an app's lifetime and for each of its releases, the
 * latter keyed by event id. Rows are first cut down to the metrics used here; for releases they
 * are also put in day order, so that a window is found by binary search. measureReleases goes over
 * the events twice: the first pass needs an app's releases in order, because one release's usage
 * ends the day before the next goes live, and the second needs only each release's own after
 * window.
 */
#include "derived/ReleaseAnalytics.h"

#include "insight/AnalyticsBreakdowns.h"
#include "insight/RowGroups.h"
#include "insight/SubscriptionRows.h"
#include "store/DayKey.h"

#include <QSet>
#include <QStringView>

#include <algorithm>
#include <optional>
#include <utility>

namespace qf {

namespace {

// Copies the names into the hash that buildReferrers takes. The callers do this once, ahead of
// their loops, not for each app or release.
QHash<QString, QString> namesTable(const ReferrerNames& names)
{
    QHash<QString, QString> table;
    for (auto it = names.cbegin(); it != names.cend(); ++it)
        table.insert(it.key(), it.value());
    return table;
}

// The metrics the release measures and the lifetime's analytics read. Most stored rows are of
// other metrics (territories, sources, page views), which every call would otherwise pass over.
bool isMeasured(const QString& metric)
{
    // A metric that the functions called below start to read must be added here too; otherwise its
    // rows are dropped early and the figure stays empty without an error.
    static const QSet<QString> metrics{
        QStringLiteral("sessions.version"),     QStringLiteral("sessionSeconds.version"),
        QStringLiteral("installs.version"),     QStringLiteral("deletions.version"),
        QStringLiteral("crashes.version"),      QStringLiteral("deletions.downloadDay"),
        QStringLiteral("downloads.device"),     QStringLiteral("downloads.referrer"),
        QStringLiteral("downloads.referrer.week"), QStringLiteral("downloads.referrer.month"),
        QStringLiteral("proceeds.source"),
    };
    return metrics.contains(metric);
}

// Copies pointers, not rows, and keeps their order.
Rows<DailyBreakdown> measuredRows(const Rows<DailyBreakdown>& rows)
{
    Rows<DailyBreakdown> measured;
    for (const auto& row : rows) {
        if (isMeasured(row->metric))
            measured.push_back(row);
    }
    return measured;
}

// An app's rows in day order, so that each window is read as a slice: an app has a release a
// month, and reading every row for each of them grows with the square of its history.
class DayOrderedRows
{
public:
    DayOrderedRows() = default;
    explicit DayOrderedRows(Rows<DailyBreakdown> rows)
        : m_rows(std::move(rows))
    {
        const auto earlier = [](const auto& a, const auto& b) { return a->day < b->day; };
        // Rows usually arrive in day order already.
        if (!std::is_sorted(m_rows.cbegin(), m_rows.cend(), earlier))
            std::stable_sort(m_rows.begin(), m_rows.end(), earlier);
    }

    // The rows from `from` through `to`, both included.
    Rows<DailyBreakdown> between(const QString& from, const QString& to) const
    {
        // With rows on days 1, 3, 3 and 5, a window from 2 through 3 yields both rows of day 3.
        // The second search starts where the first ended, so a `to` before `from` gives an empty
        // list and not a reversed range.
        const auto first = std::lower_bound(m_rows.cbegin(), m_rows.cend(), from,
                                            [](const auto& row, const QString& day) { return row->day < day; });
        const auto last = std::upper_bound(first, m_rows.cend(), to,
                                           [](const QString& day, const auto& row) { return day < row->day; });
        return Rows<DailyBreakdown>(first, last);
    }

    std::optional<QString> lastDayOf(QStringView metric) const
    {
        // Walks back from the newest row, so the first match is the latest day.
        for (auto it = m_rows.crbegin(); it != m_rows.crend(); ++it) {
            if ((*it)->metric == metric)
                return (*it)->day;
        }
        return std::nullopt;
    }

private:
    Rows<DailyBreakdown> m_rows;
};

struct Windows
{
    QString beforeFrom;
    QString beforeTo;
    std::optional<QString> afterTo; // the after window starts on the live day
};

// For a release live on 10 June with windowDays 7 and afterDays 3, the before window is 3 to 9
// June and the after window 10 to 12 June. The live day itself belongs to the after side. With
// afterDays 0 there is no after window yet.
Windows windowsOf(const ReleaseEvent& event)
{
    Windows windows{shiftDay(event.liveDay, -event.windowDays), shiftDay(event.liveDay, -1), std::nullopt};
    if (event.afterDays >= 1)
        windows.afterTo = shiftDay(event.liveDay, event.afterDays - 1);
    return windows;
}

} // namespace

void enrichLifetimes(QHash<QString, Lifetime>& lifetime, const QHash<QString, Rows<DailyBreakdown>>& breakdownsByApp,
                     const ReferrerNames& referrerNames, const FX::RateTable& fxTable)
{
    const QHash<QString, QString> names = namesTable(referrerNames);
    for (auto it = breakdownsByApp.cbegin(); it != breakdownsByApp.cend(); ++it) {
        // A find and not an index, which would create a lifetime for an app that has none.
        const auto entry = lifetime.find(it.key());
        if (entry == lifetime.end())
            continue;
        const Rows<DailyBreakdown> rows = measuredRows(it.value());
        entry->devices = deviceShares(rows, 366);
        // The two bounds leave the range open at both ends, as day keys compare as text.
        entry->referrers = buildReferrers(rows, names, QString(), QStringLiteral("9999"));
        entry->channels = proceedsBySource(rows, fxTable, QString(), QStringLiteral("9999"));
    }
}

void measureReleases(Derived& d, const QHash<QString, Rows<DailyBreakdown>>& breakdownsByApp,
                     const AppSubscriptionRows& subscriptions, const ReferrerNames& referrerNames,
                     const FX::RateTable& fxTable, const QString& today)
{
    // The maps are keyed by event id, so results of events that no longer exist would stay behind
    // without this.
    d.deviceMix.clear();
    d.referrers.clear();
    d.channels.clear();
    d.subscriptions.clear();
    d.usage.clear();
    d.usageCompare.clear();
    d.firstWeek.clear();

    const QHash<QString, QList<ReleaseEvent>> byApp = eventsByApp(d.events);
    QHash<QString, DayOrderedRows> ordered;
    // An app without analytics rows still gets an entry, an empty one. The unchecked find() calls
    // below rely on that.
    for (auto app = byApp.cbegin(); app != byApp.cend(); ++app)
        ordered.insert(app.key(), DayOrderedRows(measuredRows(breakdownsByApp.value(app.key()))));

    for (auto app = byApp.cbegin(); app != byApp.cend(); ++app) {
        // A sorted copy, so that index i + 1 is the app's next release.
        QList<ReleaseEvent> releases = app.value();
        std::stable_sort(releases.begin(), releases.end(),
                         [](const ReleaseEvent& a, const ReleaseEvent& b) { return a.liveDay < b.liveDay; });
        // The reference stays valid because `ordered` is filled completely before this loop and
        // not changed afterwards.
        const DayOrderedRows& rows = ordered.find(app.key()).value();
        const std::optional<QString> lastInstallsDay = rows.lastDayOf(u"installs.version");
        for (qsizetype i = 0; i < releases.size(); ++i) {
            const ReleaseEvent& event = releases.at(i);
            const Windows windows = windowsOf(event);
            // If the next release goes live on 20 June, this one's usage ends on 19 June; the
            // newest release runs through today. Of two releases on one day the earlier ends
            // before it starts and gets no rows.
            const QString to = i + 1 < releases.size() ? shiftDay(releases.at(i + 1).liveDay, -1) : today;
            d.usage.insert(event.id, ReleaseUsage{to, usageByVersion(rows.between(event.liveDay, to), event.liveDay, to)});
            const Rows<DailyBreakdown> before = rows.between(windows.beforeFrom, windows.beforeTo);
            const Rows<DailyBreakdown> after =
                windows.afterTo ? rows.between(event.liveDay, *windows.afterTo) : Rows<DailyBreakdown>();
            UsageComparison comparison{usageByVersion(before, windows.beforeFrom, windows.beforeTo), std::nullopt};
            if (windows.afterTo)
                comparison.after = usageByVersion(after, event.liveDay, *windows.afterTo);
            d.usageCompare.insert(event.id, comparison);
            // Without installs rows the app's releases keep their usage figures but get no
            // first-week entry.
            if (!lastInstallsDay)
                continue;
            const std::optional<double> deletedBefore =
                deletionsByDownloadDay(before, windows.beforeFrom, windows.beforeTo, *lastInstallsDay);
            std::optional<double> deletedAfter;
            if (windows.afterTo)
                deletedAfter = deletionsByDownloadDay(after, event.liveDay, *windows.afterTo, *lastInstallsDay);
            FirstWeek week;
            // A comparison needs both sides, so one missing value leaves the pair unset.
            if (deletedBefore && deletedAfter)
                week.pair = BeforeAfter<double>{*deletedBefore, *deletedAfter};
            // The install data does not cover the first seven days yet.
            const QString due = shiftDay(event.liveDay, 6);
            // For a release live on 10 June the seventh day is 16 June. Install data up to 15 June
            // sets `firstResult` to 16 June; once it reaches the 16th the field stays unset.
            if (*lastInstallsDay < due)
                week.firstResult = due;
            d.firstWeek.insert(event.id, week);
        }
    }

    const QHash<QString, QString> names = namesTable(referrerNames);
    for (const ReleaseEvent& event : std::as_const(d.events)) {
        const std::optional<QString> end = windowsOf(event).afterTo;
        if (!end)
            continue;
        // Every release's app has its rows in `ordered`.
        const Rows<DailyBreakdown> windowRows = ordered.find(event.appleID).value().between(event.liveDay, *end);
        // Stored only when there is a result, so a missing key means no data for that release. The
        // same goes for referrers and channels.
        if (std::optional<DeviceShares> shares = deviceShares(windowRows, 90))
            d.deviceMix.insert(event.id, *shares);
        // Referrer periods that start in the window; the function keeps those that also end in it.
        if (std::optional<Referrers> referrers = buildReferrers(windowRows, names, event.liveDay, *end))
            d.referrers.insert(event.id, *referrers);
        // Open bounds are enough here, as the rows were already cut to the window.
        if (std::optional<Channels> channels = proceedsBySource(windowRows, fxTable, QString(), QStringLiteral("9999")))
            d.channels.insert(event.id, *channels);
        // Built from the app's subscription rows and downloads, not from `windowRows`, and stored
        // for each release that has an after window.
        d.subscriptions.insert(event.id,
                               buildSubscriptionRows(subscriptions.days.value(event.appleID),
                                                     subscriptions.events.value(event.appleID), event.liveDay,
                                                     event.windowDays, event.afterDays,
                                                     d.downloads.value(event.appleID), &fxTable));
    }
}

} // namespace qf
