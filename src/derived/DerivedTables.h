#pragma once

#include "derived/Derived.h"
#include "derived/DerivedCaches.h"
#include "insight/FixResults.h"
#include "insight/LifetimeTypes.h"
#include "insight/Milestones.h"
#include "insight/PortfolioMove.h"
#include "insight/ReleaseEvents.h"
#include "rules/Findings.h"

#include <QHash>
#include <QMap>
#include <QSet>
#include <QString>

#include <optional>

// Tables the derived computation makes from the fetched lists and the settings' caches, one pass
// each. Counts are summed in 64 bits.

namespace qf {

// The breakdown tables the release assembly and the day explanation share.
struct AnalyticsTables
{
    ReleaseAnalytics release;      // product-page, source and territory downloads by day number
    AppDayCounts sourceDownloads;  // app → traffic source → day → first-time downloads
};
AnalyticsTables analyticsTables(const Rows<DailyBreakdown>& breakdowns);

// app → territory → the days on which any of the app's products changed price there, product by
// product in catalogue order.
Brain::PriceChanges priceChangesOf(const Rows<TrackedApp>& apps, const PriceHistory& prices);

// Proceeds other than zero without a product identifier.
bool productsPending(const Rows<SalesRow>& sales);

// day key → summed proceeds of the series' days.
QHash<QString, double> dailyProceeds(const DailySeries& daily);
// Day key → currencies of that day's sales that found no rate.
QHash<QString, QStringList> leftOutDays(const Lifetime& lifetime);

using JourneyCounts = QHash<QString, QHash<Brain::JourneyKind, DayTable>>;
JourneyCounts journeyCounts(const Rows<SalesRow>& sales, const Rows<SubscriptionEvent>& events,
                            const Rows<CustomerReview>& reviews);

// app → country → first-time downloads of the rows after `since`.
QHash<QString, QHash<QString, qint64>> recentCountryDownloads(const Rows<SalesRow>& sales, const QString& since);

// Each app's release with the latest live day; the first of equal days.
QMap<QString, Brain::LatestRelease> latestReleases(const QList<ReleaseEvent>& events);

// app → country → day → first-time downloads, from the sales rows with a country.
Brain::CountryDaily countryDailyOf(const Rows<SalesRow>& sales);

// The sentence on the latest day of `countryDaily`, releases counted from the day they were
// first seen live when known; nothing without a day.
std::optional<QString> explainLatestDay(const Brain::CountryDaily& countryDaily, const AppDayCounts& sourceDownloads,
                                        const QList<ReleaseEvent>& events, const QMap<QString, QString>& liveSeen,
                                        const QHash<QString, QString>& appNames);

} // namespace qf
