#include "derived/ReleaseAnalytics.h"

#include "insight/AnalyticsBreakdowns.h"
#include "insight/RowGroups.h"
#include "insight/SubscriptionRows.h"
#include "store/DayKey.h"

#include <algorithm>

namespace qf {

namespace {

QHash<QString, QString> namesTable(const ReferrerNames& names)
{
    QHash<QString, QString> table;
    for (auto it = names.cbegin(); it != names.cend(); ++it)
        table.insert(it.key(), it.value());
    return table;
}

const Rows<DailyBreakdown>& rowsOfApp(const QHash<QString, Rows<DailyBreakdown>>& byApp, const QString& app)
{
    static const Rows<DailyBreakdown> none;
    const auto it = byApp.constFind(app);
    return it == byApp.cend() ? none : *it;
}

struct Windows
{
    QString beforeFrom;
    QString beforeTo;
    std::optional<QString> afterTo; // the after window starts on the live day
};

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
        const auto entry = lifetime.find(it.key());
        if (entry == lifetime.end())
            continue;
        entry->devices = deviceShares(it.value(), 366);
        entry->referrers = buildReferrers(it.value(), names, QString(), QStringLiteral("9999"));
        entry->channels = proceedsBySource(it.value(), fxTable, QString(), QStringLiteral("9999"));
    }
}

void measureReleases(Derived& d, const QHash<QString, Rows<DailyBreakdown>>& breakdownsByApp,
                     const AppSubscriptionRows& subscriptions, const ReferrerNames& referrerNames,
                     const FX::RateTable& fxTable, const QString& today)
{
    d.deviceMix.clear();
    d.referrers.clear();
    d.channels.clear();
    d.subscriptions.clear();
    d.usage.clear();
    d.usageCompare.clear();
    d.firstWeek.clear();

    const QHash<QString, QList<ReleaseEvent>> byApp = eventsByApp(d.events);
    for (auto app = byApp.cbegin(); app != byApp.cend(); ++app) {
        QList<ReleaseEvent> releases = app.value();
        std::stable_sort(releases.begin(), releases.end(),
                         [](const ReleaseEvent& a, const ReleaseEvent& b) { return a.liveDay < b.liveDay; });
        const Rows<DailyBreakdown>& rows = rowsOfApp(breakdownsByApp, app.key());
        std::optional<QString> lastInstallsDay;
        for (const auto& row : rows) {
            if (row->metric == u"installs.version" && (!lastInstallsDay || row->day > *lastInstallsDay))
                lastInstallsDay = row->day;
        }
        for (qsizetype i = 0; i < releases.size(); ++i) {
            const ReleaseEvent& event = releases.at(i);
            const Windows windows = windowsOf(event);
            const QString to = i + 1 < releases.size() ? shiftDay(releases.at(i + 1).liveDay, -1) : today;
            d.usage.insert(event.id, ReleaseUsage{to, usageByVersion(rows, event.liveDay, to)});
            UsageComparison comparison{usageByVersion(rows, windows.beforeFrom, windows.beforeTo), std::nullopt};
            if (windows.afterTo)
                comparison.after = usageByVersion(rows, event.liveDay, *windows.afterTo);
            d.usageCompare.insert(event.id, comparison);
            if (!lastInstallsDay)
                continue;
            const std::optional<double> before =
                deletionsByDownloadDay(rows, windows.beforeFrom, windows.beforeTo, *lastInstallsDay);
            std::optional<double> after;
            if (windows.afterTo)
                after = deletionsByDownloadDay(rows, event.liveDay, *windows.afterTo, *lastInstallsDay);
            FirstWeek week;
            if (before && after)
                week.pair = BeforeAfter<double>{*before, *after};
            // The install data does not cover the first seven days yet.
            const QString due = shiftDay(event.liveDay, 6);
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
        const Rows<DailyBreakdown>& rows = rowsOfApp(breakdownsByApp, event.appleID);
        Rows<DailyBreakdown> windowRows;
        for (const auto& row : rows) {
            if (row->day >= event.liveDay && row->day <= *end)
                windowRows.push_back(row);
        }
        if (std::optional<DeviceShares> shares = deviceShares(windowRows, 90))
            d.deviceMix.insert(event.id, *shares);
        if (std::optional<Referrers> referrers = buildReferrers(rows, names, event.liveDay, *end))
            d.referrers.insert(event.id, *referrers);
        if (std::optional<Channels> channels = proceedsBySource(windowRows, fxTable, QString(), QStringLiteral("9999")))
            d.channels.insert(event.id, *channels);
        d.subscriptions.insert(event.id,
                               buildSubscriptionRows(subscriptions.days.value(event.appleID),
                                                     subscriptions.events.value(event.appleID), event.liveDay,
                                                     event.windowDays, event.afterDays,
                                                     d.downloads.value(event.appleID), &fxTable));
    }
}

} // namespace qf
