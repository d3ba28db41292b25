#pragma once

#include "insight/InsightTypes.h"
#include "store/CatalogProduct.h"
#include "store/ReportEntities.h"

#include <QHash>
#include <QList>
#include <QString>
#include <QStringList>

namespace qf {

// Product id → country code → price entries, oldest first: [start day, price, currency,
// proceeds (may be missing)], prices as decimal text. What the price step keeps in "iapPrices".
using PriceHistory = QHash<QString, QHash<QString, QList<QStringList>>>;
// Product id → country code → [start day, price]. What the price step keeps in "iapPricesNext".
using NextPrices = QHash<QString, QHash<QString, QStringList>>;

// Each app's prices and sales by country for its one-time products that have a price history,
// joined with its first-time downloads by country. Apps without such a product or without a
// country with downloads get no entry.
QHash<QString, Markets> buildMarkets(const Rows<SalesRow>& rows, const PriceHistory& history, const NextPrices& next,
                                     const QHash<QString, QList<CatalogProduct>>& catalogs);

} // namespace qf
