/*
 * Tests the prices-by-country section at two levels: the plain values that pricesModel and
 * productOption return for a list of products, and a live PricesSection built on a dashboard's
 * state. The product helper makes the input for both. In the widget tests open() puts in new
 * products and builds a fresh section while the dashboard stays, so a pick stored under one
 * section is met by the next. Picks and clicks are checked by what they leave in that state.
 */
#include "dashboard/lifetime/PricesSection.h"

#include "LifetimeFixtures.h"
#include "dashboard/DashboardState.h"
#include "dashboard/lifetime/LifetimePage.h"
#include "dashboard/sheets/MarketsTable.h"
#include "dashboard/support/PageFixture.h"
#include "ui/widgets/HoverButton.h"

#include <QComboBox>
#include <QGridLayout>
#include <QLabel>
#include <QTest>
#include <gtest/gtest.h>

namespace qf {
namespace {

using test::kMoneyApp;

// The rows get the countries C0, C1 and so on with the same sales in each, so the total is rows
// times sales: product("Pro", 2, 7) counts as 14 sold.
Markets::Product product(const QString& name, int rows, qint64 sales = 1)
{
    Markets::Product value{name, {}};
    for (int i = 0; i < rows; ++i) {
        Markets::Row row;
        row.country = QStringLiteral("C%1").arg(i);
        row.sales = sales;
        row.price = 2.99;
        row.currency = QStringLiteral("USD");
        value.rows.append(row);
    }
    return value;
}

TEST(PricesModelTest, OneProductIsNamedSeveralArePickedAndFiveRowsShow)
{
    const icu::Locale us("en_US");
    struct Case
    {
        QList<Markets::Product> products;
        QString picked;
        std::optional<QString> subtitle;
        QStringList options;
        int rows;
        std::optional<QString> button;
    };
    // A lone product goes into the subtitle and leaves the options empty; several go into the
    // options and leave the subtitle unset. The button text appears from the sixth country on,
    // while the rows stop at five.
    const QList<Case> cases{
        {{product("Pro", 5)}, "Pro", "Pro", {}, 5, std::nullopt},
        {{product("Pro", 6)}, "Pro", "Pro", {}, 5, "All 6 countries\u2026"},
        {{product("Pro", 1200)}, "Pro", "Pro", {}, 5, "All 1200 countries\u2026"},
        {{product("Pro", 2, 7), product("Tip", 3, 2)},
         "Tip",
         std::nullopt,
         {"Pro (14 sold)", "Tip (6 sold)"},
         3,
         std::nullopt},
        {{}, "", std::nullopt, {}, 0, std::nullopt},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.options.join(QLatin1Char(',')).toStdString());
        const PricesModel model = pricesModel(c.products, c.picked, us);
        EXPECT_EQ(model.subtitle, c.subtitle);
        EXPECT_EQ(model.options, c.options);
        EXPECT_EQ(model.rows.size(), c.rows);
        EXPECT_EQ(model.allCountries, c.button);
    }
    // The option text adds up the sales of the product's rows, here 7 + 5 = 12; the rows need no
    // country or price for it.
    Markets::Product pro{QStringLiteral("Pro"), {}};
    for (const qint64 sales : {7, 5}) {
        Markets::Row row;
        row.sales = sales;
        pro.rows.append(row);
    }
    EXPECT_EQ(productOption(pro, us), QStringLiteral("Pro (12 sold)"));
}

class PricesSectionTest : public test::PageFixture
{
protected:
    PricesSection& open(const QList<Markets::Product>& products)
    {
        // The dashboard is made once per test, so a second open() keeps the state that the test
        // has set in between.
        if (!view)
            makeDashboard();
        markets.products = products;
        section = std::make_unique<PricesSection>(state(), kMoneyApp, markets, locale());
        return *section;
    }

    // Declared before the section, so it is destroyed after the section that was built from it.
    Markets markets;
    std::unique_ptr<PricesSection> section;
};

TEST_F(PricesSectionTest, ThePickIsStoredPerAppAndAStaleOneFallsBackToTheFirst)
{
    open({product("Pro", 2), product("Tip", 3)});
    ASSERT_NE(section->picker(), nullptr);
    EXPECT_EQ(section->picker()->currentIndex(), 0);
    EXPECT_EQ(section->picker()->accessibleName(), QStringLiteral("Purchase"));
    EXPECT_EQ(section->model().rows.size(), 2);

    state().setMarketProduct({{QStringLiteral("900"), QStringLiteral("Other app's")}});
    // Emitting the signal stands for a user's pick but does not move the combo box itself, so the
    // index of 1 expected below has to come from the section's own update.
    section->picker()->activated(1);
    QCoreApplication::processEvents();
    EXPECT_EQ(state().marketProduct().value(kMoneyApp), QStringLiteral("Tip"));
    // Storing a pick must add to the map of apps, not replace it.
    EXPECT_EQ(state().marketProduct().value(QStringLiteral("900")), QStringLiteral("Other app's"));
    EXPECT_EQ(section->model().rows.size(), 3);
    EXPECT_EQ(section->picker()->currentIndex(), 1);

    state().setMarketProduct({{kMoneyApp, QStringLiteral("Gone")}});
    open({product("Pro", 2), product("Tip", 3)});
    EXPECT_EQ(section->picker()->currentIndex(), 0);
    EXPECT_EQ(section->model().rows.size(), 2);
    // Falling back to the first product is a matter of display: the stored name stays as it was.
    EXPECT_EQ(state().marketProduct().value(kMoneyApp), QStringLiteral("Gone"));
}

TEST_F(PricesSectionTest, OneProductShowsItsNameAsTextAndTheButtonOpensTheSheet)
{
    open({product("<b>Pro</b>", 6)});
    EXPECT_EQ(section->picker(), nullptr);
    const auto* subtitle = section->findChild<QLabel*>(QStringLiteral("sectionCaptionSubtitle"));
    ASSERT_NE(subtitle, nullptr);
    EXPECT_EQ(subtitle->text(), QStringLiteral("\u00b7 <b>Pro</b>"));
    // The product name holds markup on purpose; plain text format makes the label show the tags as
    // typed.
    EXPECT_EQ(subtitle->textFormat(), Qt::PlainText);
    EXPECT_EQ(section->findChild<QLabel*>(QStringLiteral("sectionCaptionTitle"))->text(),
              QStringLiteral("PRICES BY COUNTRY"));
    EXPECT_EQ(section->findChild<MarketsTable*>()->grid()->rowCount(), 6); // titles and five rows

    auto* all = section->findChild<HoverButton*>(QStringLiteral("allCountries"));
    ASSERT_NE(all, nullptr);
    EXPECT_EQ(all->text(), QStringLiteral("All 6 countries\u2026"));
    all->click();
    EXPECT_EQ(state().marketsSheet(), kMoneyApp);

    // This replaces the section, so the label and button pointers taken above are dead from here
    // on.
    open({});
    EXPECT_EQ(section->picker(), nullptr);
    EXPECT_EQ(section->findChild<QLabel*>(QStringLiteral("sectionCaptionSubtitle")), nullptr);
    EXPECT_EQ(section->findChild<HoverButton*>(QStringLiteral("allCountries")), nullptr);
}

} // namespace
} // namespace qf
