#pragma once

#include "fx/RateTable.h"
#include "insight/InsightTypes.h"
#include "insight/LifetimeTypes.h"
#include "store/ReportEntities.h"

#include <QHash>
#include <QString>
#include <QStringView>

namespace qf {

// A sales row of a first-time download: product type beginning with "1", or "F1".
bool isFirstTimeDownload(QStringView productType);
// A download new or repeat: a first-time download or a product type beginning with "3".
bool isInstall(QStringView productType);

// Adds a currency code to a sorted list of codes, once.
void addUnconverted(QStringList& codes, const QString& code);

// One entry per app with at least one sales row: first day, all-time downloads, installs and
// converted proceeds, the daily series and downloads by country. Amounts without a rate are
// left out and their currency codes named. Rows whose day is not a day key are skipped.
QHash<QString, Lifetime> buildLifetime(const Rows<SalesRow>& rows, const FX::RateTable& table);

// appleID → day key → first-time downloads (gross units) of rows with at least one unit.
QHash<QString, DayTable> firstDownloadsByDay(const Rows<SalesRow>& rows);

// The parts of the completion that this engine knows: each app's subscription totals and
// markets, and its downloads by analytics source with the day they start. Only apps that
// already have a lifetime are touched.
void completeLifetime(QHash<QString, Lifetime>& lifetime,
                      const QHash<QString, SubscriptionSeries>& subscriptions,
                      const QHash<QString, Markets>& markets,
                      const QHash<QString, Rows<DailyBreakdown>>& breakdownsByApp);

} // namespace qf
