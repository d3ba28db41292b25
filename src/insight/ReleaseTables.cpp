#include "insight/ReleaseTables.h"

#include "insight/SmallTextCache.h"

#include "insight/Formatters.h"
#include "store/DayKey.h"

#include <algorithm>
#include <cstring>

namespace qf::releasework {

namespace {

// What a product type identifier says about a row.
struct TypeKind {
    bool firstTime = false;
    bool install = false;
    std::size_t source = 0;
};

TypeKind kindOf(const QString& productType)
{
    TypeKind kind;
    const bool startsWithOne = productType.size() >= 1 && productType[0] == u'1';
    kind.firstTime = startsWithOne || productType == u"F1";
    kind.install = kind.firstTime || (productType.size() >= 1 && productType[0] == u'3');
    kind.source = std::size_t(revenueSource(productType));
    return kind;
}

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
            const std::optional<qint64> day = canonicalDayNumber(dayFormatter().format(later.firstSeen));
            if (!day)
                continue;
            tables.apps[app.value()].flips.push_back({*day, earlier.name != later.name, earlier.subtitle != later.subtitle});
        }
    }
}

// Both passes over the sales rows in one loop; they touch different fields, so the order of the
// two does not matter. Rows come grouped by app and day in practice, so the texts of the last
// app, day, version, type and product are remembered and most rows need no look-up at all.
void readSales(Tables& tables, const QHash<QString, std::size_t>& appIndex, const Rows<SalesRow>& sales,
               const FX::RateTable* rates)
{
    ConversionCache conversion(rates);
    const QString* lastApple = nullptr;
    AppTables* app = nullptr;
    const QString* lastDay = nullptr;
    std::optional<qint64> day;
    DayCell* cell = nullptr;
    const QString* lastVersion = nullptr;
    qint64 lastVersionDay = 0;
    SmallTextCache<TypeKind> kinds;

    qint64 order = -1;
    for (const auto& pointer : sales) {
        ++order;
        const SalesRow& row = *pointer;
        if (!lastApple || !sameText(row.appleID, *lastApple)) {
            lastApple = &row.appleID;
            const auto it = appIndex.constFind(row.appleID);
            app = it == appIndex.cend() ? nullptr : &tables.apps[it.value()];
            lastDay = nullptr;
            lastVersion = nullptr;
        }
        if (!lastDay || !sameText(row.day, *lastDay)) {
            lastDay = &row.day;
            day = canonicalDayNumber(row.day);
            cell = app && day ? &app->cellsByDay[*day] : nullptr;
        }
        // A row without a valid day key cannot be placed in any window.
        if (!day)
            continue;
        const TypeKind kind = kinds.get(row.productType, kindOf);

        const qint64 gross = row.grossUnits();
        if (gross >= 1) {
            if (!tables.firstSalesDay || *day < *tables.firstSalesDay)
                tables.firstSalesDay = *day;
            if (app) {
                if (!lastVersion || !sameText(row.version, *lastVersion) || *day < lastVersionDay) {
                    auto it = app->versionFirstDay.find(row.version);
                    if (it == app->versionFirstDay.end())
                        it = app->versionFirstDay.insert(row.version, *day);
                    else if (*day < it.value())
                        it.value() = *day;
                    lastVersion = &row.version;
                    lastVersionDay = it.value();
                }
                if (kind.firstTime)
                    cell->firstTime += gross;
                if (kind.install)
                    cell->installs += gross;
            }
        }

        if (row.proceeds == 0 || !app)
            continue;
        cell->units[kind.source] += row.units;
        const std::optional<double> converted = conversion.convert(row.proceeds, row.currency, *day);
        if (converted) {
            cell->proceeds += *converted;
            cell->proceedsBySource[kind.source] += *converted;
        } else {
            const QString& code = conversion.code(row.currency);
            if (!cell->unconverted.contains(code))
                cell->unconverted.append(code);
        }
        if (row.product.isEmpty())
            continue;
        const std::size_t product = app->productCache.get(row.product, [app](const QString& id) {
            app->productIDs.append(id);
            return std::size_t(app->productIDs.size() - 1);
        });
        app->sales.push_back({*day, order, product, &row, row.units, row.refundUnits, converted});
    }
}

void readEngagement(Tables& tables, const QHash<QString, std::size_t>& appIndex, const Rows<DailyEngagement>& rows)
{
    for (const auto& row : rows) {
        const auto app = appIndex.constFind(row->appleID);
        if (app == appIndex.cend())
            continue;
        const std::optional<qint64> day = canonicalDayNumber(row->day);
        if (!day)
            continue;
        DayCell& cell = tables.apps[app.value()].cellsByDay[*day];
        cell.hasEngagement = true;
        cell.searchImpressions = row->searchImpressions;
        cell.impressions = row->impressions;
        cell.pageViews = row->pageViews;
    }
}

void readProductPages(Tables& tables, const QHash<QString, std::size_t>& appIndex,
                      const QHash<QString, DayTable>& productPageDownloads)
{
    for (auto app = appIndex.cbegin(); app != appIndex.cend(); ++app) {
        const auto table = productPageDownloads.constFind(app.key());
        if (table == productPageDownloads.cend())
            continue;
        AppTables& tablesOfApp = tables.apps[app.value()];
        for (auto it = table->cbegin(); it != table->cend(); ++it) {
            if (const std::optional<qint64> day = canonicalDayNumber(it.key())) {
                DayCell& cell = tablesOfApp.cellsByDay[*day];
                cell.hasProductPage = true;
                cell.productPage = it.value();
            }
        }
    }
}

void finish(AppTables& app)
{
    std::vector<std::pair<qint64, DayCell*>> sorted;
    sorted.reserve(app.cellsByDay.size());
    for (auto& [day, cell] : app.cellsByDay)
        sorted.emplace_back(day, &cell);
    std::sort(sorted.begin(), sorted.end(), [](const auto& a, const auto& b) { return a.first < b.first; });

    std::vector<std::pair<qint64, qint64>> firstTime;
    std::vector<std::pair<qint64, qint64>> installs;
    std::array<std::vector<std::pair<qint64, qint64>>, kSourceCount> units;
    app.days.reserve(sorted.size());
    app.cells.reserve(sorted.size());
    for (auto& [day, cell] : sorted) {
        if (cell->firstTime != 0)
            firstTime.emplace_back(day, cell->firstTime);
        if (cell->installs != 0)
            installs.emplace_back(day, cell->installs);
        for (std::size_t s = 0; s < kSourceCount; ++s) {
            if (cell->units[s] != 0)
                units[s].emplace_back(day, cell->units[s]);
        }
        app.days.push_back(day);
        app.cells.push_back(std::move(*cell));
    }
    app.cellsByDay = {};
    app.firstTime = DayCounts(std::move(firstTime));
    app.installs = DayCounts(std::move(installs));
    for (std::size_t s = 0; s < kSourceCount; ++s)
        app.units[s] = DayCounts(std::move(units[s]));

    const auto byDay = [](const PreparedSale& a, const PreparedSale& b) { return a.day < b.day; };
    if (!std::is_sorted(app.sales.begin(), app.sales.end(), byDay))
        std::stable_sort(app.sales.begin(), app.sales.end(), byDay);
    app.productCache.clear();
    for (qsizetype i = 0; i < app.productIDs.size(); ++i)
        app.productIndex.insert(app.productIDs[i], std::size_t(i));
    app.salesInInputOrder = std::is_sorted(app.sales.begin(), app.sales.end(),
                                           [](const PreparedSale& a, const PreparedSale& b) { return a.order < b.order; });
}

} // namespace

std::pair<std::size_t, std::size_t> AppTables::cellRange(qint64 start, qint64 length) const
{
    const auto first = std::lower_bound(days.begin(), days.end(), start);
    const auto last = std::lower_bound(first, days.end(), start + std::max(length, qint64(0)));
    return {std::size_t(first - days.begin()), std::size_t(last - days.begin())};
}

QList<ProductSales> AppTables::productSales(qint64 start, qint64 length, ProductSalesTally& tally) const
{
    const auto byDay = [](const PreparedSale& sale, qint64 day) { return sale.day < day; };
    const auto first = std::lower_bound(sales.begin(), sales.end(), start, byDay);
    const auto last = std::lower_bound(first, sales.end(), start + std::max(length, qint64(0)), byDay);

    tally.reset(std::size_t(productIDs.size()));
    if (salesInInputOrder) {
        for (auto it = first; it != last; ++it)
            tally.add(it->product, it->row, it->units, it->refunds, it->converted);
    } else {
        // The first row of a product names it and sums follow the input order, as over the
        // unsorted rows.
        std::vector<const PreparedSale*> window;
        window.reserve(std::size_t(last - first));
        for (auto it = first; it != last; ++it)
            window.push_back(&*it);
        std::sort(window.begin(), window.end(),
                  [](const PreparedSale* a, const PreparedSale* b) { return a->order < b->order; });
        for (const PreparedSale* sale : window)
            tally.add(sale->product, sale->row, sale->units, sale->refunds, sale->converted);
    }
    return tally.finish(productIDs, catalog);
}

std::vector<KeyedCounts> AppTables::keyedCounts(const KeyedDayTables& table) const
{
    std::vector<KeyedCounts> keyed;
    if (days.empty())
        return keyed;
    // Cell of each day of the app's span, when the span is not much longer than the data.
    std::vector<qint32> cellOfDay;
    const quint64 span = quint64(days.back()) - quint64(days.front()) + 1;
    if (span <= std::max<quint64>(8 * days.size(), 4096) && days.size() < (std::size_t(1) << 30)) {
        cellOfDay.assign(std::size_t(span), -1);
        for (std::size_t i = 0; i < days.size(); ++i)
            cellOfDay[std::size_t(days[i] - days.front())] = qint32(i);
    }
    const auto cellOf = [&](qint64 day) -> qint64 {
        if (day < days.front() || day > days.back())
            return -1;
        if (!cellOfDay.empty())
            return cellOfDay[std::size_t(day - days.front())];
        const auto found = std::lower_bound(days.begin(), days.end(), day);
        return *found == day ? qint64(found - days.begin()) : -1;
    };

    keyed.reserve(std::size_t(table.size()));
    for (auto key = table.cbegin(); key != table.cend(); ++key) {
        KeyedCounts counts{key.key(), std::vector<qint64>(days.size(), 0)};
        for (auto it = key->cbegin(); it != key->cend(); ++it) {
            const std::optional<qint64> day = canonicalDayNumber(it.key());
            if (!day)
                continue;
            const qint64 cell = cellOf(*day);
            if (cell >= 0)
                counts.counts[std::size_t(cell)] = it.value();
        }
        keyed.push_back(std::move(counts));
    }
    return keyed;
}

Tables buildTables(const QHash<QString, std::size_t>& appIndex, const std::vector<const TrackedApp*>& apps,
                   const Rows<SalesRow>& sales,
                   const Rows<DailyEngagement>& engagement, const Rows<AppInfoSnapshot>& snapshots,
                   const QHash<QString, DayTable>& productPageDownloads, const FX::RateTable* rates)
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
