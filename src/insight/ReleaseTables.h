#pragma once

#include "fx/RateTable.h"
#include "insight/DaySeries.h"
#include "insight/InsightTypes.h"
#include "insight/ProductSalesTable.h"
#include "insight/ReleaseMeasures.h"
#include "store/Entities.h"
#include "store/ReportEntities.h"

#include <QHash>
#include <QString>
#include <QStringList>

#include <array>
#include <limits>
#include <optional>
#include <unordered_map>
#include <vector>

// The working tables of the release assembly: every input read once into per-app, per-day
// cells, so that each release costs look-ups over its own windows only.

namespace qf::releasework {

inline constexpr std::size_t kSourceCount = 3; // RevenueSource cases
// Currency codes a cell marks in its bit set; codes met later are kept beside the cells.
inline constexpr std::size_t kCodeBits = 64;

// What one app did on one day.
struct DayCell {
    qint64 firstTime = 0; // first-time downloads, gross units
    qint64 installs = 0;  // downloads new or repeat, gross units
    std::array<qint64, kSourceCount> units{};
    double proceeds = 0; // converted
    std::array<double, kSourceCount> proceedsBySource{};
    quint64 unconverted = 0; // bit i: an amount in code i found no rate
    qint64 searchImpressions = 0;
    qint64 impressions = 0;
    qint64 pageViews = 0;
    qint64 productPage = 0;
    bool hasEngagement = false;
    bool hasProductPage = false;
};

// The cell of each day: a run of indices by day while the days lie close together (as an
// app's days do), else a map.
class DayIndex
{
public:
    static constexpr qint32 kNone = -1;

    qint32 find(qint64 day) const
    {
        if (!m_sparse) {
            const quint64 offset = quint64(day) - quint64(m_origin);
            return offset < m_dense.size() ? m_dense[offset] : kNone;
        }
        const auto it = m_map.find(day);
        return it == m_map.end() ? kNone : it->second;
    }

    // The day's entry, kNone until the caller sets it.
    qint32& entry(qint64 day)
    {
        if (!m_sparse) {
            const quint64 offset = quint64(day) - quint64(m_origin);
            if (offset < m_dense.size())
                return m_dense[offset];
            if (grow(day))
                return m_dense[quint64(day) - quint64(m_origin)];
        }
        return m_map.try_emplace(day, kNone).first->second;
    }

private:
    // Widens the run to the day, or moves every entry to the map when the run would be too long.
    bool grow(qint64 day);

    qint64 m_origin = 0;
    std::vector<qint32> m_dense;
    std::unordered_map<qint64, qint32> m_map;
    bool m_sparse = false;
};

// One name or subtitle change between two snapshots of one locale.
struct Flip {
    qint64 day = 0;
    bool nameChanged = false;
    bool subtitleChanged = false;
};

// The sales of one product of an app (rows with proceeds), by day, ready for the product tables
// of any window: a window's sums are a slice of the converted amounts, added in input order as
// the product tables add them, and differences of running counts.
struct ProductSeries {
    struct Sale {
        qint64 day = 0;
        // The amount in the base currency; 0 for one without a rate, which then adds nothing,
        // as a sum that starts at 0 never becomes -0.
        double converted = 0;
        // Totals of the sales before this one, wrapping as the plain sums do.
        quint64 unitsBefore = 0;
        quint64 refundsBefore = 0;
        quint32 row = 0; // position in the input rows
        quint32 code = kConverted; // index into Tables::codes of an amount that found no rate
    };
    static constexpr quint32 kConverted = std::numeric_limits<quint32>::max();
    std::vector<Sale> sales;
    quint64 units = 0; // totals of all the sales
    quint64 refunds = 0;
    qint64 latest = std::numeric_limits<qint64>::min(); // day of the sale added last
    bool moved = false; // put in order by day: input order is no longer the order of the list
    // The first sale on or after each of the app's cells, and the end after the last cell.
    std::vector<quint32> firstAtCell;

    // `code`: the currency's index, read when the amount found no rate.
    void add(qint64 day, std::optional<double> amount, std::size_t code, quint32 row, qint64 saleUnits,
             qint64 saleRefunds)
    {
        moved = moved || day < latest;
        latest = day;
        sales.push_back({day, amount.value_or(0.0), units, refunds, row, amount ? kConverted : quint32(code)});
        units += quint64(saleUnits);
        refunds += quint64(saleRefunds);
    }
    // Sorts by day, keeping input order within a day; once, after the last add, and only when
    // days went back.
    void sortByDay();
    quint64 unitsBefore(std::size_t i) const { return i < sales.size() ? sales[i].unitsBefore : units; }
    quint64 refundsBefore(std::size_t i) const { return i < sales.size() ? sales[i].refundsBefore : refunds; }
};

// A product's sums over one window, and where its first sale stands in the input.
struct ProductWindow {
    struct Sums {
        std::size_t product = 0;
        quint32 firstRow = 0;
        qint64 units = 0;
        qint64 refunds = 0;
        double proceeds = 0;
        std::vector<quint32> unconverted = {}; // codes of the window's sales that found no rate
    };
    std::vector<Sums> sums;
    std::vector<quint32> order; // positions of a moved product's window sales, by input order
};

// One key of a keyed day table: running totals over the app's cells of the counts on days with
// product-page downloads, the only days the splits count. `running[i]` is the total of the cells
// before cell i, wrapping as the splits' sums do.
struct KeyedCounts {
    QString key;
    std::vector<quint64> running;
};

struct AppTables {
    DayIndex cellOfDay;
    std::vector<qint64> days; // of the cells; ascending once the tables are finished
    std::vector<DayCell> cells;
    std::vector<std::size_t> productPageDaysBefore; // cells with product-page downloads before cell i
    DayCounts firstTime;
    DayCounts installs;
    std::array<DayCounts, kSourceCount> units;
    QHash<QString, qint64> versionFirstDay;
    std::vector<Flip> flips; // by day once the tables are finished
    // Name and subtitle changes among the flips before flip i.
    std::vector<std::pair<qint64, qint64>> flipsBefore;
    const Rows<SalesRow>* input = nullptr; // the rows `ProductSeries::rows` point into
    std::vector<ProductSeries> products; // by index in productIDs
    // (day, code) of amounts without a rate whose code has no bit, by day.
    std::vector<std::pair<qint64, std::size_t>> farUnconverted;
    std::vector<qint32> productOfShared; // the account-wide product number → index in productIDs
    QHash<QString, std::size_t> productIndex;
    QStringList productIDs;
    std::vector<ProductSalesTally::CatalogEntry> catalog;

    // The day's cell, made on first use.
    DayCell& cell(qint64 day)
    {
        qint32& index = cellOfDay.entry(day);
        if (index == DayIndex::kNone) {
            index = qint32(cells.size());
            cells.emplace_back();
            days.push_back(day);
        }
        return cells[std::size_t(index)];
    }

    // Indices [first, last) of the cells within `days` days from `start`.
    std::pair<std::size_t, std::size_t> cellRange(qint64 start, qint64 days) const;
    // Name and subtitle changes among the flips on days from `first` to before `end`.
    std::pair<qint64, qint64> flipCounts(qint64 first, qint64 end) const;
    // Product sales of the window, as buildProductSales gives them for the app's rows; `codes`
    // as in Tables.
    QList<ProductSales> productSales(qint64 start, qint64 days, const QStringList& codes, ProductWindow& window,
                                     ProductSalesTally& tally) const;
    // Each key's running totals on the app's days. Days without a cell have no product-page
    // downloads, so the splits, which only count days with them, never need those.
    std::vector<KeyedCounts> keyedCounts(const QHash<QString, DayEntries>& table) const;
    // Adds the indices into Tables::codes of the codes without a rate within `days` days from
    // `start`; an index may be added more than once.
    void unconvertedCodes(qint64 start, qint64 days, std::vector<std::size_t>& into) const;
};

struct Tables {
    std::vector<AppTables> apps; // by index of the app
    std::optional<qint64> firstSalesDay;
    QStringList codes; // currency codes, trimmed and upper-cased, by index
};

// Reads the engagement rows, the snapshots, the sales rows and the product-page downloads into
// tables for the given apps (`apps` in the order of `appIndex`'s values).
Tables buildTables(const QHash<QString, std::size_t>& appIndex, const std::vector<const TrackedApp*>& apps,
                   const Rows<SalesRow>& sales, const Rows<DailyEngagement>& engagement,
                   const Rows<AppInfoSnapshot>& snapshots, const QHash<QString, DayEntries>& productPageDownloads,
                   const FX::RateTable* rates);

} // namespace qf::releasework
