/*
 * Checks the per-country market tables that buildMarkets puts together from sales rows, price
 * histories, coming price changes and app catalogues, along with strict number reading, the
 * grouping of rows by app and a small count text. The row helper makes the sales rows, and one
 * large case sends them through buildMarkets so that a single result shows filtering, ordering and
 * missing values together. The expected values depend on the exact units and row order of the
 * input, so one added row can shift several of them.
 */
#include "insight/DecimalText.h"
#include "insight/MarketsTable.h"
#include "insight/ReleaseEvents.h"

#include <gtest/gtest.h>

namespace qf {
namespace {

std::shared_ptr<SalesRow> row(const QString& app, const QString& type, const QString& product, const QString& country,
                              qint64 units, qint64 refundUnits = 0)
{
    // Apart from the arguments, every row is alike, so differences in a result come from app,
    // type, product, country and units alone.
    auto sale = std::make_shared<SalesRow>(app, QStringLiteral("2025-03-01"), QStringLiteral("1.0"), type,
                                           QStringLiteral("USD"), units, 1.0);
    sale->product = product;
    sale->country = country;
    sale->refundUnits = refundUnits;
    return sale;
}

TEST(MarketsTest, ReadDecimal)
{
    // The text must be a number from end to end: spaces, a comma, a second sign and a full-width
    // digit all give no value.
    const struct {
        const char16_t* text;
        std::optional<double> value;
    } cases[] = {
        {u"1.99", 1.99}, {u"+2.5", 2.5}, {u"-3", -3.0}, {u"1e2", 100.0}, {u"2.5E-1", 0.25}, {u".5", 0.5},
        {u"", std::nullopt}, {u" 1", std::nullopt}, {u"1 ", std::nullopt}, {u"1,99", std::nullopt},
        {u"+", std::nullopt}, {u"++1", std::nullopt}, {u"+-1", std::nullopt}, {u"inf", std::nullopt},
        {u"nan", std::nullopt}, {u"0x10", std::nullopt}, {u"1.2.3", std::nullopt}, {u"１", std::nullopt},
    };
    for (const auto& c : cases)
        EXPECT_EQ(readDecimal(c.text), c.value) << QString::fromUtf16(c.text).toStdString();
}

TEST(MarketsTest, PricesAndSalesByCountry)
{
    const QString app = QStringLiteral("1");
    // First-time downloads are units plus refunded units of the types 1F, F1 and 1: US gives 100 +
    // 20 = 120, while IT gives 1 - 1 = 0 and gets no row.
    Rows<SalesRow> rows{
        row(app, "1F", "", "US", 100, 20), row(app, "F1", "", "DE", 40), row(app, "1", "", "FR", 40),
        row(app, "3F", "", "JP", 50),      // an update, not a first-time download
        row(app, "1F", "", "IT", 1, -1),   // downloads that add up to 0
        row(app, "1F", "", "", 500),       // no country
        row(app, "IA1", "small", "US", 12), row(app, "IA1", "big", "US", 25), row(app, "IA1", "big", "DE", 5),
        row(app, "IA1", "big", "", 3),      // counts for the order, in no country
        row(app, "IA1", "small", "GB", 7),  // sold where nobody downloaded the app: no row
        row(QStringLiteral("2"), "1F", "", "US", 5),
    };
    PriceHistory history;
    history["small"]["US"] = {{"2024-01-01", "0.99", "USD", "0.70"}};
    // The newest entry sets the current price, so US reads 5.99. Its missing fourth text isn't
    // filled in from the older 3.49.
    history["big"]["US"] = {{"2024-01-01", "4.99", "USD", "3.49"}, {"2025-02-01", "5.99", "USD"}};
    history["big"]["DE"] = {{"2024-01-01", "abc", "EUR", "x"}};
    history["sub"]["US"] = {{"2024-01-01", "2.99", "USD", "2.00"}};
    NextPrices next;
    next["big"]["US"] = {"2025-04-01", "6.99"};
    next["big"]["DE"] = {"2025-04-01", ""};
    next["small"]["US"] = {"2025-04-01"}; // too short
    // In app 1, sub has a price but is a subscription, and unpriced has no price history, so
    // neither becomes a product.
    const QHash<QString, QList<CatalogProduct>> catalogs{
        {app, {{"small", "Small pack", false}, {"sub", "Monthly", true}, {"unpriced", "Unpriced", false},
               {"big", "Big pack", false}}},
        {QStringLiteral("2"), {{"sub", "Monthly", true}}}, // subscriptions only
        {QStringLiteral("3"), {{"small", "Small", false}}}, // no downloads
    };

    const QHash<QString, Markets> markets = buildMarkets(rows, history, next, catalogs);
    // An ASSERT, because the lookups below make sense only if the app is there.
    ASSERT_EQ(markets.keys(), QList<QString>{app});
    const Markets& m = markets[app];
    ASSERT_EQ(m.products.size(), 2);
    EXPECT_EQ(m.products[0].name, QStringLiteral("Big pack")); // 33 units against 19
    EXPECT_EQ(m.products[1].name, QStringLiteral("Small pack"));

    QStringList countries;
    for (const Markets::Row& r : m.products[0].rows)
        countries.append(r.country);
    // DE and FR tie at 40 downloads behind the 120 of US; JP and IT have no first-time downloads
    // to show.
    EXPECT_EQ(countries, (QStringList{"US", "DE", "FR"}));

    const Markets::Row& bigUS = m.products[0].rows[0];
    EXPECT_EQ(bigUS.downloads, 120);
    EXPECT_EQ(bigUS.sales, 25);
    EXPECT_EQ(bigUS.price, 5.99);
    EXPECT_EQ(bigUS.currency, QStringLiteral("USD"));
    EXPECT_EQ(bigUS.proceeds, std::nullopt); // three texts: no proceeds
    EXPECT_EQ(bigUS.priceSince, QStringLiteral("2025-02-01"));
    EXPECT_EQ(bigUS.next, (Markets::NextPrice{"2025-04-01", 6.99}));

    const Markets::Row& bigDE = m.products[0].rows[1];
    EXPECT_EQ(bigDE.sales, 5);
    EXPECT_EQ(bigDE.price, std::nullopt);
    // The currency is kept even though the price text "abc" can't be read.
    EXPECT_EQ(bigDE.currency, QStringLiteral("EUR"));
    EXPECT_EQ(bigDE.proceeds, std::nullopt);
    // A single history entry shows no change, so there is no start day, and a next price without a
    // readable number is dropped.
    EXPECT_EQ(bigDE.priceSince, std::nullopt);
    EXPECT_EQ(bigDE.next, std::nullopt);

    const Markets::Row& bigFR = m.products[0].rows[2];
    EXPECT_EQ(bigFR.sales, 0);
    EXPECT_EQ(bigFR.price, std::nullopt);
    EXPECT_EQ(bigFR.currency, std::nullopt);

    const Markets::Row& smallUS = m.products[1].rows[0];
    EXPECT_EQ(smallUS.price, 0.99);
    EXPECT_EQ(smallUS.proceeds, 0.70);
    EXPECT_EQ(smallUS.priceSince, std::nullopt); // a price that never changed
    EXPECT_EQ(smallUS.next, std::nullopt);
}

TEST(MarketsTest, EqualUnitsKeepCatalogueOrder)
{
    const QString app = QStringLiteral("1");
    // Both products sell 2 units and b comes first in the rows, so A can only lead by its place in
    // the catalogue.
    const Rows<SalesRow> rows{row(app, "1F", "", "US", 3), row(app, "IA1", "b", "US", 2), row(app, "IA1", "a", "US", 2)};
    PriceHistory history;
    history["a"]["US"] = {{"2024-01-01", "1", "USD"}};
    history["b"]["US"] = {{"2024-01-01", "2", "USD"}};
    const auto markets = buildMarkets(rows, history, {}, {{app, {{"a", "A", false}, {"b", "B", false}}}});
    ASSERT_TRUE(markets.contains(app));
    EXPECT_EQ(markets[app].products[0].name, QStringLiteral("A"));
    EXPECT_EQ(markets[app].products[1].name, QStringLiteral("B"));
    // Without a price history no product is left, and an app without products gets no entry.
    EXPECT_TRUE(buildMarkets(rows, {}, {}, {{app, {{"a", "A", false}}}}).isEmpty());
}

TEST(MarketsTest, SalesRowsByAppKeepsInputOrder)
{
    // The two rows of b are split by one of a, which shows that grouping keeps their order: 1,
    // then 3.
    const Rows<SalesRow> rows{row("b", "1F", "", "US", 1), row("a", "1F", "", "US", 2), row("b", "1F", "", "US", 3)};
    const auto byApp = salesRowsByApp(rows);
    ASSERT_EQ(byApp.size(), 2);
    ASSERT_EQ(byApp["b"].size(), 2u);
    EXPECT_EQ(byApp["b"][0]->units, 1);
    EXPECT_EQ(byApp["b"][1]->units, 3);
    EXPECT_EQ(languageCountText(1), QStringLiteral("1 language"));
    EXPECT_EQ(languageCountText(0), QStringLiteral("0 languages"));
}

} // namespace
} // namespace qf
