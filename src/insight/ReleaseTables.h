#pragma once

#include "fx/RateTable.h"
#include "insight/ConversionCache.h"
#include "insight/DaySeries.h"
#include "insight/InsightTypes.h"
#include "insight/ProductSalesTable.h"
#include "insight/ReleaseMeasures.h"
#include "insight/SmallTextCache.h"
#include "store/Entities.h"
#include "store/ReportEntities.h"

#include <QHash>
#include <QString>
#include <QStringList>

#include <array>
#include <optional>
#include <unordered_map>
#include <vector>

// The working tables of the release assembly: every input read once into per-app, per-day
// cells, so that each release costs look-ups over its own windows only.

namespace qf::releasework {

inline constexpr std::size_t kSourceCount = 3; // RevenueSource cases

// What one app did on one day.
struct DayCell {
    qint64 firstTime = 0; // first-time downloads, gross units
    qint64 installs = 0;  // downloads new or repeat, gross units
    std::array<qint64, kSourceCount> units{};
    double proceeds = 0; // converted
    std::array<double, kSourceCount> proceedsBySource{};
    QStringList unconverted; // codes without a rate, each once
    bool hasEngagement = false;
    qint64 searchImpressions = 0;
    qint64 impressions = 0;
    qint64 pageViews = 0;
    bool hasProductPage = false;
    qint64 productPage = 0;
};

// One name or subtitle change between two snapshots of one locale.
struct Flip {
    qint64 day = 0;
    bool nameChanged = false;
    bool subtitleChanged = false;
};

// A sales row with proceeds and a product, ready for the product tables of any window.
struct PreparedSale {
    qint64 day = 0;
    qint64 order = 0; // position among the input rows
    std::size_t product = 0;
    const SalesRow* row = nullptr;
    qint64 units = 0;
    qint64 refunds = 0;
    std::optional<double> converted;
};

// One key of a keyed day table, counted on the app's days (parallel to AppTables::cells).
struct KeyedCounts {
    QString key;
    std::vector<qint64> counts;
};

struct AppTables {
    std::unordered_map<qint64, DayCell> cellsByDay; // filled by the passes, emptied by finish()
    std::vector<qint64> days;                       // sorted
    std::vector<DayCell> cells;                     // parallel to days
    DayCounts firstTime;
    DayCounts installs;
    std::array<DayCounts, kSourceCount> units;
    QHash<QString, qint64> versionFirstDay;
    std::vector<Flip> flips;
    std::vector<PreparedSale> sales; // by day, then input order
    bool salesInInputOrder = true;
    SmallTextCache<std::size_t> productCache; // product id → index while reading
    QHash<QString, std::size_t> productIndex;
    QStringList productIDs;
    std::vector<ProductSalesTally::CatalogEntry> catalog;

    // Indices [first, last) of the cells within `days` days from `start`.
    std::pair<std::size_t, std::size_t> cellRange(qint64 start, qint64 days) const;
    // Product sales of the window, as buildProductSales gives them for the app's rows.
    QList<ProductSales> productSales(qint64 start, qint64 days, ProductSalesTally& tally) const;
    // Each key's counts on the app's days. Days without a cell have no product-page downloads,
    // so the splits, which only count days with them, never need those.
    std::vector<KeyedCounts> keyedCounts(const KeyedDayTables& table) const;
};

struct Tables {
    std::vector<AppTables> apps; // by index of the app
    std::optional<qint64> firstSalesDay;
};

// Reads the engagement rows, the snapshots, the sales rows and the product-page downloads into
// tables for the given apps (`apps` in the order of `appIndex`'s values).
Tables buildTables(const QHash<QString, std::size_t>& appIndex, const std::vector<const TrackedApp*>& apps,
                   const Rows<SalesRow>& sales,
                   const Rows<DailyEngagement>& engagement, const Rows<AppInfoSnapshot>& snapshots,
                   const QHash<QString, DayTable>& productPageDownloads, const FX::RateTable* rates);

} // namespace qf::releasework
