/*
 * These tests check how sales rows are summed into one Lifetime per app: totals, a daily series,
 * downloads by country and the currencies that found no rate. The first group writes a fixture to
 * a store, reads it back and builds the lifetimes once; its tests share that result. The others
 * build a few rows by hand with sale() and convert them with the small table from usdTable(). The
 * last tests cover completeLifetime, which runs on lifetimes already built and adds subscriptions,
 * markets and analytics, and the helpers that group rows for it.
 */
#include "insight/Lifetime.h"

#include "SalesHistoryFixture.h"
#include "insight/RowGroups.h"
#include "store/ModelContainer.h"
#include "support/TempHome.h"

#include <cmath>
#include <gtest/gtest.h>
#include <limits>

namespace qf {
namespace {

using test::day;
using test::kAlpha;
using test::kBeta;

// The key must be a readable day, because the parsed result is dereferenced without a check.
QDateTime dateOf(const QString& key)
{
    return *dayFormatter().parse(key);
}

// Units are net of refunds, which are passed last: 5 units with 2 refunds stand for 7 before
// refunds.
std::shared_ptr<SalesRow> sale(const QString& app, const char* dayKey, const char* type, qint64 units,
                               double proceeds = 0, const char* currency = "USD", const char* country = "US",
                               qint64 refunds = 0)
{
    auto row =
        std::make_shared<SalesRow>(app, dayKey, QStringLiteral("1.0"), type, currency, units, proceeds);
    row->country = country;
    row->refundUnits = refunds;
    return row;
}

FX::RateTable usdTable()
{
    FX::RateTable table;
    table.base = QStringLiteral("USD");
    // The rate is euros per dollar, so amounts are divided by it: 3 EUR become 6 USD. It is the
    // table's single rate; later days fall back on it.
    table.rates[QStringLiteral("EUR")][QStringLiteral("2025-03-03")] = 0.5;
    return table;
}

class LifetimeFixtureTest : public ::testing::Test
{
protected:
    // Runs once for the group. The temporary home comes first because the store file lies in it,
    // and the rows are read through a second context, so they come from the store and not from the
    // objects just written.
    static void SetUpTestSuite()
    {
        s_home = new test::TempHome;
        auto container = ModelContainer::open(s_home->file(QStringLiteral("Quillfen.store")));
        test::writeFixture(*container->makeContext());
        s_inputs = new test::FixtureInputs(test::readFixture(*container->makeContext()));
        s_lifetime = new QHash<QString, Lifetime>(buildLifetime(s_inputs->sales, s_inputs->rates));
    }

    // Deletes in the reverse order of creation, so the home that holds the store file goes last.
    static void TearDownTestSuite()
    {
        delete s_lifetime;
        delete s_inputs;
        delete s_home;
    }

    static test::TempHome* s_home;
    static test::FixtureInputs* s_inputs;
    static QHash<QString, Lifetime>* s_lifetime;
};

test::TempHome* LifetimeFixtureTest::s_home = nullptr;
test::FixtureInputs* LifetimeFixtureTest::s_inputs = nullptr;
QHash<QString, Lifetime>* LifetimeFixtureTest::s_lifetime = nullptr;

TEST_F(LifetimeFixtureTest, TotalsOfEachApp)
{
    // The size check comes first because the lookups below use operator[], which would quietly add
    // an empty Lifetime to the shared hash if an app were missing.
    ASSERT_EQ(s_lifetime->size(), 2);

    // Alpha: 10 a day for 59 days, 20 for 61, 15 for 30, then 1; three repeat downloads a day;
    // 2 USD (1 USD from day 120) and 1 EUR (2 USD, weekends at Friday's rate) a day for 150 days.
    const Lifetime& alpha = (*s_lifetime)[kAlpha];
    EXPECT_EQ(alpha.firstDay, QStringLiteral("2025-01-01"));
    EXPECT_EQ(alpha.downloads, 590 + 1220 + 450 + 1);
    // The three repeat downloads a day count as installs but not as downloads: 2261 + 450.
    EXPECT_EQ(alpha.installs, 2261 + 3 * 150);
    // 2 USD for 120 days, 1 USD for the other 30, and 1 EUR worth 2 USD for all 150.
    EXPECT_DOUBLE_EQ(alpha.proceeds, 240 + 30 + 300);
    EXPECT_TRUE(alpha.unconverted.isEmpty());
    // Downloads split 60 to 40 between the US and Germany: of 590 in the first stretch 354 and
    // 236. The single last download is from the US, and both sums together give 2261.
    EXPECT_EQ(alpha.countries,
              (QHash<QString, qint64>{{"US", 354 + 732 + 270 + 1}, {"DE", 236 + 488 + 180}}));

    // Beta sells only in yen, which the dollar table cannot convert.
    const Lifetime& beta = (*s_lifetime)[kBeta];
    EXPECT_EQ(beta.firstDay, QStringLiteral("2025-02-01"));
    EXPECT_EQ(beta.downloads, 3 * 120);
    EXPECT_EQ(beta.installs, 3 * 120);
    EXPECT_EQ(beta.proceeds, 0.0);
    EXPECT_EQ(beta.unconverted, QSet<QString>{"JPY"});
    EXPECT_EQ(beta.countries, (QHash<QString, qint64>{{"JP", 360}}));
}

TEST_F(LifetimeFixtureTest, DailySeries)
{
    const Lifetime& alpha = (*s_lifetime)[kAlpha];
    // 150 days of regular sales and the one day with a single download.
    ASSERT_EQ(alpha.daily.size(), 151);
    EXPECT_EQ(alpha.daily.value(dateOf(day(0))), (DayTotals{10, 4}));
    // Days count from 0, so the 59 days of 10 downloads end at day 58 and this is the first day of
    // 20.
    EXPECT_EQ(alpha.daily.value(dateOf(day(59))), (DayTotals{20, 4}));
    // Saturday 3 May: the euro takes Friday's rate.
    EXPECT_EQ(alpha.daily.value(dateOf(QStringLiteral("2025-05-03"))), (DayTotals{15, 3}));
    // Yesterday's one download had no proceeds, and still makes a day.
    EXPECT_EQ(alpha.daily.value(dateOf(day(150))), (DayTotals{1, 0}));

    // Adding up the days must give the totals, so no row may reach one of them without the other.
    qint64 downloads = 0;
    double proceeds = 0;
    for (const DayTotals& totals : alpha.daily) {
        downloads += totals.downloads;
        proceeds += totals.proceeds;
    }
    EXPECT_EQ(downloads, alpha.downloads);
    EXPECT_DOUBLE_EQ(proceeds, alpha.proceeds);

    // Beta's yen never converts: its days hold downloads and name the yen.
    const Lifetime& beta = (*s_lifetime)[kBeta];
    ASSERT_EQ(beta.daily.size(), 120);
    EXPECT_EQ(beta.daily.firstKey(), dateOf(day(31)));
    EXPECT_EQ(beta.daily.first(), (DayTotals{3, 0, {"JPY"}}));
}

// Both results come from the same rows by separate functions, one keyed by text and one by date.
// The loop walks just the text side, so the size check is what catches extra days in the series.
TEST_F(LifetimeFixtureTest, FirstDownloadsByDayAgreeWithTheSeries)
{
    const QHash<QString, DayTable> byDay = firstDownloadsByDay(s_inputs->sales);
    ASSERT_EQ(byDay.size(), 2);
    for (const QString& app : {kAlpha, kBeta}) {
        SCOPED_TRACE(app.toStdString());
        const Lifetime& lifetime = (*s_lifetime)[app];
        EXPECT_EQ(byDay[app].size(), lifetime.daily.size());
        for (auto it = byDay[app].cbegin(); it != byDay[app].cend(); ++it)
            EXPECT_EQ(it.value(), lifetime.daily.value(dateOf(it.key())).downloads) << it.key().toStdString();
    }
}

TEST(LifetimeTest, ProductTypesCountAsDownloadsInstallsOrNeither)
{
    const struct
    {
        // The list sets similar codes apart: F1 is a download while F7 is nothing, and 3 and 3F
        // count as installs alone.
        const char* type;
        bool download;
        bool install;
    } cases[] = {
        {"1F", true, true},  {"1T", true, true},  {"F1", true, true},    {"3", false, true},
        {"3F", false, true}, {"7", false, false}, {"IA1", false, false}, {"F7", false, false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.type);
        // 5 units with 2 refunded count as 7 before refunds.
        const auto lifetime =
            buildLifetime({sale("1", "2025-03-03", c.type, 5, 1.5, "USD", "US", 2)}, usdTable()).value("1");
        EXPECT_EQ(lifetime.downloads, c.download ? 7 : 0);
        EXPECT_EQ(lifetime.installs, c.install ? 7 : 0);
        EXPECT_EQ(lifetime.countries.value("US"), c.download ? 7 : 0);
        // Proceeds count whatever the product.
        EXPECT_EQ(lifetime.proceeds, 1.5);
        // Types that count as neither still make a day of the series, because the row has
        // proceeds.
        EXPECT_EQ(lifetime.daily.value(dateOf("2025-03-03")), (DayTotals{c.download ? 7 : 0, 1.5}));
    }
}

TEST(LifetimeTest, ProceedsConversionAndUnconvertedCodes)
{
    const FX::RateTable table = usdTable();
    // Blanks and lower case: the code is cleaned before it is named.
    auto lifetime = buildLifetime({sale("1", "2025-03-03", "IA1", 1, 4.99, " gbp\n")}, table).value("1");
    // An amount without a rate is left out of the sum instead of being added in its own currency.
    EXPECT_EQ(lifetime.proceeds, 0.0);
    EXPECT_EQ(lifetime.unconverted, QSet<QString>{"GBP"});
    // A day whose only proceeds found no rate is no day of the series (a gap, not a zero), but
    // its codes are kept by day.
    EXPECT_TRUE(lifetime.daily.isEmpty());
    EXPECT_EQ(lifetime.unconvertedDays, (QMap<QDateTime, QStringList>{{dateOf("2025-03-03"), {"GBP"}}}));
    // A day in the series keeps the codes its proceeds leave out, sorted and once each.
    lifetime = buildLifetime({sale("1", "2025-03-03", "IA1", 1, 4.99, "JPY"), sale("1", "2025-03-03", "1F", 2, 3, "USD"),
                              sale("1", "2025-03-03", "IA1", 1, 2, "GBP"), sale("1", "2025-03-03", "IA1", 1, 1, "JPY"),
                              sale("1", "2025-03-04", "IA1", 1, 1, "JPY"), sale("1", "2025-03-05", "IA1", 1, 1, "EUR")},
                             table)
                   .value("1");
    // 3 March keeps 2 downloads and 3 USD and names what is missing. 4 March has nothing but yen
    // and drops out. On 5 March 1 EUR counts as 2 USD at the rate of 3 March.
    EXPECT_EQ(lifetime.daily, (DailySeries{{dateOf("2025-03-03"), DayTotals{2, 3, {"GBP", "JPY"}}},
                                           {dateOf("2025-03-05"), DayTotals{0, 2}}}));
    EXPECT_EQ(lifetime.unconvertedDays, (QMap<QDateTime, QStringList>{{dateOf("2025-03-03"), {"GBP", "JPY"}},
                                                                      {dateOf("2025-03-04"), {"JPY"}}}));

    // No proceeds: never converted, so an unknown currency goes unnamed.
    lifetime = buildLifetime({sale("1", "2025-03-03", "IA1", 1, 0, "GBP")}, table).value("1");
    EXPECT_TRUE(lifetime.unconverted.isEmpty());
    EXPECT_TRUE(lifetime.daily.isEmpty());

    lifetime = buildLifetime({sale("1", "2025-03-03", "IA1", 1, 4.99, "usd "),
                              sale("1", "2025-03-04", "IA1", 1, 3, "EUR")},
                             table)
                   .value("1");
    // "usd " is cleaned to the table's base and needs no rate; 3 EUR on 4 March use the rate of
    // the day before, 3 / 0.5 = 6.
    EXPECT_DOUBLE_EQ(lifetime.proceeds, 4.99 + 6);
    EXPECT_TRUE(lifetime.unconverted.isEmpty());

    // Net refunds reduce the sums.
    lifetime = buildLifetime({sale("1", "2025-03-03", "IA1", 0, -2, "USD", "US", 1)}, table).value("1");
    EXPECT_EQ(lifetime.proceeds, -2.0);
}

// A sale in a currency without a rate still sets the first sale day, although it adds nothing to
// the proceeds. A free download doesn't, and neither does a row with 0 units and a refund.
TEST(LifetimeTest, FirstSaleDayCountsUnitsWhateverTheCurrency)
{
    const FX::RateTable table = usdTable();
    const struct {
        const char* name;
        Rows<SalesRow> rows;
        const char* firstSale;
    } cases[] = {
        {"no rate", {sale("1", "2025-03-06", "IA1", 2, 9, "USD"), sale("1", "2025-03-04", "IA1", 1, 4.99, "GBP")},
         "2025-03-04"},
        {"free downloads and refunds are no sale",
         {sale("1", "2025-03-02", "1F", 5), sale("1", "2025-03-03", "IA1", 0, -2, "USD", "US", 1),
          sale("1", "2025-03-05", "IA1", 1, 3, "EUR")},
         "2025-03-05"},
        {"nothing sold", {sale("1", "2025-03-02", "1F", 5)}, ""},
    };
    for (const auto& c : cases)
        EXPECT_EQ(buildLifetime(c.rows, table).value("1").firstSaleDay, QString::fromLatin1(c.firstSale)) << c.name;
}

TEST(LifetimeTest, FirstDayNetUnitsAndBadKeys)
{
    const Rows<SalesRow> rows{
        sale("1", "2025-03-05", "1F", 2),
        sale("1", "2025-03-01", "7", 1),                      // earliest row of any type sets the first day
        sale("1", "2025-03-04", "1F", 1, 0, "USD", "US", -1), // 0 before refunds
        sale("1", "2025-03-03", "1F", 3, 0, "USD", ""),       // no country
        sale("1", "not a day", "1F", 50),
        sale("2", "2025-02-30", "1F", 50),
    };
    const QHash<QString, Lifetime> lifetime = buildLifetime(rows, usdTable());
    // App 2 has a single row, dated 30 February, so no Lifetime is made for it.
    ASSERT_EQ(lifetime.keys(), QList<QString>{"1"}); // rows without a readable day are skipped
    const Lifetime& app = lifetime["1"];
    EXPECT_EQ(app.firstDay, QStringLiteral("2025-03-01"));
    // 2 + 0 + 3: the 3 without a country count in the total but are missing from the countries
    // below.
    EXPECT_EQ(app.downloads, 5);
    EXPECT_EQ(app.countries, (QHash<QString, qint64>{{"US", 2}}));
    // 3, 4 and 5 March. The type 7 row of 1 March sets the first day but has neither downloads nor
    // proceeds, so it makes no day.
    EXPECT_EQ(app.daily.size(), 3);
    // One unit and −1 refunds cancel out, yet the day stays in the series with zeros, unlike in
    // firstDownloadsByDay below.
    EXPECT_EQ(app.daily.value(dateOf("2025-03-04")), (DayTotals{0, 0}));

    // Days without a unit before refunds leave no key.
    const QHash<QString, DayTable> byDay = firstDownloadsByDay(rows);
    // Day keys are kept as plain text here, so unreadable ones stay, while buildLifetime skips
    // their rows.
    EXPECT_EQ(byDay["1"], (DayTable{{"2025-03-05", 2}, {"2025-03-03", 3}, {"not a day", 50}}));
    EXPECT_EQ(byDay["2"], (DayTable{{"2025-02-30", 50}}));
}

// NaN is unequal to 0, so the row counts as having proceeds: a conversion is tried, finds no rate
// and names the currency.
TEST(LifetimeTest, NanProceedsAreNotZero)
{
    const double nan = std::numeric_limits<double>::quiet_NaN();
    const Lifetime lifetime =
        buildLifetime({sale("1", "2025-03-03", "IA1", 1, nan, "GBP")}, usdTable()).value("1");
    EXPECT_EQ(lifetime.unconverted, QSet<QString>{"GBP"});
}

TEST(LifetimeTest, CompletionFromSubscriptionsMarketsAndAnalytics)
{
    QHash<QString, Lifetime> lifetime =
        buildLifetime({sale("1", "2025-03-03", "1F", 1), sale("2", "2025-03-03", "1F", 1)}, usdTable());
    // App 3 has subscriptions but no sales rows, to show that completing adds nothing for an app
    // without a Lifetime.
    const QHash<QString, SubscriptionSeries> subscriptions{
        {"1", {{dateOf("2025-03-03"), SubscriptionTotals{40, 2}}}},
        {"3", {{dateOf("2025-03-03"), SubscriptionTotals{1, 1}}}}};
    Markets markets;
    markets.products.append({QStringLiteral("Pro"), {}});
    const Rows<DailyBreakdown> breakdowns{
        std::make_shared<DailyBreakdown>("1", "2025-03-04", "downloads.source", "App Store search", 5),
        std::make_shared<DailyBreakdown>("1", "2025-03-02", "downloads.source", "App Store search", 2),
        std::make_shared<DailyBreakdown>("1", "2025-03-01", "downloads.source", "", 9),
        std::make_shared<DailyBreakdown>("1", "2025-02-01", "downloads.territory", "US", 9),
        std::make_shared<DailyBreakdown>("1", "2025-03-03", "downloads.source", "Web referrer", 1),
    };
    // Changes the hash in place, so it has to come after buildLifetime has created the entries.
    completeLifetime(lifetime, subscriptions, {{"1", markets}}, breakdownsByApp(breakdowns));

    ASSERT_EQ(lifetime.size(), 2); // no lifetime is made for app 3
    EXPECT_EQ(lifetime["1"].subscriptions, subscriptions["1"]);
    EXPECT_EQ(lifetime["1"].markets, markets);
    // Search adds up over the days, 5 + 2. The row with an empty source and the territory row are
    // left out.
    EXPECT_EQ(lifetime["1"].sources, (QHash<QString, qint64>{{"App Store search", 7}, {"Web referrer", 1}}));
    // The earliest row that counts is from 2 March; the earlier ones, of 1 March and 1 February,
    // are the two left out of the sources.
    EXPECT_EQ(lifetime["1"].analyticsSince, QStringLiteral("2025-03-02"));

    EXPECT_TRUE(lifetime["2"].subscriptions.isEmpty());
    // Missing data stays an unset optional, which differs from a Markets without products.
    EXPECT_EQ(lifetime["2"].markets, std::nullopt);
    EXPECT_TRUE(lifetime["2"].sources.isEmpty());
    EXPECT_EQ(lifetime["2"].analyticsSince, std::nullopt);
}

TEST(LifetimeTest, GroupingKeepsInputOrder)
{
    const Rows<DailyBreakdown> rows{
        std::make_shared<DailyBreakdown>("2", "2025-03-02", "m", "b", 1),
        std::make_shared<DailyBreakdown>("1", "2025-03-01", "m", "a", 2),
        std::make_shared<DailyBreakdown>("2", "2025-03-01", "m", "c", 3),
        std::make_shared<DailyBreakdown>("2", "2025-03-02", "m", "d", 4),
    };
    const auto byApp = breakdownsByApp(rows);
    ASSERT_EQ(byApp.size(), 2);
    // The groups hold pointers to the same row objects, which is what this compares. Row 2 has an
    // earlier day than row 0 and still follows it, so nothing is sorted.
    EXPECT_EQ(byApp["2"], (Rows<DailyBreakdown>{rows[0], rows[2], rows[3]}));
    EXPECT_EQ(byApp["1"], (Rows<DailyBreakdown>{rows[1]}));

    const auto byMetricAndDay = breakdownsByMetricAndDay(rows);
    // Four rows of two apps give two groups: the app is not part of the key, so the rows of 1
    // March share one.
    ASSERT_EQ(byMetricAndDay.size(), 2);
    EXPECT_EQ(byMetricAndDay.value(qMakePair(QStringLiteral("m"), QStringLiteral("2025-03-02"))),
              (Rows<DailyBreakdown>{rows[0], rows[3]}));

    EXPECT_TRUE(breakdownsByApp({}).isEmpty());
    EXPECT_TRUE(ratingsByApp({}).isEmpty());

    ReleaseEvent a;
    a.id = "a";
    a.appleID = "1";
    // Copied so that both events belong to the same app and differ in their id alone.
    ReleaseEvent b = a;
    b.id = "b";
    const auto events = eventsByApp({a, b});
    ASSERT_EQ(events.value("1").size(), 2);
    EXPECT_EQ(events.value("1")[1].id, QStringLiteral("b"));
}

} // namespace
} // namespace qf
