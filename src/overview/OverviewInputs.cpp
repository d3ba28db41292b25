#include "overview/OverviewInputs.h"

#include "insight/Lifetime.h"
#include "store/DayKey.h"

#include <QHash>

#include <limits>

namespace qf {

PortfolioDaily portfolioDaily(const QHash<QString, Lifetime>& lifetime)
{
    PortfolioDaily daily;
    // The apps share their days: each instant is turned into its key once, not once per app.
    QHash<qint64, QString> keys;
    for (const Lifetime& app : lifetime) {
        for (auto it = app.daily.cbegin(); it != app.daily.cend(); ++it) {
            const qint64 msecs = it.key().isValid() ? it.key().toMSecsSinceEpoch() : std::numeric_limits<qint64>::min();
            auto key = keys.find(msecs);
            if (key == keys.end())
                key = keys.insert(msecs, dayFormatter().format(it.key()));
            const QString& day = *key;
            if (day.isEmpty()) // an invalid date names no day
                continue;
            DayTotals& totals = daily[day];
            totals.downloads += it->downloads;
            totals.proceeds += it->proceeds;
            for (const QString& code : it->unconverted)
                addUnconverted(totals.unconverted, code);
        }
    }
    return daily;
}

std::optional<QString> latestDay(const PortfolioDaily& daily)
{
    if (daily.isEmpty())
        return std::nullopt;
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
