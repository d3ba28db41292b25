/*
 * Adds up the apps' daily figures into one portfolio series keyed by day, and answers small
 * lookups on that series and on the app list. The summing goes through instants first and day keys
 * second, and latestDay then reads the end of the finished, ordered series.
 */
#include "overview/OverviewInputs.h"

#include "insight/Lifetime.h"
#include "store/DayKey.h"

#include <QHash>

#include <algorithm>
#include <limits>

namespace qf {

PortfolioDaily portfolioDaily(const QHash<QString, Lifetime>& lifetime)
{
    // The apps share their days: they are added up per instant first, and each instant is turned
    // into its key and looked up among the keys once, not once per app.
    QHash<qint64, DayTotals> byInstant;
    QHash<qint64, QDateTime> instants;
    for (const Lifetime& app : lifetime) {
        for (auto it = app.daily.cbegin(); it != app.daily.cend(); ++it) {
            // Invalid dates share the lowest possible number as their key, so they gather in one
            // entry that is dropped below when it formats to an empty day.
            const qint64 msecs = it.key().isValid() ? it.key().toMSecsSinceEpoch() : std::numeric_limits<qint64>::min();
            auto totals = byInstant.find(msecs);
            if (totals == byInstant.end()) {
                totals = byInstant.insert(msecs, DayTotals{});
                instants.insert(msecs, it.key());
            }
            totals->downloads += it->downloads;
            totals->proceeds += it->proceeds;
            for (const QString& code : it->unconverted)
                addUnconverted(totals->unconverted, code);
        }
    }
    // A hash has no fixed order; sorting makes the days merge in time order.
    QList<qint64> order = byInstant.keys();
    std::sort(order.begin(), order.end());
    PortfolioDaily daily;
    for (const qint64 msecs : order) {
        const QString day = dayFormatter().format(instants.value(msecs));
        if (day.isEmpty()) // an invalid date names no day
            continue;
        const DayTotals& totals = byInstant[msecs];
        auto into = daily.find(day);
        if (into == daily.end()) {
            daily.insert(day, totals);
            continue;
        }
        // Two different instants can format to the same day, and their totals are then added
        // together.
        into->downloads += totals.downloads;
        into->proceeds += totals.proceeds;
        for (const QString& code : totals.unconverted)
            addUnconverted(into->unconverted, code);
    }
    return daily;
}

std::optional<QString> latestDay(const PortfolioDaily& daily)
{
    if (daily.isEmpty())
        return std::nullopt;
    // The largest key, which is the latest day because day keys sort by date.
    return daily.lastKey();
}

QString appName(const Rows<TrackedApp>& apps, const QString& appleID)
{
    for (const auto& app : apps) {
        if (app->appleID == appleID)
            return app->name;
    }
    return QStringLiteral("an app");
}

} // namespace qf
