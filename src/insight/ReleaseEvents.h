#pragma once

#include "fx/RateTable.h"
#include "insight/DaySeries.h"
#include "insight/InsightTypes.h"
#include "insight/ReleaseMeasures.h"
#include "platform/Clock.h"
#include "store/Entities.h"
#include "store/ReportEntities.h"

#include <QDateTime>
#include <QHash>
#include <QList>
#include <QString>

namespace qf {

// The analytics inputs of the release assembly by day number, as the caller reads them from the
// breakdown rows, without making a day table of texts first.
struct ReleaseAnalytics {
    // appleID → product-page downloads ("downloads.productPage")
    QHash<QString, DayEntries> productPageDownloads;
    // appleID → traffic source → first-time downloads ("downloads.source")
    QHash<QString, QHash<QString, DayEntries>> sourceDownloads;
    // appleID → territory → first-time downloads ("downloads.territory")
    QHash<QString, QHash<QString, DayEntries>> territoryDownloads;

    // The same counts from day tables by day key. A key not written exactly as "yyyy-MM-dd" is
    // left out: no window, whose keys are built from day numbers, can meet it.
    static ReleaseAnalytics fromDayTables(const QHash<QString, DayTable>& productPageDownloads,
                                          const QHash<QString, KeyedDayTables>& sourceDownloads,
                                          const QHash<QString, KeyedDayTables>& territoryDownloads);
};

// One event per sold app version, newest live day first: its windows, first-time downloads and
// verdict, and whatever the engagement, listing, sales and analytics rows tell about it.
// Measured through yesterday in Pacific time as of `now`. Without a rate table no amount
// converts. Row order matters only where an identifier repeats: the first row wins.
QList<ReleaseEvent> buildReleaseEvents(const Rows<TrackedApp>& apps, const Rows<AppVersion>& versions,
                                       const Rows<VersionLocalization>& localizations,
                                       const Rows<SalesRow>& sales, const Rows<DailyEngagement>& engagement,
                                       const Rows<AppInfoSnapshot>& snapshots, const ReleaseAnalytics& analytics,
                                       const FX::RateTable* rates, const QDateTime& now = currentTime());

// The same with the analytics as day tables by day key:
//   productPageDownloads: appleID → day key → product-page downloads ("downloads.productPage")
//   sourceDownloads: appleID → traffic source → day key → first-time downloads ("downloads.source")
//   territoryDownloads: appleID → territory → day key → first-time downloads ("downloads.territory")
QList<ReleaseEvent> buildReleaseEvents(const Rows<TrackedApp>& apps, const Rows<AppVersion>& versions,
                                       const Rows<VersionLocalization>& localizations,
                                       const Rows<SalesRow>& sales, const Rows<DailyEngagement>& engagement,
                                       const Rows<AppInfoSnapshot>& snapshots,
                                       const QHash<QString, DayTable>& productPageDownloads,
                                       const QHash<QString, KeyedDayTables>& sourceDownloads,
                                       const QHash<QString, KeyedDayTables>& territoryDownloads,
                                       const FX::RateTable* rates, const QDateTime& now = currentTime());

// Each app's rows, in input order.
QHash<QString, Rows<SalesRow>> salesRowsByApp(const Rows<SalesRow>& rows);

// "1 language", "2 languages", "0 languages".
QString languageCountText(qint64 n);

} // namespace qf
