/*
 * Builds, for each app in the catalogs, a table of prices, sales and downloads with one block per
 * one-time product and one row per country. buildMarkets first picks the products that have a
 * price history, then sums the app's sales rows by product and by country, and sorts both lists.
 * Every product gets the same countries in the same order, and marketRow joins the price texts
 * with the counts for each pair.
 */
#include "insight/MarketsTable.h"

#include "insight/DaySeries.h"
#include "insight/DecimalText.h"
#include "insight/Lifetime.h"
#include "insight/ReleaseEvents.h"

#include <algorithm>
#include <utility>
#include <vector>

namespace qf {

namespace {

// Either pointer may be null, which leaves its fields at their defaults. The last history entry is
// the current price: after ["2024-01-01", "4.99", "USD"] and ["2024-06-01", "5.99", "USD", "4.20"]
// the row has price 5.99, proceeds 4.20 and priceSince "2024-06-01".
Markets::Row marketRow(const QString& country, qint64 downloads, qint64 sales, const QList<QStringList>* history,
                       const QStringList* next)
{
    Markets::Row row;
    row.country = country;
    row.downloads = downloads;
    row.sales = sales;
    // The price step writes at least three texts; a shorter entry is treated as missing.
    if (history && !history->isEmpty() && history->last().size() >= 3) {
        const QStringList& last = history->last();
        row.price = readDecimal(last[1]);
        row.currency = last[2];
        if (last.size() > 3)
            row.proceeds = readDecimal(last[3]);
        // A single entry shows no price change, so there is no day to give.
        if (history->size() >= 2)
            row.priceSince = last[0];
    }
    if (next && next->size() >= 2) {
        if (const std::optional<double> price = readDecimal((*next)[1]))
            row.next = Markets::NextPrice{(*next)[0], *price};
    }
    return row;
}

} // namespace

QHash<QString, Markets> buildMarkets(const Rows<SalesRow>& rows, const PriceHistory& history, const NextPrices& next,
                                     const QHash<QString, QList<CatalogProduct>>& catalogs)
{
    QHash<QString, Markets> result;
    const QHash<QString, Rows<SalesRow>> byApp = salesRowsByApp(rows);
    // Lets an app without sales rows bind the reference below to an empty list that outlives the
    // loop.
    static const Rows<SalesRow> none;

    for (auto catalog = catalogs.cbegin(); catalog != catalogs.cend(); ++catalog) {
        // Points into the catalogs, which stay unchanged for the whole call.
        std::vector<const CatalogProduct*> listed;
        for (const CatalogProduct& product : catalog.value()) {
            if (!product.subscription && history.contains(product.id))
                listed.push_back(&product);
        }
        if (listed.empty())
            continue;

        const auto appRows = byApp.constFind(catalog.key());
        const Rows<SalesRow>& sales = appRows == byApp.cend() ? none : appRows.value();
        QHash<QString, qint64> unitsOfProduct;
        QHash<QString, qint64> downloadsOfCountry;
        QHash<QString, QHash<QString, qint64>> salesOfProduct; // product → country → units
        for (const auto& row : sales) {
            // Counted before the country test: units without a country still help to order the
            // products, though they appear in no row.
            if (!row->product.isEmpty())
                unitsOfProduct[row->product] += row->units;
            if (row->country.isEmpty())
                continue;
            // Downloads add gross units, while product sales add units as they stand, so a row
            // with negative units lowers them.
            if (isFirstTimeDownload(row->productType.text()))
                downloadsOfCountry[row->country] += row->grossUnits();
            if (!row->product.isEmpty())
                salesOfProduct[row->product][row->country] += row->units;
        }

        std::vector<std::pair<QString, qint64>> countries;
        for (auto it = downloadsOfCountry.cbegin(); it != downloadsOfCountry.cend(); ++it) {
            if (it.value() >= 1)
                countries.emplace_back(it.key(), it.value());
        }
        if (countries.empty())
            continue;
        // Most downloads first. The countries come out of a hash in no fixed order, so ties need
        // the code comparison to give the same table each time.
        std::sort(countries.begin(), countries.end(), [](const auto& a, const auto& b) {
            if (a.second != b.second)
                return a.second > b.second;
            return plainTextLess(a.first, b.first);
        });
        // Being stable, this keeps catalog order among equals: products with 5, 9 and 5 units come
        // out as second, first, third.
        std::stable_sort(listed.begin(), listed.end(), [&](const CatalogProduct* a, const CatalogProduct* b) {
            return unitsOfProduct.value(a->id, 0) > unitsOfProduct.value(b->id, 0);
        });

        Markets markets;
        for (const CatalogProduct* product : listed) {
            // On a const hash the subscript returns a value, and this reference keeps it alive.
            // The iterators and the pointer passed to marketRow below refer into it.
            const auto& prices = history[product->id];
            const auto nextOfProduct = next.constFind(product->id);
            const auto salesByCountry = salesOfProduct.constFind(product->id);
            Markets::Product entry;
            entry.name = product->name;
            for (const auto& [country, downloads] : countries) {
                const auto countryHistory = prices.constFind(country);
                const QStringList* nextPrice = nullptr;
                if (nextOfProduct != next.cend()) {
                    const auto it = nextOfProduct->constFind(country);
                    if (it != nextOfProduct->cend())
                        nextPrice = &it.value();
                }
                const qint64 sold = salesByCountry == salesOfProduct.cend() ? 0 : salesByCountry->value(country, 0);
                entry.rows.append(marketRow(country, downloads, sold,
                                            countryHistory == prices.cend() ? nullptr : &countryHistory.value(),
                                            nextPrice));
            }
            markets.products.append(std::move(entry));
        }
        result.insert(catalog.key(), std::move(markets));
    }
    return result;
}

} // namespace qf
