#include "overview/OverviewInputs.h"

#include "insight/Lifetime.h"
#include "store/DayKey.h"

namespace qf {

PortfolioDaily portfolioDaily(const QHash<QString, Lifetime>& lifetime)
{
    PortfolioDaily daily;
    for (const Lifetime& app : lifetime) {
        for (auto it = app.daily.cbegin(); it != app.daily.cend(); ++it) {
            const QString day = dayFormatter().format(it.key());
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
