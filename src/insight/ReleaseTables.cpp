#include "insight/ReleaseTables.h"

#include "insight/ConversionCache.h"
#include "insight/Formatters.h"
#include "insight/Lifetime.h"
#include "insight/SmallTextCache.h"
#include "store/DayKey.h"

#include <algorithm>
#include <bit>
#include <limits>
#include <numeric>

namespace qf::releasework {

namespace {

// A dense run never spans more days than this (about 180 years); an app whose days lie further
// apart is indexed by a map.
constexpr qint64 kDenseDays = qint64(1) << 16;
constexpr qint64 kSlackDays = 64;
// Rows to read ahead: the rows are separate objects and the loop does little with each.
constexpr std::size_t kPrefetchRows = 24;

// What a product type identifier says about a row.
struct TypeKind {
    bool firstTime = false;
    bool install = false;
    std::size_t source = 0;
};

TypeKind kindOf(const QString& productType)
{
    TypeKind kind;
    kind.firstTime = isFirstTimeDownload(productType);
    kind.install = isInstall(productType);
    kind.source = std::size_t(revenueSource(productType));
    return kind;
}

// What a row's product type, currency and product say, found by where the three texts are
// stored: rows repeat a few combinations of them, and the rows' texts stay put while they are
// read. The currency and product are looked up only for the rows that need them.
class RowKinds
{
public:
    static constexpr std::size_t kUnknown = ~std::size_t(0);

    struct Entry {
        const void* type = nullptr;
        const void* currency = nullptr;
        const void* product = nullptr;
        qsizetype typeSize = -1; // never a size: an unused entry matches no row
        qsizetype currencySize = -1;
        qsizetype productSize = -1;
        TypeKind kind;
        std::size_t currencyIndex = kUnknown;
        std::size_t productNumber = kUnknown; // numbered across the account
    };

    Entry& get(const SalesRow& row)
    {
        const void* type = storageOf(row.productType);
        const void* currency = storageOf(row.currency);
        const void* product = storageOf(row.product);
        // Storage is at least 8-byte aligned; one multiplication mixes the three addresses.
        const quint64 mix = (quint64(quintptr(type)) ^ (quint64(quintptr(currency)) << 7) ^
                             (quint64(quintptr(product)) << 14)) * 0x9E3779B97F4A7C15ull;
        Entry& entry = m_entries[std::size_t(mix >> (64 - kBits))];
        if (entry.type != type || entry.currency != currency || entry.product != product ||
            entry.typeSize != row.productType.size() || entry.currencySize != row.currency.size() ||
            entry.productSize != row.product.size()) {
            entry = Entry{type, currency, product, row.productType.size(), row.currency.size(), row.product.size(),
                          m_kinds.get(row.productType, kindOf)};
        }
        return entry;
    }

    std::size_t currencyIndex(Entry& entry, const QString& currency, ConversionCache& conversion)
    {
        if (entry.currencyIndex == kUnknown) {
            entry.currencyIndex =
                m_currencies.get(currency, [&conversion](const QString& text) { return conversion.indexOf(text); });
        }
        return entry.currencyIndex;
    }

    std::size_t productNumber(Entry& entry, const QString& product)
    {
        if (entry.productNumber == kUnknown)
            entry.productNumber = m_products.get(product, [this](const QString&) { return m_productCount++; });
        return entry.productNumber;
    }

private:
    static constexpr int kBits = 8;

    std::vector<Entry> m_entries = std::vector<Entry>(std::size_t(1) << kBits);
    StoredTextCache<TypeKind> m_kinds;
    StoredTextCache<std::size_t> m_currencies;
    StoredTextCache<std::size_t> m_products;
    std::size_t m_productCount = 0;
};

void readFlips(Tables& tables, const QHash<QString, std::size_t>& appIndex, const Rows<AppInfoSnapshot>& snapshots)
{
    QHash<QString, std::vector<const AppInfoSnapshot*>> groups;
    for (const auto& snapshot : snapshots)
        groups[snapshot->appleID + u'|' + snapshot->locale].push_back(snapshot.get());

    for (auto& group : groups) {
        std::stable_sort(group.begin(), group.end(), [](const AppInfoSnapshot* a, const AppInfoSnapshot* b) {
            return a->firstSeen < b->firstSeen;
        });
        for (std::size_t i = 1; i < group.size(); ++i) {
            const AppInfoSnapshot& earlier = *group[i - 1];
            const AppInfoSnapshot& later = *group[i];
            if (earlier.name == later.name && earlier.subtitle == later.subtitle)
                continue;
            const auto app = appIndex.constFind(later.appleID);
            if (app == appIndex.cend())
                continue;
            // A snapshot without a valid moment has no day, so no release span can hold it.
            const std::optional<qint64> day = pacificDayNumber(later.firstSeen);
            if (!day)
                continue;
            tables.apps[app.value()].flips.push_back({*day, earlier.name != later.name, earlier.subtitle != later.subtitle});
        }
    }
}

// Both passes over the sales rows in one loop; they touch different fields, so the order of the
// two does not matter. Rows come grouped by app and day in practice, so the last app, day and
// version are remembered; days, types, currencies and products are found by their storage or
// by their few characters, without hashing.
void readSales(Tables& tables, const QHash<QString, std::size_t>& appIndex, const Rows<SalesRow>& sales,
               const FX::RateTable* rates)
{
    ConversionCache conversion(rates);
    RowKinds kinds;
    StoredDayNumbers dayNumbers;

    // Equal interned texts are one handle, so these compare by address.
    const InternedText* lastApple = nullptr;
    AppTables* app = nullptr;
    const InternedText* lastDay = nullptr;
    bool dayValid = false;
    qint64 day = 0;
    DayCell* cell = nullptr;
    const InternedText* lastVersion = nullptr;
    qint64 lastVersionDay = 0;

    qint64 firstSalesDay = std::numeric_limits<qint64>::max();
    bool anySale = false;
    const std::size_t count = sales.size();

    for (std::size_t i = 0; i < count; ++i) {
        if (i + kPrefetchRows < count) {
            const SalesRow* ahead = sales[i + kPrefetchRows].get();
            __builtin_prefetch(&ahead->appleID);
            __builtin_prefetch(&ahead->currency);
            __builtin_prefetch(&ahead->product);
            __builtin_prefetch(&ahead->refundUnits);
        }
        const SalesRow& row = *sales[i];
        if (!lastApple || row.appleID != *lastApple) {
            lastApple = &row.appleID;
            const auto it = appIndex.constFind(row.appleID);
            app = it == appIndex.cend() ? nullptr : &tables.apps[it.value()];
            lastDay = nullptr;
            lastVersion = nullptr;
        }
        if (!lastDay || row.day != *lastDay) {
            lastDay = &row.day;
            const std::optional<qint64> number = dayNumbers.get(row.day);
            dayValid = number.has_value();
            day = number.value_or(0);
            // Only a new day adds a cell, so the pointer holds until the day changes.
            cell = app && dayValid ? &app->cell(day) : nullptr;
        }
        // A row without a valid day key cannot be placed in any window.
        if (!dayValid)
            continue;
        // Read once: the tables written below could, for all the compiler knows, be the row.
        const qint64 units = row.units;
        const qint64 refunds = row.refundUnits;
        const double amount = row.proceeds;
        RowKinds::Entry& kind = kinds.get(row);
        const TypeKind type = kind.kind;

        const qint64 gross = units + refunds;
        if (gross >= 1) {
            anySale = true;
            firstSalesDay = std::min(firstSalesDay, day);
            if (cell) {
                // Rows of a version come together: the same version on a day no earlier than
                // its first day changes nothing.
                if (!lastVersion || day < lastVersionDay || row.version != *lastVersion) {
                    auto it = app->versionFirstDay.find(row.version);
                    if (it == app->versionFirstDay.end())
                        it = app->versionFirstDay.insert(row.version, day);
                    else if (day < it.value())
                        it.value() = day;
                    lastVersion = &row.version;
                    lastVersionDay = it.value();
                }
                if (type.firstTime)
                    cell->firstTime += gross;
                if (type.install)
                    cell->installs += gross;
            }
        }

        if (!cell)
            continue;
        // A row that only refunds has no proceeds to convert, but its refunds belong to its
        // product all the same; a row with neither is a free download.
        std::optional<double> converted = 0.0;
        std::size_t code = 0;
        if (amount != 0) {
            cell->units[type.source] += units;
            const std::size_t currency = kinds.currencyIndex(kind, row.currency, conversion);
            converted = conversion.convertAt(amount, currency, day);
            if (converted) {
                cell->proceeds += *converted;
                cell->proceedsBySource[type.source] += *converted;
            } else if (code = conversion.codeIndex(currency); code < kCodeBits) {
                cell->unconverted |= quint64(1) << code;
            } else {
                app->farUnconverted.emplace_back(day, code);
            }
        } else if (row.refundProceeds == 0) {
            continue;
        }
        if (kind.productSize == 0)
            continue;
        const std::size_t shared = kinds.productNumber(kind, row.product);
        if (shared >= app->productOfShared.size())
            app->productOfShared.resize(shared + 1, -1);
        qint32& product = app->productOfShared[shared];
        if (product < 0) {
            product = qint32(app->productIDs.size());
            app->productIDs.append(row.product);
            // Products of an app, and of the apps of one account, tend to sell alike: a series as
            // large as the largest so far seldom has to move.
            std::size_t largestSeries = 0;
            for (const AppTables& other : tables.apps) {
                for (const ProductSeries& series : other.products)
                    largestSeries = std::max(largestSeries, series.sales.size());
            }
            app->products.emplace_back().sales.reserve(largestSeries);
            app->input = &sales;
        }
        // Positions fit: every row is an object of its own.
        app->products[std::size_t(product)].add(day, converted, code, quint32(i), units, refunds);
    }
    if (anySale)
        tables.firstSalesDay = firstSalesDay;
    tables.codes = conversion.codes();
    for (AppTables& tablesOfApp : tables.apps) {
        for (ProductSeries& series : tablesOfApp.products) {
            if (series.moved)
                series.sortByDay();
        }
    }
}

void readEngagement(Tables& tables, const QHash<QString, std::size_t>& appIndex, const Rows<DailyEngagement>& rows)
{
    StoredDayNumbers dayNumbers;
    const QString* lastApple = nullptr;
    AppTables* app = nullptr;
    for (std::size_t i = 0; i < rows.size(); ++i) {
        if (i + kPrefetchRows < rows.size()) {
            const DailyEngagement* ahead = rows[i + kPrefetchRows].get();
            __builtin_prefetch(&ahead->appleID);
            __builtin_prefetch(&ahead->pageViews);
        }
        const DailyEngagement* row = rows[i].get();
        if (!lastApple || !sameText(row->appleID, *lastApple)) {
            lastApple = &row->appleID;
            const auto it = appIndex.constFind(row->appleID);
            app = it == appIndex.cend() ? nullptr : &tables.apps[it.value()];
        }
        if (!app)
            continue;
        const std::optional<qint64> day = dayNumbers.get(row->day);
        if (!day)
            continue;
        DayCell& cell = app->cell(*day);
        cell.hasEngagement = true;
        cell.searchImpressions = row->searchImpressions;
        cell.impressions = row->impressions;
        cell.pageViews = row->pageViews;
    }
}

void readProductPages(Tables& tables, const QHash<QString, std::size_t>& appIndex,
                      const QHash<QString, DayEntries>& productPageDownloads)
{
    for (auto app = appIndex.cbegin(); app != appIndex.cend(); ++app) {
        const auto entries = productPageDownloads.constFind(app.key());
        if (entries == productPageDownloads.cend())
            continue;
        AppTables& tablesOfApp = tables.apps[app.value()];
        for (const auto& [day, count] : *entries) {
            DayCell& cell = tablesOfApp.cell(day);
            cell.hasProductPage = true;
            cell.productPage = count;
        }
    }
}

void finish(AppTables& app)
{
    // Cells were made in the order their days were first met.
    if (!std::is_sorted(app.days.begin(), app.days.end())) {
        std::vector<std::size_t> order(app.days.size());
        std::iota(order.begin(), order.end(), std::size_t(0));
        std::sort(order.begin(), order.end(), [&](std::size_t a, std::size_t b) { return app.days[a] < app.days[b]; });
        std::vector<qint64> days;
        std::vector<DayCell> cells;
        days.reserve(order.size());
        cells.reserve(order.size());
        for (std::size_t i : order) {
            app.cellOfDay.entry(app.days[i]) = qint32(days.size());
            days.push_back(app.days[i]);
            cells.push_back(app.cells[i]);
        }
        app.days = std::move(days);
        app.cells = std::move(cells);
    }

    const std::size_t count = app.cells.size();
    app.productPageDaysBefore.assign(count + 1, 0);
    std::vector<std::pair<qint64, qint64>> firstTime;
    std::vector<std::pair<qint64, qint64>> installs;
    std::array<std::vector<std::pair<qint64, qint64>>, kSourceCount> units;
    firstTime.reserve(count);
    installs.reserve(count);
    for (auto& list : units)
        list.reserve(count);
    for (std::size_t i = 0; i < count; ++i) {
        const DayCell& cell = app.cells[i];
        const qint64 day = app.days[i];
        app.productPageDaysBefore[i + 1] = app.productPageDaysBefore[i] + (cell.hasProductPage ? 1 : 0);
        if (cell.firstTime != 0)
            firstTime.emplace_back(day, cell.firstTime);
        if (cell.installs != 0)
            installs.emplace_back(day, cell.installs);
        for (std::size_t s = 0; s < kSourceCount; ++s) {
            if (cell.units[s] != 0)
                units[s].emplace_back(day, cell.units[s]);
        }
    }
    app.firstTime = DayCounts(std::move(firstTime));
    app.installs = DayCounts(std::move(installs));
    for (std::size_t s = 0; s < kSourceCount; ++s)
        app.units[s] = DayCounts(std::move(units[s]));

    for (qsizetype i = 0; i < app.productIDs.size(); ++i)
        app.productIndex.insert(app.productIDs[i], std::size_t(i));
    // Every sale's day has a cell, so a window's cells give each product's sales at once.
    for (ProductSeries& series : app.products) {
        series.firstAtCell.resize(app.days.size() + 1);
        std::size_t sale = 0;
        for (std::size_t cell = 0; cell <= app.days.size(); ++cell) {
            while (cell < app.days.size() && sale < series.sales.size() && series.sales[sale].day < app.days[cell])
                ++sale;
            series.firstAtCell[cell] = cell < app.days.size() ? quint32(sale) : quint32(series.sales.size());
        }
    }

    std::stable_sort(app.flips.begin(), app.flips.end(), [](const Flip& a, const Flip& b) { return a.day < b.day; });
    app.flipsBefore.assign(app.flips.size() + 1, {0, 0});
    for (std::size_t i = 0; i < app.flips.size(); ++i) {
        app.flipsBefore[i + 1] = {app.flipsBefore[i].first + (app.flips[i].nameChanged ? 1 : 0),
                                  app.flipsBefore[i].second + (app.flips[i].subtitleChanged ? 1 : 0)};
    }

    std::sort(app.farUnconverted.begin(), app.farUnconverted.end());
    app.farUnconverted.erase(std::unique(app.farUnconverted.begin(), app.farUnconverted.end()),
                             app.farUnconverted.end());
}

} // namespace

bool DayIndex::grow(qint64 day)
{
    // Far beyond any calendar: no arithmetic on such a day may overflow.
    constexpr qint64 kFar = qint64(1) << 40;
    if (day > -kFar && day < kFar) {
        if (m_dense.empty()) {
            m_origin = day - kSlackDays;
            m_dense.assign(std::size_t(2 * kSlackDays), kNone);
            return true;
        }
        const qint64 end = m_origin + qint64(m_dense.size());
        qint64 first = std::min(m_origin, day);
        qint64 last = std::max(end, day + 1);
        // Room for as many days again on the side that grew, so that growing stays rare.
        const qint64 room = std::max(kSlackDays, last - first);
        if (last - first + room <= kDenseDays) {
            if (day < m_origin)
                first -= room;
            else
                last += room;
        }
        if (last - first <= kDenseDays) {
            std::vector<qint32> grown(std::size_t(last - first), kNone);
            std::copy(m_dense.begin(), m_dense.end(), grown.begin() + (m_origin - first));
            m_dense = std::move(grown);
            m_origin = first;
            return true;
        }
    }
    for (std::size_t i = 0; i < m_dense.size(); ++i) {
        if (m_dense[i] != kNone)
            m_map.emplace(m_origin + qint64(i), m_dense[i]);
    }
    m_dense = {};
    m_sparse = true;
    return false;
}

std::pair<std::size_t, std::size_t> AppTables::cellRange(qint64 start, qint64 length) const
{
    const auto first = std::lower_bound(days.begin(), days.end(), start);
    const auto last = std::lower_bound(first, days.end(), start + std::max(length, qint64(0)));
    return {std::size_t(first - days.begin()), std::size_t(last - days.begin())};
}

std::pair<qint64, qint64> AppTables::flipCounts(qint64 first, qint64 end) const
{
    const auto byDay = [](const Flip& flip, qint64 day) { return flip.day < day; };
    const auto from = std::lower_bound(flips.begin(), flips.end(), first, byDay);
    const auto to = std::lower_bound(from, flips.end(), end, byDay);
    const auto& before = flipsBefore[std::size_t(from - flips.begin())];
    const auto& after = flipsBefore[std::size_t(to - flips.begin())];
    return {after.first - before.first, after.second - before.second};
}

void ProductSeries::sortByDay()
{
    // Each sale's own counts, from the totals it was added with, to total again by day.
    std::vector<std::pair<quint64, quint64>> own(sales.size());
    for (std::size_t i = 0; i < sales.size(); ++i) {
        const bool last = i + 1 == sales.size();
        own[i] = {(last ? units : sales[i + 1].unitsBefore) - sales[i].unitsBefore,
                  (last ? refunds : sales[i + 1].refundsBefore) - sales[i].refundsBefore};
    }
    std::vector<std::size_t> order(sales.size());
    std::iota(order.begin(), order.end(), std::size_t(0));
    std::stable_sort(order.begin(), order.end(), [this](std::size_t x, std::size_t y) { return sales[x].day < sales[y].day; });
    std::vector<Sale> sorted;
    sorted.reserve(sales.size());
    quint64 unitsSoFar = 0;
    quint64 refundsSoFar = 0;
    for (std::size_t i : order) {
        sorted.push_back(sales[i]);
        sorted.back().unitsBefore = unitsSoFar;
        sorted.back().refundsBefore = refundsSoFar;
        unitsSoFar += own[i].first;
        refundsSoFar += own[i].second;
    }
    sales = std::move(sorted);
}

QList<ProductSales> AppTables::productSales(qint64 start, qint64 length, const QStringList& codes,
                                            ProductWindow& window, ProductSalesTally& tally) const
{
    window.sums.clear();
    const auto [firstCell, lastCell] = cellRange(start, length);
    for (std::size_t product = 0; product < products.size(); ++product) {
        const ProductSeries& series = products[product];
        const std::size_t first = series.firstAtCell[firstCell];
        const std::size_t last = series.firstAtCell[lastCell];
        if (first == last)
            continue;
        ProductWindow::Sums sums{product, series.sales[first].row,
                                 qint64(series.unitsBefore(last) - series.unitsBefore(first)),
                                 qint64(series.refundsBefore(last) - series.refundsBefore(first)), 0.0};
        if (!series.moved) {
            for (std::size_t i = first; i < last; ++i) {
                sums.proceeds += series.sales[i].converted;
                if (series.sales[i].code != ProductSeries::kConverted)
                    sums.unconverted.push_back(series.sales[i].code);
            }
        } else {
            // The product tables add a window's sales in input order, and its first row names it.
            window.order.resize(last - first);
            std::iota(window.order.begin(), window.order.end(), quint32(first));
            std::sort(window.order.begin(), window.order.end(),
                      [&series](quint32 x, quint32 y) { return series.sales[x].row < series.sales[y].row; });
            sums.firstRow = series.sales[window.order.front()].row;
            for (quint32 i : window.order) {
                sums.proceeds += series.sales[i].converted;
                if (series.sales[i].code != ProductSeries::kConverted)
                    sums.unconverted.push_back(series.sales[i].code);
            }
        }
        window.sums.push_back(sums);
    }
    // The tally meets the products in the order of their first sales in the input.
    std::sort(window.sums.begin(), window.sums.end(),
              [](const ProductWindow::Sums& a, const ProductWindow::Sums& b) { return a.firstRow < b.firstRow; });
    tally.reset(std::size_t(productIDs.size()));
    QStringList leftOut;
    for (ProductWindow::Sums& sums : window.sums) {
        leftOut.clear();
        std::sort(sums.unconverted.begin(), sums.unconverted.end());
        sums.unconverted.erase(std::unique(sums.unconverted.begin(), sums.unconverted.end()), sums.unconverted.end());
        for (quint32 code : sums.unconverted)
            leftOut.append(codes.at(qsizetype(code)));
        tally.add(sums.product, (*input)[sums.firstRow].get(), sums.units, sums.refunds, sums.proceeds, leftOut);
    }
    return tally.finish(productIDs, catalog);
}

std::vector<KeyedCounts> AppTables::keyedCounts(const QHash<QString, DayEntries>& table) const
{
    std::vector<KeyedCounts> keyed;
    if (days.empty())
        return keyed;
    keyed.reserve(std::size_t(table.size()));
    for (auto key = table.cbegin(); key != table.cend(); ++key) {
        // Each cell's count goes to the entry after it, which the running totals then take in.
        KeyedCounts counts{key.key(), std::vector<quint64>(days.size() + 1, 0)};
        for (const auto& [day, count] : key.value()) {
            const qint32 cell = cellOfDay.find(day);
            if (cell != DayIndex::kNone)
                counts.running[std::size_t(cell) + 1] = quint64(count);
        }
        for (std::size_t i = 0; i < cells.size(); ++i)
            counts.running[i + 1] = counts.running[i] + (cells[i].hasProductPage ? counts.running[i + 1] : 0);
        keyed.push_back(std::move(counts));
    }
    return keyed;
}

void AppTables::unconvertedCodes(qint64 start, qint64 length, std::vector<std::size_t>& into) const
{
    const auto [first, last] = cellRange(start, length);
    quint64 bits = 0;
    for (std::size_t i = first; i < last; ++i)
        bits |= cells[i].unconverted;
    for (; bits != 0; bits &= bits - 1)
        into.push_back(std::size_t(std::countr_zero(bits)));

    const auto byDay = [](const std::pair<qint64, std::size_t>& entry, qint64 day) { return entry.first < day; };
    const auto end = std::lower_bound(farUnconverted.begin(), farUnconverted.end(),
                                      start + std::max(length, qint64(0)), byDay);
    for (auto it = std::lower_bound(farUnconverted.begin(), end, start, byDay); it != end; ++it)
        into.push_back(it->second);
}

Tables buildTables(const QHash<QString, std::size_t>& appIndex, const std::vector<const TrackedApp*>& apps,
                   const Rows<SalesRow>& sales, const Rows<DailyEngagement>& engagement,
                   const Rows<AppInfoSnapshot>& snapshots, const QHash<QString, DayEntries>& productPageDownloads,
                   const FX::RateTable* rates)
{
    Tables tables;
    tables.apps.resize(std::size_t(appIndex.size()));
    readEngagement(tables, appIndex, engagement);
    readFlips(tables, appIndex, snapshots);
    readSales(tables, appIndex, sales, rates);
    readProductPages(tables, appIndex, productPageDownloads);
    for (std::size_t a = 0; a < tables.apps.size(); ++a) {
        AppTables& app = tables.apps[a];
        finish(app);
        app.catalog = ProductSalesTally::catalogEntries(apps[a]->catalog, app.productIndex);
    }
    return tables;
}

} // namespace qf::releasework
