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

// Puts the sales of an app whose days went back in the input in order by day, remembering
// their input order.
void sortSales(AppTables& app)
{
    std::vector<qint64> dayOf(app.sales.size());
    for (std::size_t run = 0; run < app.saleDays.size(); ++run) {
        const std::size_t end = run + 1 < app.saleDays.size() ? app.saleDays[run + 1].second : app.sales.size();
        std::fill(dayOf.begin() + std::ptrdiff_t(app.saleDays[run].second), dayOf.begin() + std::ptrdiff_t(end),
                  app.saleDays[run].first);
    }
    // An app's sales fit in 32 bits: each row takes far more memory than 2^32 rows could have.
    std::vector<quint32> order(app.sales.size());
    std::iota(order.begin(), order.end(), quint32(0));
    std::stable_sort(order.begin(), order.end(), [&dayOf](quint32 x, quint32 y) { return dayOf[x] < dayOf[y]; });

    std::vector<PreparedSale> sales;
    sales.reserve(order.size());
    app.saleDays.clear();
    for (quint32 i : order) {
        if (app.saleDays.empty() || app.saleDays.back().first != dayOf[i])
            app.saleDays.emplace_back(dayOf[i], sales.size());
        sales.push_back(app.sales[i]);
    }
    app.sales = std::move(sales);
    app.saleOrder = std::move(order);
}

// Both passes over the sales rows in one loop; they touch different fields, so the order of the
// two does not matter. Rows come grouped by app and day in practice, so the last app, day and
// version are remembered; types, currencies and products are found by their shared storage or
// by their few characters, without hashing.
void readSales(Tables& tables, const QHash<QString, std::size_t>& appIndex, const Rows<SalesRow>& sales,
               const FX::RateTable* rates)
{
    ConversionCache conversion(rates);
    StoredTextCache<TypeKind> kinds;
    StoredTextCache<std::size_t> currencies;
    StoredTextCache<quint32> products; // numbered across the account
    quint32 productCount = 0;

    const QString* lastApple = nullptr;
    AppTables* app = nullptr;
    const QString* lastDay = nullptr;
    std::optional<qint64> day;
    DayCell* cell = nullptr;
    const QString* lastVersion = nullptr;
    qint64 lastVersionDay = 0;

    qint64 firstSalesDay = std::numeric_limits<qint64>::max();
    bool anySale = false;
    std::vector<bool> byDay(tables.apps.size(), true); // whether an app's sale days never went back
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
            // Only a new day adds a cell, so the pointer holds until the day changes.
            cell = app && day ? &app->cell(*day) : nullptr;
        }
        // A row without a valid day key cannot be placed in any window.
        if (!day)
            continue;
        const TypeKind kind = kinds.get(row.productType, kindOf);

        const qint64 gross = row.grossUnits();
        if (gross >= 1) {
            anySale = true;
            firstSalesDay = std::min(firstSalesDay, *day);
            if (app) {
                // Rows of a version come together: the same storage, or at least the same text,
                // on a day no earlier than the version's first day changes nothing.
                const bool sameVersion = lastVersion && (row.version.constData() == lastVersion->constData()
                                                             ? row.version.size() == lastVersion->size()
                                                             : sameText(row.version, *lastVersion));
                if (!sameVersion || *day < lastVersionDay) {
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
        const std::size_t currency =
            currencies.get(row.currency, [&conversion](const QString& text) { return conversion.indexOf(text); });
        const std::optional<double> converted = conversion.convertAt(row.proceeds, currency, *day);
        if (converted) {
            cell->proceeds += *converted;
            cell->proceedsBySource[kind.source] += *converted;
        } else if (const std::size_t code = conversion.codeIndex(currency); code < kCodeBits) {
            cell->unconverted |= quint64(1) << code;
        } else {
            app->farUnconverted.emplace_back(*day, code);
        }
        if (row.product.isEmpty())
            continue;
        const quint32 shared = products.get(row.product, [&productCount](const QString&) { return productCount++; });
        if (shared >= app->productOfShared.size())
            app->productOfShared.resize(std::size_t(shared) + 1, -1);
        qint32& product = app->productOfShared[shared];
        if (product < 0) {
            product = qint32(app->productIDs.size());
            app->productIDs.append(row.product);
        }
        if (app->sales.empty()) {
            // Apps tend to have alike numbers of sales: a list as large as the largest so far
            // seldom has to move.
            std::size_t largest = 0;
            for (const AppTables& other : tables.apps)
                largest = std::max(largest, other.sales.size());
            app->sales.reserve(largest);
        }
        if (app->saleDays.empty() || app->saleDays.back().first != *day) {
            if (!app->saleDays.empty() && *day < app->saleDays.back().first)
                byDay[std::size_t(app - tables.apps.data())] = false;
            app->saleDays.emplace_back(*day, app->sales.size());
        }
        app->sales.push_back({converted.value_or(0.0), row.units, row.refundUnits, &row,
                              quint32(product) | (converted ? PreparedSale::kConverted : 0)});
    }
    if (anySale)
        tables.firstSalesDay = firstSalesDay;
    tables.codes = conversion.codes();
    for (std::size_t a = 0; a < tables.apps.size(); ++a) {
        if (!byDay[a])
            sortSales(tables.apps[a]);
    }
}

void readEngagement(Tables& tables, const QHash<QString, std::size_t>& appIndex, const Rows<DailyEngagement>& rows)
{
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
        const std::optional<qint64> day = canonicalDayNumber(row->day);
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

std::pair<std::size_t, std::size_t> AppTables::saleRange(qint64 start, qint64 length) const
{
    const auto byDay = [](const std::pair<qint64, std::size_t>& run, qint64 day) { return run.first < day; };
    const auto first = std::lower_bound(saleDays.begin(), saleDays.end(), start, byDay);
    const auto last = std::lower_bound(first, saleDays.end(), start + std::max(length, qint64(0)), byDay);
    const auto index = [this](auto run) { return run == saleDays.end() ? sales.size() : run->second; };
    return {index(first), index(last)};
}

QList<ProductSales> AppTables::productSales(qint64 start, qint64 length, ProductWindow& window,
                                            ProductSalesTally& tally) const
{
    const auto [first, last] = saleRange(start, length);
    window.sums.resize(std::size_t(productIDs.size()));
    window.touched.clear();
    const auto add = [&](std::size_t index) {
        const PreparedSale& sale = sales[index];
        const quint32 product = sale.product & ~PreparedSale::kConverted;
        ProductWindow::Sums& sums = window.sums[product];
        if (!sums.first) {
            sums.first = sale.row;
            window.touched.push_back(product);
        }
        sums.units += sale.units;
        sums.refunds += sale.refunds;
        if (sale.product & PreparedSale::kConverted)
            sums.proceeds += sale.converted;
    };
    if (saleOrder.empty()) {
        for (std::size_t i = first; i < last; ++i)
            add(i);
    } else {
        // The first row of a product names it and sums follow the input order, as over the
        // unsorted rows.
        window.sales.clear();
        for (std::size_t i = first; i < last; ++i)
            window.sales.push_back(i);
        std::sort(window.sales.begin(), window.sales.end(),
                  [this](std::size_t a, std::size_t b) { return saleOrder[a] < saleOrder[b]; });
        for (std::size_t i : window.sales)
            add(i);
    }

    // Each product's proceeds were summed from 0 in input order, as the tally sums them.
    tally.reset(std::size_t(productIDs.size()));
    for (quint32 product : window.touched) {
        ProductWindow::Sums& sums = window.sums[product];
        tally.add(product, sums.first, sums.units, sums.refunds, sums.proceeds);
        sums = {};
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
