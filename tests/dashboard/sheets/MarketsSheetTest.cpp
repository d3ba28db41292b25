/*
 * Checks the sheet that lists a product's sales by country, from the text of single cells up to
 * the search field and product menu. Helpers build rows and products, and a Choice stands in for
 * the dashboard's memory of the picked product, which the sheet reads and writes through two
 * callbacks. The picked product and the search text together decide the shown rows, and those rows
 * drive the count label, the columns and the placeholder. Several tests change one of these inputs
 * and then check the others follow.
 */
#include "SheetFixtures.h"

#include "dashboard/sheets/MarketsSheet.h"
#include "dashboard/sheets/MarketsTable.h"
#include "insight/Formatters.h"
#include "ui/widgets/ScreenRoom.h"

#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QTest>

#include <gtest/gtest.h>

namespace qf {
namespace {

const icu::Locale kUS("en_US");

// Proceeds are 70% of the price, so 2.99 gives about 2.09, and a row without a price has no
// proceeds either. No price change is set, so these rows alone do not bring up that column.
Markets::Row row(const QString& country, std::optional<double> price = 2.99,
                 std::optional<QString> currency = QStringLiteral("USD"))
{
    Markets::Row made;
    made.country = country;
    made.downloads = 1200;
    made.sales = 34;
    made.price = price;
    made.currency = std::move(currency);
    made.proceeds = price ? std::optional<double>(*price * 0.7) : std::nullopt;
    return made;
}

// A picked product held here in place of the dashboard's choice.
struct Choice
{
    QString name;
    MarketsSheet::Picked binding()
    {
        // Both callbacks capture this, so a Choice must outlive its sheet and stay at the same
        // address. The tests declare it before the sheet, which means it is destroyed after it.
        return {[this] { return name; }, [this](const QString& value) { name = value; }};
    }
};

Markets oneProduct(QList<Markets::Row> rows)
{
    Markets markets;
    markets.products = {{QStringLiteral("Pro Unlock"), std::move(rows)}};
    return markets;
}

class MarketsSheetTest : public test::SheetTest
{
};

TEST_F(MarketsSheetTest, CellsInTheRowsCurrency)
{
    EXPECT_EQ(marketMoney(3.49, QStringLiteral("USD"), kUS), QStringLiteral("$3.49"));
    EXPECT_EQ(marketMoney(600, QStringLiteral("JPY"), kUS), QStringLiteral("¥600"));
    EXPECT_EQ(marketMoney(std::nullopt, QStringLiteral("USD"), kUS), QStringLiteral("–"));

    // Amounts without a currency show a dash even though the numbers are known, because a bare
    // 4.99 would not say what it is worth.
    Markets::Row noCurrency = row("DE", 4.99, std::nullopt);
    noCurrency.proceeds = 3.5;
    noCurrency.next = Markets::NextPrice{QStringLiteral("2025-03-08"), 5.99};
    EXPECT_EQ(marketMoney(noCurrency.price, noCurrency.currency, kUS), QStringLiteral("–"));
    EXPECT_EQ(marketMoney(noCurrency.proceeds, noCurrency.currency, kUS), QStringLiteral("–"));
    // Only the amount is lost: the date of the coming price is still shown.
    EXPECT_EQ(priceChange(noCurrency, false, kUS), QStringLiteral("– from Mar 8"));

    // With both a past and a coming change set, the coming one wins. The flag adds the year to its
    // date.
    Markets::Row both = row("US", 3.49);
    both.priceSince = QStringLiteral("2025-01-02");
    both.next = Markets::NextPrice{QStringLiteral("2025-03-08"), 4.99};
    EXPECT_EQ(priceChange(both, false, kUS), QStringLiteral("$4.99 from Mar 8"));
    EXPECT_EQ(priceChange(both, true, kUS), QStringLiteral("$4.99 from Mar 8, 2025"));
    both.next.reset();
    // Once the coming price is gone, the date of the last change takes its place.
    EXPECT_EQ(priceChange(both, false, kUS), QStringLiteral("since Jan 2"));
    EXPECT_EQ(priceChange(row("US"), false, kUS), QString());

    Markets::Product product{QStringLiteral("Coins"), {row("US"), row("DE")}};
    // The menu text sums sales over the product's countries: 1500 for US plus the default 34 for
    // DE is 1,534.
    product.rows[0].sales = 1500;
    EXPECT_EQ(productOption(product, kUS), QStringLiteral("Coins (1,534 sold)"));
}

TEST_F(MarketsSheetTest, TheTableShowsItsRowsUnderTheirTitles)
{
    Markets::Row gb = row("GB", 2.49, QStringLiteral("GBP"));
    const MarketsTable table({row("US"), gb});
    // Neither row has a price change, so the sixth column is absent.
    ASSERT_EQ(table.columnCount(), 5);
    QStringList titles;
    // Row 0 holds the titles, so the first market is row 1 and GB, the second, is row 2.
    for (int column = 0; column < 5; ++column)
        titles.append(table.cellText(0, column));
    EXPECT_EQ(titles, (QStringList{"Country", "Downloads", "Sales", "Price", "Proceeds per sale"}));
    EXPECT_EQ(table.cellText(2, 0), QStringLiteral("🇬🇧 ") + regionName("GB"));
    EXPECT_EQ(table.cellText(2, 1), groupedWholeNumber(1200));
    EXPECT_EQ(table.cellText(2, 3), marketMoney(2.49, QStringLiteral("GBP")));
}

TEST_F(MarketsSheetTest, ThePriceChangeColumnFollowsTheShownRows)
{
    // A past change is enough to bring up the column; no coming price is needed.
    Markets::Row changing = row("FR", 2.99, QStringLiteral("EUR"));
    changing.priceSince = QStringLiteral("2025-01-02");
    Choice choice{QStringLiteral("Pro Unlock")};
    MarketsSheet without(QStringLiteral("Photo Fix"), oneProduct({row("US"), row("DE")}), choice.binding());
    EXPECT_EQ(without.table()->columnCount(), 5);

    MarketsSheet sheet(QStringLiteral("Photo Fix"), oneProduct({row("US"), changing}), choice.binding());
    EXPECT_EQ(sheet.table()->columnCount(), 6);
    EXPECT_EQ(sheet.table()->cellText(0, 5), QStringLiteral("Price change"));
    // US has no change of its own, so its cell is empty while the column stays for FR.
    EXPECT_EQ(sheet.table()->cellText(1, 5), QString());
    // The first letters of the country's name, "Unit" in English, leave US and hide FR. The column
    // goes with FR because it depends on the rows shown, not on the whole product.
    sheet.searchField()->setText(regionName("US").left(4));
    EXPECT_EQ(sheet.countLabel()->text(), QStringLiteral("1 of 2"));
    EXPECT_EQ(sheet.table()->columnCount(), 5);
}

TEST_F(MarketsSheetTest, OneProductIsNamedInTheTitleAndHasNoMenu)
{
    Choice choice{QStringLiteral("Pro Unlock")};
    MarketsSheet sheet(QStringLiteral("Photo Fix"), oneProduct({row("US")}), choice.binding());
    // No wider than this screen (800 wide, where it is cut) and no taller.
    EXPECT_EQ(sheet.size(), QSize(820, 560).boundedTo(screenRoom(sheet)));
    // Makes sure the screen really limits the width. On a wider screen the check above would pass
    // without testing the cut.
    EXPECT_LT(sheet.width(), 820);
    EXPECT_EQ(sheet.productBox(), nullptr);
    EXPECT_EQ(sheet.titleLabel()->text(), QStringLiteral("Photo Fix · Pro Unlock"));
    EXPECT_EQ(sheet.countLabel()->text(), QStringLiteral("1 of 1"));
    EXPECT_EQ(sheet.searchField()->placeholderText(), QStringLiteral("Search countries"));
}

TEST_F(MarketsSheetTest, TheProductMenuWritesThePickedProduct)
{
    Markets markets;
    // Two products are needed for the menu to exist. They differ in their number of countries, so
    // the count label tells which one is shown.
    markets.products = {{QStringLiteral("Pro"), {row("US"), row("DE")}}, {QStringLiteral("Tip"), {row("US")}}};
    Choice choice{QStringLiteral("Tip")};
    MarketsSheet sheet(QStringLiteral("Photo Fix"), markets, choice.binding());
    sheet.show();
    ASSERT_NE(sheet.productBox(), nullptr);
    EXPECT_EQ(sheet.productBox()->accessibleName(), QStringLiteral("Purchase"));
    EXPECT_EQ(sheet.productBox()->itemText(0), productOption(markets.products[0]));
    EXPECT_EQ(sheet.productBox()->currentIndex(), 1);
    EXPECT_EQ(sheet.titleLabel()->text(), QStringLiteral("Photo Fix"));
    EXPECT_EQ(sheet.countLabel()->text(), QStringLiteral("1 of 1"));

    // Moves the menu from Tip at index 1 to Pro at index 0. The new name must reach the Choice
    // through its callback, and the rows must follow.
    QTest::keyClick(sheet.productBox(), Qt::Key_Up);
    EXPECT_EQ(choice.name, QStringLiteral("Pro"));
    EXPECT_EQ(sheet.countLabel()->text(), QStringLiteral("2 of 2"));
}

TEST_F(MarketsSheetTest, SearchFindsCountriesByTheirNames)
{
    struct Case
    {
        const char* locale;
        const char* code;
        const char* search;
        bool found;
    };
    // The locale decides the language of the names searched, and case is ignored: "deutsch" finds
    // Deutschland and "germ" finds Germany.
    const Case cases[] = {
        {"de_DE", "DE", "deutsch", true},
        {"en_US", "DE", "germ", true},
        {"en_US", "QZ", "qz", true}, // no name: the code is searched
        {"en_US", "DE", "de", false}, // a named country is not found by its code
    };
    for (const Case& c : cases) {
        EXPECT_EQ(countryMatchesSearch(c.code, c.search, icu::Locale(c.locale)), c.found)
            << c.locale << " " << c.code << " " << c.search;
    }
}

TEST_F(MarketsSheetTest, APickedNameNoProductHasShowsNothing)
{
    // The total is 0 as well as the matches, because an unknown name selects no product rather
    // than falling back to the first.
    Choice choice{QStringLiteral("Retired")};
    MarketsSheet sheet(QStringLiteral("Photo Fix"), oneProduct({row("US")}), choice.binding());
    // isVisible() is true only when the parents are shown too, so the placeholder check below
    // needs the sheet on screen.
    sheet.show();
    EXPECT_EQ(sheet.countLabel()->text(), QStringLiteral("0 of 0"));
    EXPECT_TRUE(sheet.shownRows().isEmpty());
    EXPECT_TRUE(sheet.placeholder()->isVisible());
    EXPECT_EQ(sheet.placeholder()->title(), QStringLiteral("No Results"));

    // Changing the name here does not notify the sheet. The search edit that follows makes it read
    // the name again, so the total becomes 1 while the search itself finds nothing.
    choice.name = QStringLiteral("Pro Unlock");
    sheet.searchField()->setText(QStringLiteral("atlantis"));
    EXPECT_EQ(sheet.countLabel()->text(), QStringLiteral("0 of 1"));
    EXPECT_EQ(sheet.placeholder()->title(), QStringLiteral("No Results for “atlantis”"));
}

} // namespace
} // namespace qf
