#pragma once

#include "fx/RateTable.h"
#include "insight/InsightTypes.h"
#include "store/CatalogProduct.h"
#include "store/ReportEntities.h"

#include <QHash>
#include <QList>
#include <QSet>
#include <QString>
#include <QStringList>

#include <optional>
#include <vector>

namespace qf {

struct ProductSalesResult {
    // Most proceeds first, then most units, then by name.
    QList<ProductSales> products;
    // Currencies of amounts that found no rate, trimmed, upper-cased and sorted.
    QStringList unconverted;
};

// Units, refunds and converted proceeds per product of one app's rows over `days` days from
// `start`. Free rows (no proceeds, no refund proceeds) and rows without a product are skipped;
// catalogue products without a sale in the window are listed with zero sums. Without a rate
// table nothing converts.
ProductSalesResult buildProductSales(const Rows<SalesRow>& rows, const FX::RateTable* rates, const QString& start,
                                     qint64 days, const QList<CatalogProduct>& catalog);

// Adds rows up product by product, in the order they are given. Products are small indices
// the caller assigns; the release assembly numbers each app's products once and reuses one
// tally for every window.
class ProductSalesTally
{
public:
    // A catalogue product with the index of the sold product of the same id, if any.
    struct CatalogEntry {
        const CatalogProduct* product = nullptr;
        std::optional<std::size_t> index;
        bool repeated = false; // an earlier catalogue product has the same id
    };
    static std::vector<CatalogEntry> catalogEntries(const QList<CatalogProduct>& catalog,
                                                    const QHash<QString, std::size_t>& productIndex);

    void reset(std::size_t productCount);
    // `row` names the product when it is the first of it; `converted`: the amounts' proceeds in
    // the base currency that found a rate; `unconverted`: the codes of those that found none.
    void add(std::size_t product, const SalesRow* row, qint64 units, qint64 refunds, double converted,
             const QStringList& unconverted = {});
    // Ids by product index; catalogue products without an entry are added before sorting.
    QList<ProductSales> finish(const QStringList& productIDs, const std::vector<CatalogEntry>& catalog) const;

private:
    struct Entry {
        const SalesRow* first = nullptr;
        qint64 units = 0;
        qint64 refunds = 0;
        double proceeds = 0;
        QStringList unconverted;
    };
    std::vector<Entry> m_entries;
    std::vector<std::size_t> m_order; // products in the order they were first added
};

} // namespace qf
