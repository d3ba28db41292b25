#pragma once

#include "sync/SyncStep.h"

#include <QByteArrayView>
#include <QHash>
#include <QSet>
#include <QString>
#include <QStringView>

namespace qf {

class ASCClient;
class ModelContext;
class Settings;

// Reads the daily sales summaries of the window that ends yesterday into SalesRow rows, saving
// each day before the next is requested; reports progress in phase 1. A window starts at the
// latest stored sales day when "salesAppIDs" already covers every app of `appIDs`, else it is
// the first 364-day window; afterwards "salesAppIDs" gains `appIDs`. A failed request or save
// throws, leaving the days saved before and "salesAppIDs" as they were.
void fetchSalesReports(const QSet<QString>& appIDs, const QHash<QString, QString>& skuToApp,
                       const ASCClient& client, ModelContext& context, Settings& settings,
                       const ProgressCallback& progress);

// Sums one day's sales summary into groups (app, version, product type, currency, product,
// country) and inserts one SalesRow per group. Lines of apps outside `appIDs` that no parent
// SKU ties to an app are ignored. Never fails.
void parseSalesReport(QStringView text, const QString& day, const QSet<QString>& appIDs,
                      const QHash<QString, QString>& skuToApp, ModelContext& context);
// The same from the report's UTF-8 bytes as downloaded, with the rows the decoded text gives;
// only the texts that are stored get decoded.
void parseSalesReport(QByteArrayView report, const QString& day, const QSet<QString>& appIDs,
                      const QHash<QString, QString>& skuToApp, ModelContext& context);

} // namespace qf
