/*
 * Checks how buildProductSales adds up sales rows per product over a window of days, converts them
 * to the base currency, merges in the catalogue and orders the result. Rates come from a small
 * table whose few entries make the amounts easy to follow. The last test holds ConversionCache to
 * the answers of FX::convert, the plain conversion, over many currencies, days and amounts.
 */
#include "insight/ConversionCache.h"
#include "insight/DaySeries.h"
#include "insight/ProductSalesTable.h"

#include "fx/RateTable.h"
#include "store/DayKey.h"

#include <gtest/gtest.h>

#include <cmath>

namespace qf {
namespace {

// Builds one row of app 1. The constructor has no place for the product and the refund, so they
// are set afterwards.
std::shared_ptr<SalesRow> sale(const QString& day, const QString& product, const QString& name, const QString& type,
                               const QString& currency, qint64 units, double proceeds, qint64 refundUnits = 0,
                               double refundProceeds = 0)
{
    auto row = std::make_shared<SalesRow>(QStringLiteral("1"), day, QStringLiteral("1.0"), type, currency, units,
                                          proceeds);
    row->product = product;
    row->productName = name;
    row->refundUnits = refundUnits;
    row->refundProceeds = refundProceeds;
    return row;
}

FX::RateTable rates()
{
    // One EUR in this table is worth 2 dollars, since the rate is 0.5 EUR per dollar. JPY has no
    // rate, so yen amounts cannot convert.
    std::vector<FXRate> rows{FXRate("USD", "EUR", "2025-03-03", 0.5), FXRate("USD", "GBP", "2025-02-20", 0.25)};
    return FX::table(QStringLiteral("USD"), rows);
}

TEST(ProductSalesTest, WindowSumsOrderAndCatalogue)
{
    const FX::RateTable table = rates();
    const Rows<SalesRow> rows{
        sale("2025-03-03", "pro", "Pro", "IA1", "EUR", 2, 5.0),
        sale("2025-03-04", "pro", "Pro renamed", "IA1", " eur\n", 1, 2.5, 1, -2.5),
        sale("2025-03-09", "tips", " \n", "IA1", "USD", 4, 4.0),                // last day inside the window
        sale("2025-03-10", "tips", "Tips", "IA1", "USD", 100, 100.0),           // the end day itself: outside
        sale("2025-03-02", "tips", "Tips", "IA1", "USD", 100, 100.0),           // before the start
        sale("2025-03-05", "free", "Free", "IA1", "USD", 50, 0.0),              // free: no entry
        sale("2025-03-05", "", "", "1F", "USD", 3, 9.0),                        // the app itself: no product
        sale("2025-03-05", "yearly", "Yearly", "IAY", "JPY", 2, 800.0),         // no rate: units only
        sale("2025-03-06", "yearly", "Yearly", "IAY", "jpy", 1, 400.0),
        sale("2025-03-06", "refund", "Refund only", "IA1", "USD", -1, 0.0, 1, -3.0),
    };
    const QList<CatalogProduct> catalog{{"pro", "Pro", false}, {"zen", "Zen", true}, {"alpha", "Alpha", false}};

    // Seven days from 2025-03-03 end with 2025-03-09. The rows of 100 units lie just outside on
    // either side, so an error of one day would change the sums for tips.
    const ProductSalesResult result = buildProductSales(rows, &table, "2025-03-03", 7, catalog);
    QStringList ids;
    for (const ProductSales& product : result.products)
        ids.append(product.id);
    // Proceeds 15 (pro: 10 + 5 converted), 4 (tips), then zeros by units (a refund makes -1),
    // then by name; a product with amounts that found no rate after every whole one.
    EXPECT_EQ(ids, (QStringList{"pro", "tips", "alpha", "zen", "refund", "yearly"}));

    const ProductSales& pro = result.products[0];
    EXPECT_EQ(pro.name, QStringLiteral("Pro")); // the first row names it
    EXPECT_EQ(pro.source, RevenueSource::oneTime);
    EXPECT_EQ(pro.units, 3);
    EXPECT_EQ(pro.refunds, 1);
    // 5.0 / 0.5 + 2.5 / 0.5. The second sale is a day later than the only EUR rate, so an earlier
    // rate carries forward. The refunded 2.5 is not subtracted.
    EXPECT_DOUBLE_EQ(pro.proceeds, 15.0);
    EXPECT_EQ(result.products[1].name, QStringLiteral("tips")); // a blank name: the identifier
    EXPECT_EQ(result.products[1].units, 4);
    EXPECT_TRUE(result.products[1].unconverted.isEmpty());
    EXPECT_EQ(result.products[5].source, RevenueSource::subscriptions);
    EXPECT_EQ(result.products[5].units, 3);
    EXPECT_EQ(result.products[5].proceeds, 0.0);
    // Both yen rows count towards units, but their proceeds stay 0 and the code is listed once,
    // despite its two spellings.
    EXPECT_EQ(result.products[5].unconverted, QStringList{"JPY"}) << "each product names its own, once";
    // Never sold, so it comes from the catalogue alone, with zero figures and the source its
    // subscription flag gives.
    EXPECT_EQ(result.products[3], (ProductSales{"zen", "Zen", RevenueSource::subscriptions, 0, 0, 0.0}));
    // A refund-only row counts, at 0 proceeds.
    EXPECT_EQ(result.products[4], (ProductSales{"refund", "Refund only", RevenueSource::oneTime, -1, 1, 0.0}));
    EXPECT_EQ(result.unconverted, QStringList{"JPY"});

    // Without a rate table nothing converts.
    const ProductSalesResult bare = buildProductSales(rows, nullptr, "2025-03-03", 7, {});
    // Even USD is listed, because without a table there is no base currency to match.
    EXPECT_EQ(bare.unconverted, (QStringList{"EUR", "JPY", "USD"}));
    for (const ProductSales& product : bare.products) {
        EXPECT_EQ(product.proceeds, 0.0) << product.id.toStdString();
        // The refund product lists USD although its proceeds are 0: its refunded amount found no
        // rate either.
        const QStringList codes = product.id == QLatin1String("pro")      ? QStringList{"EUR"}
                                  : product.id == QLatin1String("yearly") ? QStringList{"JPY"}
                                  : product.id == QLatin1String("tips") || product.id == QLatin1String("refund")
                                      ? QStringList{"USD"}
                                      : QStringList{}; // catalogue products without a sale
        EXPECT_EQ(product.unconverted, codes) << product.id.toStdString();
    }
}

TEST(ProductSalesTest, EqualProceedsAndUnitsSortByPlainName)
{
    const Rows<SalesRow> rows{sale("2025-03-03", "b", "beta", "IA1", "USD", 1, 1.0),
                              sale("2025-03-03", "a", "Beta", "IA1", "USD", 1, 1.0),
                              sale("2025-03-03", "c", "alpha", "IA1", "USD", 1, 1.0)};
    const FX::RateTable table = rates();
    const ProductSalesResult result = buildProductSales(rows, &table, "2025-03-01", 7, {});
    QStringList names;
    for (const ProductSales& product : result.products)
        names.append(product.name);
    // Names compare by character code, so capital B sorts before every small letter. An order that
    // ignored case would put alpha first.
    EXPECT_EQ(names, (QStringList{"Beta", "alpha", "beta"}));
}

TEST(ProductSalesTest, ConversionCacheAgreesWithConvert)
{
    std::vector<FXRate> rows;
    // Weekday rates with a zero and a gap, in two quotes.
    for (int d = 0; d < 40; ++d) {
        const QString day = shiftDay(QStringLiteral("2025-01-01"), d);
        // Leaves out two days in every seven and the whole stretch from day 21 to day 31, so that
        // many lookups must fall back on an earlier rate.
        if (d % 7 == 5 || d % 7 == 6 || (d > 20 && d < 32))
            continue;
        rows.emplace_back("EUR", "USD", day, 1.1 + d / 100.0);
        // Day 3 has a zero rate for JPY, which cannot be divided by, so both sides must treat it
        // alike.
        rows.emplace_back("EUR", "JPY", day, d == 3 ? 0.0 : 160.0 + d);
    }
    const FX::RateTable table = FX::table(QStringLiteral("EUR"), rows);
    // One cache serves all the loops below, so an entry kept for one currency or day must not leak
    // into another.
    ConversionCache cache(&table);
    // Covers different spellings of one code, the base currency itself, one without rates and an
    // empty code.
    for (const char* currency : {"USD", " usd", "JPY\n", "EUR", "eur ", "GBP", ""}) {
        // Starts three days before the first rate and runs past the last one, on day 39, to cover
        // both ends of the table.
        for (int d = -3; d < 45; ++d) {
            const QString day = shiftDay(QStringLiteral("2025-01-01"), d);
            for (double amount : {0.0, 12.34, -5.0}) {
                const std::optional<double> expected = FX::convert(amount, currency, day, table);
                const std::optional<double> actual = cache.convert(amount, currency, dayNumber(day));
                ASSERT_EQ(expected.has_value(), actual.has_value()) << currency << " " << day.toStdString();
                if (expected) {
                    // Compared exactly, not within a tolerance: the cache has to give the same
                    // double, so that totals do not depend on which path converted them.
                    EXPECT_EQ(*expected, *actual) << currency << " " << day.toStdString();
                }
            }
        }
        EXPECT_EQ(cache.code(currency), QString::fromLatin1(currency).trimmed().toUpper());
    }
    ConversionCache none(nullptr);
    // Without a table nothing converts, whatever the currency.
    EXPECT_EQ(none.convert(1.0, "EUR", 0), std::nullopt);
}

} // namespace
} // namespace qf
