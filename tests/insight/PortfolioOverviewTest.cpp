/*
 * Checks the figures PortfolioOverview computes from stored rows: the windows of each period,
 * proceeds converted to dollars, downloads, refunds, markets, sessions, subscriptions and the
 * headline. Most tests fill a Store, call its compute, and look up one app's row with rowOf. The
 * window ends on the latest day with sales, not on today, so the sales rows also decide which
 * ratings, sessions and subscription days are in range. A previous period exists only when sales
 * reach back far enough, which is why several tests add an early sale that seems unrelated. Tests
 * that replace the clock must restore it, as it is shared state.
 */
#include "insight/Formatters.h"
#include "insight/PortfolioOverview.h"
#include "platform/Clock.h"
#include "store/DayKey.h"

#include <gtest/gtest.h>

namespace qf {
namespace {

using Overview = PortfolioOverview;

// Filled by position in the tests, so the order of the fields matters: a new one belongs at the
// end, with a default, or the existing lists shift their meaning.
struct Sale {
    const char* app;
    const char* day;
    const char* type = "1F";
    const char* currency = "USD";
    qint64 units = 0;
    double proceeds = 0;
    const char* country = "US";
    qint64 refundUnits = 0;
    double refundProceeds = 0;
};

Rows<SalesRow> salesOf(std::initializer_list<Sale> sales)
{
    Rows<SalesRow> rows;
    for (const Sale& s : sales) {
        // The constructor takes the main sales figures; country and refunds are set on the row
        // afterwards. The version is the same for every row, as no test here depends on it.
        auto row = std::make_shared<SalesRow>(s.app, s.day, "1.0", s.type, s.currency, s.units, s.proceeds);
        row->country = s.country;
        row->refundUnits = s.refundUnits;
        row->refundProceeds = s.refundProceeds;
        rows.push_back(row);
    }
    return rows;
}

// EUR at exactly 2.0 per dollar on every day the tests use.
FX::RateTable eurTable()
{
    FX::RateTable table{QStringLiteral("USD"), {}};
    // Comparing the days as text works because year, month and day are zero-padded and stand in
    // that order. EUR is the only quote in the table, so CHF and TRY amounts stay unconverted.
    for (QString day = QStringLiteral("2024-12-01"); day <= QStringLiteral("2025-04-30"); day = shiftDay(day, 1))
        table.rates[QStringLiteral("EUR")].insert(day, 2.0);
    return table;
}

// Holds the inputs of one overview. Tests set only the lists they need, and the rest stay empty.
struct Store {
    Rows<TrackedApp> apps;
    Rows<SalesRow> sales;
    Rows<RatingSnapshot> ratings;
    Rows<SubscriptionDay> subscriptionDays;
    Rows<SubscriptionEvent> events;
    Rows<DailyBreakdown> sessions;

    // The default today lies two days after the latest sale of most tests, which shows that the
    // window follows the sales.
    Overview compute(Period period, const QString& today = QStringLiteral("2025-04-02")) const
    {
        return Overview::compute(period, apps, sales, ratings, subscriptionDays, events, sessions, eurTable(), today);
    }
};

// Paying subscribers are active plus paidOffers. The fixed 5, 3 and 1 fill other counts, which
// must not show up in that sum.
std::shared_ptr<SubscriptionDay> subscriptionDay(const char* day, qint64 active, qint64 paidOffers,
                                                 double monthly = 0, const char* currency = "USD")
{
    return std::make_shared<SubscriptionDay>("1", day, "s", "Monthly", "US", currency, active, 5, paidOffers, 3, 1,
                                             monthly);
}

std::shared_ptr<SubscriptionEvent> event(const char* day, const char* text, qint64 quantity)
{
    return std::make_shared<SubscriptionEvent>("1", day, "s", "Monthly", text, "", "", "", "US", quantity);
}

// Returns a pointer into overview.apps, so the overview must be a named object that outlives it.
// An app without a row gives nullptr, hence the ASSERT_NE before most uses.
const Overview::AppRow* rowOf(const Overview& overview, const QString& id)
{
    for (const auto& row : overview.apps) {
        if (row.id == id)
            return &row;
    }
    return nullptr;
}

TEST(PortfolioOverviewTest, WindowsOfEachPeriod)
{
    Store store;
    // The first sale sets how far back the history reaches, the second where every window ends.
    store.sales = salesOf({{"1", "2025-01-01", "1F", "USD", 5, 10}, {"1", "2025-03-31", "1F", "USD", 7, 20}});

    const Overview months = store.compute(Period::months);
    // Thirty days ending on 2025-03-31. The thirty before them start on 2025-01-31, after the
    // first sale, so a previous period exists. Both sides use rangeLabel, so the check holds in
    // whatever year the tests run.
    EXPECT_EQ(months.periodLabel, Overview::rangeLabel("2025-03-02", "2025-03-31"));
    ASSERT_TRUE(months.previous);
    EXPECT_EQ(months.previous->label, Overview::rangeLabel("2025-01-31", "2025-03-01"));
    EXPECT_EQ(months.previous->proceeds, 0);
    ASSERT_EQ(months.apps.size(), 1);
    // Zero rather than empty: the previous period is covered by the history, and the app just sold
    // nothing in it.
    EXPECT_EQ(months.apps[0].previousProceeds, 0.0);
    EXPECT_EQ(months.apps[0].previousDownloads, 0);

    const Overview years = store.compute(Period::years);
    // The window is cut to start at the first sale. Nothing lies before it, so the previous values
    // are empty instead of 0.
    EXPECT_EQ(years.periodLabel, Overview::rangeLabel("2025-01-01", "2025-03-31"));
    EXPECT_FALSE(years.previous);
    ASSERT_EQ(years.apps.size(), 1);
    // 5 + 7, as both sales fall inside the window.
    EXPECT_EQ(years.apps[0].downloads, 12);
    EXPECT_FALSE(years.apps[0].previousProceeds);
    EXPECT_FALSE(years.apps[0].previousDownloads);

    const Overview days = store.compute(Period::days);
    EXPECT_EQ(days.periodLabel, screenDate("2025-03-31"));
    // A period of one day is labelled with that day alone, not as a range from the day to itself.
    EXPECT_FALSE(days.periodLabel.contains(u'–'));
    ASSERT_TRUE(days.previous);
    EXPECT_EQ(days.previous->label, screenDate("2025-03-30"));

    // Days of another year than the current one say which.
    setClockForTesting([] { return QDateTime::fromString("2025-04-02T19:00:00Z", Qt::ISODate); });
    const QString sameYear = Overview::rangeLabel("2025-03-02", "2025-03-31");
    setClockForTesting([] { return QDateTime::fromString("2026-01-02T19:00:00Z", Qt::ISODate); });
    const QString nextYear = Overview::rangeLabel("2025-03-02", "2025-03-31");
    // Both labels are already taken, so the real clock can return before the checks.
    setClockForTesting({});
    EXPECT_EQ(sameYear, QStringLiteral("Mar 2 – Mar 31"));
    EXPECT_EQ(nextYear, QStringLiteral("Mar 2, 2025 – Mar 31, 2025"));
}

TEST(PortfolioOverviewTest, NoChangeAgainstPreviousProceedsThatLeaveSalesOut)
{
    Store store;
    // App 2's sale on 2025-01-01 earns nothing; it only carries the history back past 2025-01-31,
    // so that months has a previous period.
    store.sales = salesOf({
        {"1", "2025-02-15", "IA1", "USD", 1, 10},
        {"1", "2025-02-15", "IA1", "TRY", 1, 50},
        {"1", "2025-03-31", "IA1", "USD", 1, 20},
        {"2", "2025-01-01", "1F", "USD", 1, 0},
        {"2", "2025-02-15", "IA1", "USD", 1, 10},
        {"2", "2025-03-31", "IA1", "USD", 1, 20},
    });
    const Overview months = store.compute(Period::months);
    ASSERT_NE(rowOf(months, "1"), nullptr);
    EXPECT_TRUE(rowOf(months, "1")->unconverted.isEmpty());
    // App 1 earned 10 dollars plus lira that have no rate. Comparing its 20 now with just the 10
    // would overstate the growth, so the previous value is empty. Its own unconverted list covers
    // the current window only, and is therefore empty too.
    EXPECT_FALSE(rowOf(months, "1")->previousProceeds);
    ASSERT_NE(rowOf(months, "2"), nullptr);
    EXPECT_EQ(rowOf(months, "2")->previousProceeds, 10.0);
    ASSERT_TRUE(months.previous);
    // The total still adds up what did convert, 10 from each app, and names TRY as left out.
    EXPECT_EQ(months.previous->proceeds, 20.0);
    EXPECT_EQ(months.previous->unconverted, QStringList{"TRY"}) << "the previous period left TRY out";
    ASSERT_TRUE(store.compute(Period::days).previous);
    // The day before the last one has no sales at all, so nothing could be left out of it.
    EXPECT_TRUE(store.compute(Period::days).previous->unconverted.isEmpty());
}

// The previous period names the apps it converted nothing of, with their downloads, so that a
// figure over the converted apps can be set against the same apps then.
TEST(PortfolioOverviewTest, ThePreviousPeriodNamesTheAppsItConvertedNothingOf)
{
    Store store;
    store.sales = salesOf({
        {"1", "2025-02-15", "1F", "USD", 40, 0},
        {"1", "2025-02-15", "IA1", "USD", 1, 10},
        {"1", "2025-02-15", "IA1", "TRY", 1, 50},
        {"2", "2025-02-15", "1F", "USD", 900, 0},
        {"2", "2025-02-15", "IA1", "TRY", 1, 50},
        {"3", "2025-01-01", "1F", "USD", 1, 0},
        {"3", "2025-02-15", "1F", "USD", 7, 0},
        {"1", "2025-03-31", "IA1", "USD", 1, 20},
    });
    const Overview months = store.compute(Period::months);
    ASSERT_TRUE(months.previous);
    EXPECT_EQ(months.previous->noneConverted, QStringList{"2"}) << "app 1 converted part, app 3 sold nothing";
    EXPECT_EQ(months.previous->noneConvertedDownloads, 900);
    // 40 + 900 + 7: the downloads of every app count, whether or not its proceeds converted.
    // Taking off the 900 of app 2 leaves 47 to set against the converted proceeds.
    EXPECT_EQ(months.previous->downloads, 947);
    EXPECT_EQ(months.previous->proceeds, 10.0);
}

TEST(PortfolioOverviewTest, DownloadsRefundsAndCurrencies)
{
    Store store;
    // App 1 tells the product types apart: 1F, 1T and F1 count as downloads with one unit each.
    // The rows of 100 units have types that must not count, so a wrong one would be obvious in the
    // sum.
    store.sales = salesOf({
        {"1", "2025-03-31", "1F", "USD", 1, 0},
        {"1", "2025-03-31", "1T", "USD", 1, 0},
        {"1", "2025-03-31", "F1", "USD", 1, 0},
        {"1", "2025-03-31", "3", "USD", 100, 0},
        {"1", "2025-03-31", "7", "USD", 100, 0},
        {"1", "2025-03-31", "IA1", "USD", 100, 0},
        {"2", "2025-03-31", "1F", "USD", 10, 0, "US", 2, -6},
        {"2", "2025-03-31", "1F", "EUR", 0, 20},
        {"3", "2025-03-31", "IA1", "chf ", 1, 9},
        {"3", "2025-03-31", "IA1", "CHF", 0, 0, "US", 1, -4},
        {"3", "2025-03-31", "IA1", "USD", 1, 2},
        {"4", "2025-03-31", "IA1", "TRY", 1, 50},
    });
    // Gives the subscriptions a monthly amount in a currency without a rate, to check that they
    // report it on their own.
    store.subscriptionDays = {subscriptionDay("2025-03-31", 1, 0, 5, "CHF")};

    const Overview overview = store.compute(Period::days);
    ASSERT_NE(rowOf(overview, "1"), nullptr);
    EXPECT_EQ(rowOf(overview, "1")->downloads, 3);
    const auto* refunded = rowOf(overview, "2");
    ASSERT_NE(refunded, nullptr);
    // 10 units plus the 2 refunded ones: a refund does not undo a download. The refunded amount is
    // stored as -6 and reported as a positive 6.
    EXPECT_EQ(refunded->downloads, 12);
    EXPECT_EQ(refunded->refunds, 6);
    EXPECT_EQ(refunded->proceeds, 10); // 20 EUR at 2.0
    const auto* swiss = rowOf(overview, "3");
    ASSERT_NE(swiss, nullptr);
    EXPECT_EQ(swiss->proceeds, 2);
    EXPECT_EQ(swiss->refunds, 0);
    // The code is trimmed and put in upper case first, so "chf " and "CHF" give one entry.
    EXPECT_EQ(swiss->unconverted, QStringList{"CHF"});
    EXPECT_FALSE(swiss->marketsByProceeds) << "shares of part of the proceeds";
    EXPECT_TRUE(refunded->unconverted.isEmpty());
    EXPECT_TRUE(refunded->refundsUnconverted.isEmpty());
    EXPECT_EQ(swiss->refundsUnconverted, QStringList{"CHF"}) << "its refund in francs is left out of its refunds";
    const auto* unrated = rowOf(overview, "4");
    ASSERT_NE(unrated, nullptr) << "sales without a rate are still sales";
    EXPECT_EQ(unrated->proceeds, 0);
    EXPECT_EQ(unrated->unconverted, QStringList{"TRY"});
    EXPECT_TRUE(unrated->noneConverted());
    EXPECT_FALSE(swiss->noneConverted()) << "2 of its proceeds converted";
    EXPECT_FALSE(rowOf(overview, "1")->noneConverted()) << "nothing left out";
    QStringList order;
    for (const auto& row : overview.apps)
        order.append(row.id);
    // Converted proceeds are 10, 2, 0 and 0. Apps 1 and 4 tie at zero, and app 1 comes first.
    EXPECT_EQ(order, (QStringList{"2", "3", "1", "4"})) << "rows rank by their converted proceeds";
    EXPECT_EQ(overview.unconverted, (QStringList{"CHF", "TRY"}));
    ASSERT_TRUE(overview.subscriptions);
    EXPECT_EQ(overview.subscriptions->monthly, 0);
    EXPECT_EQ(overview.subscriptions->unconverted, QStringList{"CHF"}) << "the monthly proceeds name what they leave out";
    EXPECT_EQ(overview.base, "USD");
}

TEST(PortfolioOverviewTest, RowsMarketsAndOrder)
{
    Store store;
    // Only app 10 is tracked, so app 9 has to show its id as its name.
    store.apps = {std::make_shared<TrackedApp>("10", "com.example.ten", "Ten")};
    store.sales = salesOf({
        // Only a refund in the window: no row, but its earlier sale counts in the previous totals.
        {"5", "2025-03-30", "IA1", "USD", 1, 8},
        {"5", "2025-03-31", "IA1", "USD", 0, 0, "US", 1, -6},
        // Downloads without proceeds: markets by downloads.
        {"6", "2025-03-31", "1F", "USD", 30, 0, "US"},
        {"6", "2025-03-31", "1F", "USD", 10, 0, "DE"},
        // Equal proceeds: ascending ids as text.
        {"9", "2025-03-31", "IA1", "USD", 1, 4},
        {"10", "2025-03-31", "IA1", "USD", 1, 4},
    });
    store.ratings = {std::make_shared<RatingSnapshot>("9", "2025-01-01", 3.0, 10),
                     std::make_shared<RatingSnapshot>("9", "2025-03-01", 4.5, 20)};

    const Overview overview = store.compute(Period::days);
    // A refund alone does not earn a row, but the app's sale of 8 the day before still belongs to
    // the previous total.
    EXPECT_EQ(rowOf(overview, "5"), nullptr);
    ASSERT_TRUE(overview.previous);
    EXPECT_EQ(overview.previous->proceeds, 8);
    ASSERT_EQ(overview.apps.size(), 3);
    // "10" sorts before "9" because ids compare as text, not as numbers.
    EXPECT_EQ(overview.apps[0].id, "10");
    EXPECT_EQ(overview.apps[0].name, "Ten");
    EXPECT_EQ(overview.apps[1].id, "9");
    EXPECT_EQ(overview.apps[1].name, "9");
    // The latest snapshot up to the end of the window counts, even though both were taken before
    // that window began.
    EXPECT_EQ(overview.apps[1].rating, 4.5);
    EXPECT_EQ(overview.apps[1].ratingCount, 20);
    EXPECT_FALSE(overview.apps[0].rating);
    // An app without a rating sorts below every rated one.
    EXPECT_EQ(overview.apps[0].ratingSortValue(), -1);
    const auto* downloads = rowOf(overview, "6");
    ASSERT_NE(downloads, nullptr);
    EXPECT_FALSE(downloads->marketsByProceeds);
    ASSERT_EQ(downloads->markets.size(), 2);
    EXPECT_EQ(downloads->markets[0].country, "US");
    // 30 of 40 downloads. With no proceeds to share out, the markets are ranked by downloads.
    EXPECT_EQ(downloads->markets[0].share, 0.75);
    EXPECT_EQ(downloads->revenuePerDownload(), 0);
    EXPECT_TRUE(overview.apps[0].marketsByProceeds);
}

TEST(PortfolioOverviewTest, TopMarkets)
{
    // IT is negative and stays out of the total, which is 50 + 30 + 16 + 4 = 100; counting it
    // would raise the US share to 50 of 90. JP, at 4%, is too small to be listed.
    const auto markets = Overview::topMarkets({{"US", 50}, {"DE", 30}, {"FR", 16}, {"JP", 4}, {"IT", -10}});
    ASSERT_EQ(markets.size(), 3);
    EXPECT_EQ(markets[0].country, "US");
    EXPECT_EQ(markets[0].share, 0.5);
    EXPECT_EQ(markets[1].share, 0.3);
    EXPECT_EQ(markets[2].share, 0.16);

    QHash<QString, double> seven;
    for (const char* code : {"US", "GB", "DE", "FR", "AT", "JP", "CA"})
        seven.insert(code, 1);
    const auto firstFive = Overview::topMarkets(seven);
    QStringList codes;
    for (const auto& market : firstFive)
        codes << market.country;
    // All seven have the same share, so they are ordered by country code and cut after five, which
    // drops JP and US. Without that tie-break the result would depend on the order of the hash.
    EXPECT_EQ(codes, QStringList({"AT", "CA", "DE", "FR", "GB"}));
    // With no positive value there is no total to take shares of.
    EXPECT_TRUE(Overview::topMarkets({{"US", 0}, {"DE", -1}}).isEmpty());
}

TEST(PortfolioOverviewTest, SessionsPerDayDividesByEveryDayOfAnyApp)
{
    Rows<DailyBreakdown> rows;
    for (int day = 1; day <= 10; ++day) {
        const QString key = QStringLiteral("2025-03-%1").arg(day, 2, 10, QLatin1Char('0'));
        rows.push_back(std::make_shared<DailyBreakdown>("1", key, "sessions.version", "1.0", 50));
        // App 2 has sessions on only the first five days, while app 1 has them on all ten. The
        // territory rows carry a large count that would stand out if they were taken for sessions.
        if (day <= 5)
            rows.push_back(std::make_shared<DailyBreakdown>("2", key, "sessions.version", "1.0", 20));
        rows.push_back(std::make_shared<DailyBreakdown>("2", key, "downloads.territory", "US", 999));
    }
    const auto perDay = Overview::sessionsPerDay("2025-03-01", "2025-03-10", rows);
    EXPECT_EQ(perDay.value("1"), 50);
    // 5 × 20 sessions over the ten days on which some app had sessions, not over the five of app
    // 2.
    EXPECT_EQ(perDay.value("2"), 10);
    EXPECT_TRUE(Overview::sessionsPerDay("2025-04-01", "2025-04-10", rows).isEmpty());

    Store store;
    store.sales = salesOf({{"2", "2025-03-01", "IA1", "USD", 1, 1}, {"2", "2025-03-10", "IA1", "USD", 1, 1}});
    store.sessions = rows;
    const Overview week = store.compute(Period::weeks); // 2025-03-04 to 2025-03-10
    ASSERT_EQ(week.apps.size(), 1);
    // Of the window's seven days, app 2 has sessions on the 4th and 5th: 2 × 20 over 7.
    EXPECT_EQ(week.apps[0].sessionsPerDay, 40.0 / 7);
    EXPECT_FALSE(week.previous);
    // Computed for the days before as well, with or without a previous period.
    EXPECT_EQ(week.apps[0].previousSessionsPerDay, 20.0);
}

TEST(PortfolioOverviewTest, Subscriptions)
{
    Store store;
    // The last sale puts the end at 2025-03-31, and the first one leaves room for a previous
    // window from 2025-01-31 to 2025-03-01.
    store.sales = salesOf({{"1", "2025-01-01", "1F", "USD", 1, 0}, {"1", "2025-03-31", "1F", "USD", 1, 0}});

    // Nothing on or before the end.
    store.subscriptionDays = {subscriptionDay("2025-04-01", 1, 0)};
    EXPECT_FALSE(store.compute(Period::months).subscriptions);

    store.subscriptionDays = {subscriptionDay("2025-01-15", 4, 0, 8, "EUR"), subscriptionDay("2025-03-20", 10, 2, 10),
                              subscriptionDay("2025-03-20", 0, 0, 6, "EUR")};
    store.events = {event("2025-03-05", "Subscribe", 3),
                    event("2025-03-06", "Paid Subscription from Introductory Offer", 4),
                    event("2025-03-07", "Cancel", 2), event("2025-03-08", "Refund", 9),
                    event("2025-02-01", "Subscribe", 100)};
    const Overview months = store.compute(Period::months);
    ASSERT_TRUE(months.subscriptions);
    // The latest day with a snapshot up to the end counts, and all its rows are added together: 10
    // + 2 paying, and 10 dollars plus 6 EUR at 2.0 make 13 a month.
    EXPECT_EQ(months.subscriptions->day, "2025-03-20");
    EXPECT_EQ(months.subscriptions->paying, 12);
    EXPECT_EQ(months.subscriptions->monthly, 13);
    // 3 subscribed and 4 moved from an introductory offer to paying. The refund is neither new nor
    // cancelled, and the event in February lies before the window.
    EXPECT_EQ(months.subscriptions->new_, 7);
    EXPECT_EQ(months.subscriptions->cancelled, 2);
    // The only earlier snapshot lies before the previous window.
    EXPECT_FALSE(months.subscriptions->previous);

    // This snapshot falls inside the previous window, so now there is one to compare with: 3 + 1
    // paying, and 2 EUR at 2.0 make 1.
    store.subscriptionDays.push_back(subscriptionDay("2025-02-10", 3, 1, 2, "EUR"));
    const Overview withPrevious = store.compute(Period::months);
    ASSERT_TRUE(withPrevious.subscriptions && withPrevious.subscriptions->previous);
    EXPECT_EQ(withPrevious.subscriptions->previous->day, "2025-02-10");
    EXPECT_EQ(withPrevious.subscriptions->previous->paying, 4);
    EXPECT_EQ(withPrevious.subscriptions->previous->monthly, 1);
}

TEST(PortfolioOverviewTest, EmptyStoreIsOneDayOnToday)
{
    // 12:00 in the Pacific zone on 2025-04-02.
    setClockForTesting([] { return QDateTime::fromString("2025-04-02T19:00:00Z", Qt::ISODate); });
    // No day is passed, so today comes from the test clock. The clock can be restored right after,
    // since the label is already text.
    const Overview overview = Store{}.compute(Period::months, QString());
    setClockForTesting({});
    EXPECT_EQ(overview.periodLabel, QStringLiteral("Apr 2"));
    EXPECT_TRUE(overview.apps.isEmpty());
    EXPECT_FALSE(overview.previous);
    EXPECT_FALSE(overview.subscriptions);
    EXPECT_TRUE(overview.unconverted.isEmpty());
}

TEST(PortfolioOverviewTest, ComputeAllMatchesEachPeriod)
{
    Store store;
    // Sales in two currencies, spread over several windows, with one refund, so that the periods
    // differ and a mixed-up window would show.
    store.sales = salesOf({{"1", "2024-12-20", "1F", "EUR", 3, 4},
                           {"2", "2025-02-11", "IA1", "USD", 1, 6, "DE"},
                           {"1", "2025-03-29", "1F", "USD", 2, 1, "FR"},
                           {"2", "2025-03-31", "1F", "EUR", 5, 2, "US", 1, -2}});
    const auto all = Overview::computeAll(store.apps, store.sales, store.ratings, store.subscriptionDays,
                                          store.events, store.sessions, eurTable(), "2025-04-02");
    ASSERT_EQ(all.size(), 4);
    for (Period period : allPeriods()) {
        const Overview one = store.compute(period);
        const Overview& shared = all.value(period);
        EXPECT_EQ(shared.periodLabel, one.periodLabel);
        // Must stop the test when the sizes differ, because the loop below indexes both lists.
        ASSERT_EQ(shared.apps.size(), one.apps.size());
        for (qsizetype i = 0; i < one.apps.size(); ++i) {
            EXPECT_EQ(shared.apps[i].id, one.apps[i].id);
            EXPECT_EQ(shared.apps[i].proceeds, one.apps[i].proceeds);
            EXPECT_EQ(shared.apps[i].downloads, one.apps[i].downloads);
            EXPECT_EQ(shared.apps[i].refunds, one.apps[i].refunds);
        }
    }
}

TEST(PortfolioOverviewTest, Headline)
{
    struct App {
        const char* name;
        double proceeds;
        qint64 downloads;
        const char* unconverted = nullptr;
    };
    // A comparison is worked out per download: 900/300 = 3 against 100/1000 = 0.1 gives 30×. In
    // each such case the second app has more downloads and positive proceeds; otherwise the
    // sentence gives the top app's share. Shares count positive proceeds only: 95 against -5 is
    // 100%, and 250 of 360 is 69%. A comparison names what its two apps leave out, so TRY of a
    // third app is not mentioned, while a share rests on all apps and names any of them.
    const struct {
        std::vector<App> rows;
        const char* sentence;
    } cases[] = {
        {{}, "Not enough sales data for an overview yet."},
        {{{"A", 900, 300}, {"B", 100, 1000}}, "A earns 30× more per download than B."},
        {{{"A", 100, 20}}, "A brings 100% of your revenue."},
        {{{"A", 100, 50}, {"B", 100, 50}}, "A brings 50% of your revenue."},
        {{{"A", 95, 20}, {"B", -5, 40}}, "A brings 100% of your revenue."},
        {{{"A", 0, 500}, {"B", -3, 10}}, "Not enough sales data for an overview yet."},
        {{{"A", 250, 100}, {"B", 100, 100}, {"C", 10, 10}}, "A brings 69% of your revenue."},
        {{{"A", 250, 100}, {"B", 100, 100}, {"C", 10, 200}}, "A earns 50× more per download than C."},
        // 2.5 a download against 1.0: halves round away from zero.
        {{{"A", 250, 100}, {"B", 200, 200}}, "A earns 3× more per download than B."},
        // Converted proceeds that leave unconverted sales out still make a sentence, which names
        // what the figures it rests on leave out.
        {{{"A", 100, 50}, {"B", 0, 800, "EUR"}}, "A brings 100% of your revenue (leaves out EUR)."},
        {{{"A", 900, 300}, {"B", 100, 1000, "EUR"}}, "A earns 30× more per download than B (leaves out EUR)."},
        {{{"A", 900, 300, "EUR"}, {"B", 100, 1000}}, "A earns 30× more per download than B (leaves out EUR)."},
        {{{"A", 900, 300}, {"B", 100, 1000}, {"C", 5, 10, "TRY"}}, "A earns 30× more per download than B."},
        {{{"A", 300, 10, "EUR"}, {"B", 100, 20}}, "A brings 75% of your revenue (leaves out EUR)."},
        {{{"A", 0, 40, "EUR"}}, "Not enough sales data for an overview yet."},
    };
    for (const auto& c : cases) {
        QList<Overview::AppRow> rows;
        for (const App& app : c.rows) {
            Overview::AppRow row;
            row.id = row.name = app.name;
            row.proceeds = app.proceeds;
            row.downloads = app.downloads;
            // Left alone when null, so that the row counts as fully converted.
            if (app.unconverted)
                row.unconverted = QStringList{app.unconverted};
            rows.append(row);
        }
        EXPECT_EQ(Overview::headline(rows), QString::fromUtf8(c.sentence)) << c.sentence;
    }
}

} // namespace
} // namespace qf
