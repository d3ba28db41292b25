/*
 * Turns sales rows into one sorted line per product for a span of days. buildProductSales picks
 * the rows with money, converts their proceeds and numbers each product as it first appears; that
 * number indexes both productIDs and the tally's entries. The tally needs reset with the product
 * count first, then add for each row, then finish, which also adds zero lines for catalog products
 * without a sale. Rows and catalog products are held by pointer, so both containers must outlive
 * the call to finish.
 */
#include "insight/ProductSalesTable.h"

#include "fx/RateTable.h"
#include "insight/DaySeries.h"
#include "insight/Formatters.h"
#include "store/DayKey.h"

#include <algorithm>
#include <cmath>

namespace qf {

namespace {

// Higher proceeds first; NaN, which no store holds but arithmetic can make, goes last so the
// order stays strict.
int compareProceedsDescending(double a, double b)
{
    const bool nanA = std::isnan(a);
    const bool nanB = std::isnan(b);
    // Every comparison with NaN is false, so without this branch NaN would tie with both 5 and 9
    // and the sort's order would be inconsistent. Here NaN against 5 gives 1, and two NaNs tie.
    if (nanA || nanB)
        return nanA == nanB ? 0 : (nanA ? 1 : -1);
    return a > b ? -1 : (a < b ? 1 : 0);
}

} // namespace

std::vector<ProductSalesTally::CatalogEntry>
ProductSalesTally::catalogEntries(const QList<CatalogProduct>& catalog, const QHash<QString, std::size_t>& productIndex)
{
    std::vector<CatalogEntry> entries;
    entries.reserve(std::size_t(catalog.size()));
    QSet<QString> seen;
    for (const CatalogProduct& product : catalog) {
        CatalogEntry entry;
        // Points into the caller's list, which must be neither changed nor destroyed while the
        // entries are in use.
        entry.product = &product;
        const auto index = productIndex.constFind(product.id);
        if (index != productIndex.cend())
            entry.index = index.value();
        entry.repeated = seen.contains(product.id);
        seen.insert(product.id);
        entries.push_back(entry);
    }
    return entries;
}

void ProductSalesTally::reset(std::size_t productCount)
{
    // Clears just the entries the last round touched, so a reused tally need not wipe them all.
    // This has to come before the resize: with a smaller count, the old indexes in m_order could
    // lie past the end.
    for (std::size_t product : m_order)
        m_entries[product] = Entry{};
    m_order.clear();
    m_entries.resize(productCount);
}

void ProductSalesTally::add(std::size_t product, const SalesRow* row, qint64 units, qint64 refunds, double converted,
                            const QStringList& unconverted)
{
    Entry& entry = m_entries[product];
    // A null `first` means the product has no sale yet, so `row` must not be null. The first row
    // added also supplies the name and source that finish shows.
    if (!entry.first) {
        entry.first = row;
        m_order.push_back(product);
    }
    entry.units += units;
    entry.refunds += refunds;
    entry.proceeds += converted;
    for (const QString& code : unconverted) {
        if (!entry.unconverted.contains(code))
            entry.unconverted.append(code);
    }
}

QList<ProductSales> ProductSalesTally::finish(const QStringList& productIDs, const std::vector<CatalogEntry>& catalog) const
{
    QList<ProductSales> products;
    products.reserve(qsizetype(m_order.size() + catalog.size()));
    for (std::size_t product : m_order) {
        const Entry& entry = m_entries[product];
        ProductSales sales;
        sales.id = productIDs[qsizetype(product)];
        const QString& label = entry.first->productLabel();
        sales.name = label.isEmpty() ? sales.id : label;
        sales.source = revenueSource(entry.first->productType.text());
        sales.units = entry.units;
        sales.refunds = entry.refunds;
        sales.proceeds = entry.proceeds;
        sales.unconverted = entry.unconverted;
        std::sort(sales.unconverted.begin(), sales.unconverted.end(),
                  [](const QString& a, const QString& b) { return plainTextLess(a, b); });
        products.append(std::move(sales));
    }
    for (const CatalogEntry& item : catalog) {
        // Having an index doesn't prove a sale was added; a set `first` does. A product listed
        // twice in the catalog gets its zero line from the first listing alone.
        if (item.repeated || (item.index && m_entries[*item.index].first))
            continue;
        ProductSales sales;
        sales.id = item.product->id;
        sales.name = item.product->name;
        sales.source = item.product->subscription ? RevenueSource::subscriptions : RevenueSource::oneTime;
        products.append(std::move(sales));
    }
    // A product whose proceeds leave amounts out is no measure against the whole ones: it comes after them.
    std::stable_sort(products.begin(), products.end(), [](const ProductSales& a, const ProductSales& b) {
        if (a.leavesOut() != b.leavesOut())
            return b.leavesOut();
        if (const int order = compareProceedsDescending(a.proceeds, b.proceeds))
            return order < 0;
        // With equal proceeds, 5 units come before 3, then the name decides. Lines equal in all of
        // these keep their order: sold products as first added, then the catalog's.
        if (a.units != b.units)
            return a.units > b.units;
        return plainTextLess(a.name, b.name);
    });
    return products;
}

ProductSalesResult buildProductSales(const Rows<SalesRow>& rows, const FX::RateTable* rates, const QString& start,
                                     qint64 days, const QList<CatalogProduct>& catalog)
{
    const QString end = shiftDay(start, days);
    QHash<QString, std::size_t> indexOfProduct;
    QStringList productIDs;
    QSet<QString> unconverted;

    struct Taken {
        std::size_t product;
        const SalesRow* row;
        double converted;
        QString unconverted; // the code of proceeds that found no rate
    };
    std::vector<Taken> taken;
    for (const auto& row : rows) {
        if ((row->proceeds == 0 && row->refundProceeds == 0) || row->product.isEmpty())
            continue;
        // The end day is excluded, so neighbouring spans never count a day twice.
        if (row->day < start || !(row->day < end))
            continue;
        auto it = indexOfProduct.constFind(row->product);
        if (it == indexOfProduct.cend()) {
            // The size is read before the append, so the first id gets 0, the second 1, each
            // matching its place in productIDs.
            it = indexOfProduct.insert(row->product, std::size_t(productIDs.size()));
            productIDs.append(row->product);
        }
        // Without a rate table this stays empty, and each row taken counts as unconverted.
        std::optional<double> converted;
        if (rates)
            converted = FX::convert(row->proceeds, row->currency, row->day, *rates);
        QString code;
        if (!converted) {
            code = row->currency.text().trimmed().toUpper();
            unconverted.insert(code);
        }
        // A sale of 4 units without a rate still adds its 4 units but 0 to proceeds. Rows are kept
        // aside because reset needs the final product count.
        taken.push_back({it.value(), row.get(), converted.value_or(0.0), code});
    }

    ProductSalesTally tally;
    tally.reset(std::size_t(productIDs.size()));
    for (const Taken& item : taken)
        tally.add(item.product, item.row, item.row->units, item.row->refundUnits, item.converted,
                  item.unconverted.isEmpty() ? QStringList{} : QStringList{item.unconverted});

    ProductSalesResult result;
    result.products = tally.finish(productIDs, ProductSalesTally::catalogEntries(catalog, indexOfProduct));
    result.unconverted = QStringList(unconverted.cbegin(), unconverted.cend());
    // QSet has no defined order, so sorting keeps the list the same from run to run.
    std::sort(result.unconverted.begin(), result.unconverted.end(),
              [](const QString& a, const QString& b) { return plainTextLess(a, b); });
    return result;
}

} // namespace qf
