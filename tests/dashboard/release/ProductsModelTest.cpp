/*
 * Checks the texts of the two product lists: the one around a release, with a before and an after
 * side, and the one over twelve months. Small builders make events and products with round
 * figures, the model functions turn them into row texts, and column() picks out one cell of each
 * row to compare as a list. Much of the detail is about what a cell says when a window is empty,
 * nothing was earned or sales found no exchange rate. The lists are passed in the order their rows
 * are expected, so sorting is not tested here.
 */
#include "MonetizationFixtures.h"

#include "dashboard/release/ProductsModel.h"
#include "support/TestClock.h"

#include <gtest/gtest.h>

namespace qf {
namespace {

using test::kMoneyLocale;
using test::product;

const QString kUSD = QStringLiteral("USD");

// Sets only the window lengths and the products. The event's own proceeds stay unset, so the
// shares expected below must come from adding up the products.
ReleaseEvent release(int windowDays, int afterDays, const QList<BeforeAfter<ProductSales>>& products)
{
    ReleaseEvent event;
    event.windowDays = windowDays;
    event.afterDays = afterDays;
    event.products = products;
    return event;
}

// Builds one product that has the same name and source on both sides; a test that needs them to
// differ changes the result afterwards.
BeforeAfter<ProductSales> pair(const QString& name, qint64 unitsBefore, double before, qint64 unitsAfter,
                               double after)
{
    return {product(name, RevenueSource::oneTime, unitsBefore, before),
            product(name, RevenueSource::oneTime, unitsAfter, after)};
}

// Takes a pointer to a member, so one helper serves each plain text cell. The refunds cell is
// optional and doesn't fit, which is why it is checked row by row.
QStringList column(const ProductsSectionModel& model, QString ProductRowTexts::*cell)
{
    QStringList out;
    for (const ProductRowTexts& row : model.rows)
        out.append(row.*cell);
    return out;
}

TEST(ProductsModelTest, AroundTheReleasePerDayWithSharesOfTheWindowTotals)
{
    // Windows of 28 and 10 days can't be compared by their totals, so figures become daily
    // averages: Tip Jar sold 11 / 28 = 0.4 and then 15 / 10 = 1.5 a day, and earned 28 / 28 =
    // $1.00 and then 30 / 10 = $3.00. Shares are 28 of 56 before and 30 of 40 after, so 50% and
    // 75%.
    const ProductsSectionModel perDay = releaseProductsModel(
        release(28, 10, {pair(QStringLiteral("Tip Jar"), 11, 28.0, 15, 30.0), pair(QStringLiteral("Pack"), 3, 28.0, 2, 10.0)}),
        kUSD, kMoneyLocale);
    EXPECT_EQ(perDay.subtitle, QStringLiteral("Daily averages, before \u2192 after"));
    EXPECT_EQ(perDay.info, QStringLiteral("Units sold and money earned per product, best seller after the release "
                                          "first; products on sale that sold nothing show 0. Refunds are subtracted."));
    EXPECT_EQ(column(perDay, &ProductRowTexts::units),
              (QStringList{QStringLiteral("0.4 \u2192 1.5 sold"), QStringLiteral("0.1 \u2192 0.2 sold")}));
    EXPECT_EQ(column(perDay, &ProductRowTexts::money),
              (QStringList{QStringLiteral("$1.00 \u2192 $3.00"), QStringLiteral("$1.00 \u2192 $1.00")}));
    EXPECT_EQ(column(perDay, &ProductRowTexts::shares), (QStringList{QStringLiteral("50% \u2192 75% of proceeds"),
                                                                     QStringLiteral("50% \u2192 25% of proceeds")}));
    // Unset here, since this list has no refunds cell. The twelve-month list differs: there a
    // product without refunds has an empty text.
    EXPECT_FALSE(perDay.rows[0].refunds);
    EXPECT_FALSE(perDay.leftOut);

    // The same sales over windows of equal length are shown as they are, without dividing.
    const ProductsSectionModel totals = releaseProductsModel(
        release(28, 28, {pair(QStringLiteral("Tip Jar"), 11, 28.0, 15, 30.0), pair(QStringLiteral("Pack"), 3, 28.0, 2, 10.0)}),
        kUSD, kMoneyLocale);
    EXPECT_EQ(totals.subtitle, QStringLiteral("Period totals, before \u2192 after"));
    EXPECT_EQ(column(totals, &ProductRowTexts::units),
              (QStringList{QStringLiteral("11 \u2192 15 sold"), QStringLiteral("3 \u2192 2 sold")}));
}

// The last product's windows hold sales in these currencies that found no rate.
ReleaseEvent leavingOut(ReleaseEvent event, const QStringList& before, const QStringList& after)
{
    // The event came in by value, so the caller's copy is untouched. The product list must not be
    // empty, and a case puts the product it wants marked at the end.
    event.products.last().before.unconverted = before;
    event.products.last().after.unconverted = after;
    return event;
}

TEST(ProductsModelTest, AroundTheReleaseEdges)
{
    struct Case
    {
        const char* name;
        ReleaseEvent event;
        QStringList units;
        QStringList money;
        QStringList shares;
        // Two empty texts stand for two rows without a mark, so a case that relies on this default
        // must have exactly two products.
        QStringList leftOut = {QString(), QString()};
        std::optional<QString> leftOutLine = {};
    };
    // Two zeros are told apart. A product that earned nothing in a window where others did has a
    // share of 0%; when the whole window earned nothing there is no total to divide by and the
    // share is a dash. On the live day the after window has 0 days, and its averages are 0 instead
    // of a division by zero. A's averages, 28 / 28 = 1 and 0, show no decimals, while B's 0.5
    // gives both its sides one. In the last case the shares are 20 and 4 of 24, so 83% and 17%.
    const Case cases[] = {
        {"live today",
         release(28, 0, {pair(QStringLiteral("A"), 28, 56.0, 0, 0), pair(QStringLiteral("B"), 14, 28.0, 0, 0)}),
         {QStringLiteral("1 \u2192 0 sold"), QStringLiteral("0.5 \u2192 0.0 sold")},
         {QStringLiteral("$2.00 \u2192 $0.00"), QStringLiteral("$1.00 \u2192 $0.00")},
         {QStringLiteral("67% \u2192 \u2013 of proceeds"), QStringLiteral("33% \u2192 \u2013 of proceeds")}},
        {"a product sold only before, listed last",
         release(28, 28, {pair(QStringLiteral("A"), 4, 10.0, 5, 20.0), pair(QStringLiteral("Old"), 2, 10.0, 0, 0)}),
         {QStringLiteral("4 \u2192 5 sold"), QStringLiteral("2 \u2192 0 sold")},
         {QStringLiteral("$10.00 \u2192 $20.00"), QStringLiteral("$10.00 \u2192 $0.00")},
         {QStringLiteral("50% \u2192 100% of proceeds"), QStringLiteral("50% \u2192 0% of proceeds")}},
        {"nothing earned after",
         release(28, 28, {pair(QStringLiteral("A"), 4, 10.0, 0, 0), pair(QStringLiteral("Old"), 2, 10.0, 0, 0)}),
         {QStringLiteral("4 \u2192 0 sold"), QStringLiteral("2 \u2192 0 sold")},
         {QStringLiteral("$10.00 \u2192 $0.00"), QStringLiteral("$10.00 \u2192 $0.00")},
         {QStringLiteral("50% \u2192 \u2013 of proceeds"), QStringLiteral("50% \u2192 \u2013 of proceeds")}},
        {"a product on sale that sold nothing",
         release(28, 28, {pair(QStringLiteral("A"), 4, 10.0, 5, 20.0), pair(QStringLiteral("Idle"), 0, 0, 0, 0)}),
         {QStringLiteral("4 \u2192 5 sold"), QStringLiteral("0 \u2192 0 sold")},
         {QStringLiteral("$10.00 \u2192 $20.00"), QStringLiteral("$0.00 \u2192 $0.00")},
         {QStringLiteral("100% \u2192 100% of proceeds"), QStringLiteral("0% \u2192 0% of proceeds")}},
        {"a product whose sales after found no rate at all",
         leavingOut(release(28, 28, {pair(QStringLiteral("A"), 4, 10.0, 5, 20.0),
                                     pair(QStringLiteral("Euro"), 2, 10.0, 9, 0)}),
                    {}, {QStringLiteral("EUR")}),
         {QStringLiteral("4 \u2192 5 sold"), QStringLiteral("2 \u2192 9 sold")},
         {QStringLiteral("$10.00 \u2192 $20.00"), QStringLiteral("$10.00 \u2192 \u2013")},
         {QStringLiteral("50% \u2192 100% of proceeds"), QStringLiteral("50% \u2192 \u2013 of proceeds")},
         {QString(), QStringLiteral("leaves out EUR")},
         QStringLiteral("Leaves out sales in EUR: no exchange rate")},
        {"a product whose sales partly found no rate, in different currencies before and after",
         leavingOut(release(28, 28, {pair(QStringLiteral("A"), 4, 10.0, 5, 20.0),
                                     pair(QStringLiteral("Mixed"), 2, 10.0, 9, 4.0)}),
                    {QStringLiteral("TWD")}, {QStringLiteral("EUR"), QStringLiteral("TWD")}),
         {QStringLiteral("4 \u2192 5 sold"), QStringLiteral("2 \u2192 9 sold")},
         {QStringLiteral("$10.00 \u2192 $20.00"), QStringLiteral("$10.00 \u2192 $4.00")},
         // Shares of the converted proceeds, which the section's line says leave sales out.
         {QStringLiteral("50% \u2192 83% of proceeds"), QStringLiteral("50% \u2192 17% of proceeds")},
         {QString(), QStringLiteral("leaves out EUR, TWD")},
         QStringLiteral("Leaves out sales in EUR, TWD: no exchange rate")},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const ProductsSectionModel m = releaseProductsModel(c.event, kUSD, kMoneyLocale);
        // Units don't need an exchange rate: the 9 sold in EUR count in full even where the money
        // is a dash.
        EXPECT_EQ(column(m, &ProductRowTexts::units), c.units);
        EXPECT_EQ(column(m, &ProductRowTexts::money), c.money);
        EXPECT_EQ(column(m, &ProductRowTexts::shares), c.shares);
        EXPECT_EQ(column(m, &ProductRowTexts::leftOut), c.leftOut);
        // The section's line is built from the products' own lists, as nothing is set on the event
        // itself.
        EXPECT_EQ(m.leftOut, c.leftOutLine);
    }
}

TEST(ProductsModelTest, TheNameCellShowsTheAfterEntry)
{
    // Both sides start out alike, then name and source change on the after side only, so a cell
    // taken from the before side would fail.
    BeforeAfter<ProductSales> renamed = pair(QStringLiteral("Tips"), 1, 1, 1, 1);
    renamed.after.name = QStringLiteral("Tip Jar");
    renamed.after.source = RevenueSource::subscriptions;
    const ProductsSectionModel m =
        releaseProductsModel(release(28, 28, {renamed, pair(QStringLiteral("B"), 1, 1, 1, 1)}), kUSD, kMoneyLocale);
    EXPECT_EQ(m.rows[0].name, QStringLiteral("Tip Jar"));
    EXPECT_EQ(m.rows[0].kind, QStringLiteral("Subscriptions"));
}

TEST(ProductsModelTest, TwelveMonths)
{
    // Read in the fixture's own year, the dates need none.
    const test::TestClock clock(QDateTime(QDate(2024, 12, 20), QTime(20, 0), Qt::UTC));
    AppProducts products{QStringLiteral("2024-06-15"),
                         {product(QStringLiteral("Pro Yearly"), RevenueSource::subscriptions, 1200, 300.0, 3),
                          product(QStringLiteral("Tip Jar"), RevenueSource::oneTime, 40, 100.0),
                          product(QStringLiteral("Idle"), RevenueSource::paidApp, 0, -2.0)},
                         {}};
    const ProductsSectionModel m = allProductsModel(products, kUSD, kMoneyLocale);
    EXPECT_EQ(m.subtitle, QStringLiteral("Last 12 months, all releases"));
    EXPECT_TRUE(m.info.startsWith(QStringLiteral("Everything the app sold since Jun 15, best seller first;")));
    EXPECT_EQ(m.info, QStringLiteral("Everything the app sold since Jun 15, best seller first; products on sale that "
                                     "sold nothing show 0. Units are net of refunds."));
    // Units are grouped by the locale, so 1200 reads 1,200.
    EXPECT_EQ(column(m, &ProductRowTexts::units), (QStringList{QStringLiteral("1,200 sold"), QStringLiteral("40 sold"),
                                                               QStringLiteral("0 sold")}));
    EXPECT_EQ(m.rows[0].refunds, QStringLiteral("3 refunded"));
    EXPECT_EQ(m.rows[1].refunds, QString()); // the cell stays, empty
    EXPECT_EQ(column(m, &ProductRowTexts::money),
              (QStringList{QStringLiteral("$300.00"), QStringLiteral("$100.00"), QStringLiteral("-$2.00")}));
    // 300 and 100 come to 75% and 25%. The product with -$2.00 keeps its negative amount in the
    // money cell, but its share reads 0% and not a negative figure.
    EXPECT_EQ(column(m, &ProductRowTexts::shares),
              (QStringList{QStringLiteral("75% of proceeds"), QStringLiteral("25% of proceeds"),
                           QStringLiteral("0% of proceeds")}));
    EXPECT_EQ(m.rows[2].kind, QStringLiteral("Paid app"));
    EXPECT_FALSE(m.leftOut);

    // Nothing earned: no shares at all.
    products.list = {product(QStringLiteral("Idle"), RevenueSource::oneTime, 0, 0),
                     product(QStringLiteral("Refunded"), RevenueSource::oneTime, -1, -3.0, 1)};
    // Set on the app's list and not on a product: the section's line follows this field even
    // though neither row has a mark of its own.
    products.unconverted = {QStringLiteral("EUR")};
    const ProductsSectionModel nothing = allProductsModel(products, kUSD, kMoneyLocale);
    // The list adds up to 0 - 3 = -3, so there are no proceeds to take a share of. The cells are
    // empty here, where the list around a release would show a dash.
    EXPECT_EQ(column(nothing, &ProductRowTexts::shares), (QStringList{QString(), QString()}));
    EXPECT_EQ(nothing.leftOut, QStringLiteral("Leaves out sales in EUR: no exchange rate"));
}

// A product's money and share show what converted, marked with what it leaves out; "–" only when
// nothing of it converted.
TEST(ProductsModelTest, TwelveMonthsWithProductsWhoseSalesFoundNoRate)
{
    // Money of 0 together with a left-out currency means that nothing converted, which has to read
    // as a dash and not as $0.00.
    ProductSales euro = product(QStringLiteral("Filters"), RevenueSource::oneTime, 1482, 0);
    euro.unconverted = {QStringLiteral("EUR")};
    // 12.50 did convert, so this product keeps its amount and share, and the mark says what is
    // missing.
    ProductSales partly = product(QStringLiteral("Stickers"), RevenueSource::oneTime, 30, 12.5);
    partly.unconverted = {QStringLiteral("EUR"), QStringLiteral("TWD")};
    const AppProducts products{QStringLiteral("2024-06-15"),
                               {product(QStringLiteral("Tip Jar"), RevenueSource::oneTime, 40, 100.0), partly, euro},
                               {QStringLiteral("EUR"), QStringLiteral("TWD")}};
    const ProductsSectionModel m = allProductsModel(products, kUSD, kMoneyLocale);
    EXPECT_EQ(column(m, &ProductRowTexts::units), (QStringList{"40 sold", "30 sold", "1,482 sold"}));
    EXPECT_EQ(column(m, &ProductRowTexts::money), (QStringList{"$100.00", "$12.50", "\u2013"}));
    // Each row names its own currencies, while the line below the list names those of the whole
    // app.
    EXPECT_EQ(column(m, &ProductRowTexts::leftOut),
              (QStringList{QString(), "leaves out EUR, TWD", "leaves out EUR"}));
    // The total is what converted, 100 + 12.5 = 112.5, so the shares are 100 / 112.5 = 89% and
    // 12.5 / 112.5 = 11%.
    EXPECT_EQ(column(m, &ProductRowTexts::shares),
              (QStringList{"89% of proceeds", "11% of proceeds", "\u2013 of proceeds"}))
        << "shares of the converted proceeds";
    EXPECT_EQ(m.leftOut, QStringLiteral("Leaves out sales in EUR, TWD: no exchange rate"));
}

} // namespace
} // namespace qf
