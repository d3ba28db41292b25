/*
 * Checks how daily breakdown rows become figures per referrer, source, version, download day and
 * device. All tests but the last build rows of mixed metrics in memory and pass them straight to a
 * function, which picks out its own metrics. Days are ISO strings, whose text order is date order,
 * so an empty start and an end of 9999 leave a range open. Where nothing can be counted, the
 * result is an empty optional and not zeros.
 */
#include "insight/AnalyticsBreakdowns.h"

#include <gtest/gtest.h>

#include <QDate>

namespace qf {
namespace {

std::shared_ptr<DailyBreakdown> row(const char* day, const char* metric, const char* key, qint64 count)
{
    return std::make_shared<DailyBreakdown>("1", day, metric, key, count);
}

TEST(ReferrersTest, periodsTileMonthOverWeekOverDay)
{
    // The coarsest period wins, so a download reported by month, week and day counts once. January
    // gives 100 and its 5 and 40 are dropped; the week of 10 February gives 3 and the 9 of the
    // 12th is dropped.
    const Rows<DailyBreakdown> rows{
        row("2025-01-01", "downloads.referrer.month", "Web referrer|example.com", 100),
        row("2025-01-15", "downloads.referrer", "Web referrer|example.com", 5), // inside the month
        row("2025-01-29", "downloads.referrer.week", "Web referrer|example.com", 40), // starts inside the month
        row("2025-02-10", "downloads.referrer.week", "App referrer|com.apple.news", 3),
        row("2025-02-12", "downloads.referrer", "App referrer|com.apple.news", 9), // inside the week
        row("2025-03-03", "downloads.referrer", "App referrer|com.foo", 7),
        row("2025-03-03", "downloads.referrer", "App referrer|com.zero", 0),
        row("2025-03-04", "downloads.referrer", "", 4),
        row("2025-03-05", "downloads.referrer", "plain", 3),
        row("2025-03-05", "downloads.device", "iPhone", 50),
    };
    const auto referrers = buildReferrers(rows, {{"com.foo", "Foo"}}, "", "9999");
    ASSERT_TRUE(referrers);
    EXPECT_EQ(referrers->since, "2025-01-01");
    // Highest count first. com.foo is named by the given table; com.apple.news is not in it and
    // falls back to its last part. The zero count and the empty key leave no entry.
    const QList<Referrers::Entry> expected{
        {"example.com", true, 100}, {"Foo", false, 7}, {"news", false, 3}, {"plain", false, 3}};
    EXPECT_EQ(referrers->list, expected);

    // A month that ends after `to` is not taken; its days then count.
    const auto partial = buildReferrers(rows, {}, "2025-01-10", "2025-01-20");
    ASSERT_TRUE(partial);
    EXPECT_EQ(partial->since, "2025-01-15");
    EXPECT_EQ(partial->list, (QList<Referrers::Entry>{{"example.com", true, 5}}));

    // Periods taken but nothing countable in them.
    EXPECT_FALSE(buildReferrers(rows, {}, "2025-03-04", "2025-03-04"));
}

TEST(ChannelsTest, convertsEveryAmountOrNothing)
{
    // One euro is 2 dollars here and the rows hold US cents: 1000 cents are 10 dollars, so 5.0
    // euros. The rate of 1 January also serves the 3rd to the 5th.
    FX::RateTable eur;
    eur.base = "EUR";
    eur.rates["USD"]["2025-01-01"] = 2.0;
    const Rows<DailyBreakdown> rows{row("2025-01-05", "proceeds.source", "Search", 1000),
                                    row("2025-01-03", "proceeds.source", "Browse", 600),
                                    row("2025-01-04", "proceeds.source", "Refunded", -100),
                                    row("2025-01-20", "proceeds.source", "Search", 500)};

    const auto inRange = proceedsBySource(rows, eur, "", "2025-01-10");
    ASSERT_TRUE(inRange);
    EXPECT_EQ(inRange->since, "2025-01-03");
    ASSERT_EQ(inRange->list.size(), 2);
    EXPECT_EQ(inRange->list[0].source, "Search");
    EXPECT_DOUBLE_EQ(inRange->list[0].proceeds, 5.0);
    EXPECT_EQ(inRange->list[1].source, "Browse");

    EXPECT_FALSE(proceedsBySource(rows, eur, "", "9999")); // 2025-01-20 has no rate within ten days

    // Dollars need no rate when the base is the dollar, so Search adds up to 1000 + 500 cents,
    // 15.0.
    FX::RateTable usd;
    usd.base = "USD";
    const auto all = proceedsBySource(rows, usd, "", "9999");
    ASSERT_TRUE(all);
    EXPECT_DOUBLE_EQ(all->list[0].proceeds, 15.0);
    EXPECT_FALSE(proceedsBySource({row("2025-01-04", "proceeds.source", "X", -5)}, usd, "", "9999"));
}

TEST(UsageTest, sumsVersionRowsAndCountsEveryDay)
{
    // The last field of the expected usage counts days: 2 to 5 January make 4, although the 5th
    // has only a device row. That row alone gives no usage in the second check.
    const Rows<DailyBreakdown> rows{row("2025-01-02", "sessions.version", "2.0", 10),
                                    row("2025-01-02", "sessionSeconds.version", "2.0", 600),
                                    row("2025-01-03", "installs.version", "2.0", 4),
                                    row("2025-01-03", "deletions.version", "2.0", 1),
                                    row("2025-01-04", "crashes.version", "2.0", 2),
                                    row("2025-01-05", "downloads.device", "iPad", 9),
                                    row("2025-01-09", "sessions.version", "2.0", 99)};
    EXPECT_EQ(usageByVersion(rows, "2025-01-01", "2025-01-05"), (Brain::Usage{10, 600, 4, 1, 2, 4}));
    EXPECT_FALSE(usageByVersion(rows, "2025-01-05", "2025-01-08"));
}

TEST(FirstWeekDeletionsTest, countsOnlyObservedWeeks)
{
    // The key holds a second date: the 7th is six days after the row's day and still in the first
    // week, the 8th is not.
    const Rows<DailyBreakdown> rows{row("2025-01-01", "installs.version", "2.0", 10),
                                    row("2025-01-01", "deletions.downloadDay", "2025-01-07", 2),
                                    row("2025-01-01", "deletions.downloadDay", "2025-01-08", 3),
                                    row("2025-01-20", "installs.version", "2.0", 90)};
    // The last argument is the last day observed. On the 25th, the week that began with the 90
    // installs of the 20th is unfinished, so the rate is 2 / 10; on the 26th it is complete and
    // the rate is 2 / 100.
    EXPECT_EQ(deletionsByDownloadDay(rows, "2025-01-01", "2025-01-31", "2025-01-25"), 0.2);
    EXPECT_EQ(deletionsByDownloadDay(rows, "2025-01-01", "2025-01-31", "2025-01-26"), 0.02);
    // Three days after the live day no week is complete.
    EXPECT_FALSE(deletionsByDownloadDay(rows, "2025-01-20", "2025-01-31", "2025-01-23"));
    EXPECT_FALSE(deletionsByDownloadDay({}, "2025-01-01", "2025-01-31", "2025-01-31"));
}

TEST(DeviceSharesTest, needsThirtyDownloadsInTheWindow)
{
    // The window is the 9th and 10th, with 20 + 9 = 29 named downloads, one short of the
    // threshold. The 50 with an empty key do not help to reach it.
    Rows<DailyBreakdown> rows{row("2025-01-10", "downloads.device", "iPhone", 20),
                              row("2025-01-09", "downloads.device", "iPad", 9),
                              row("2025-01-01", "downloads.device", "iPad", 50), // before the window
                              row("2025-01-10", "downloads.device", "", 50)};
    EXPECT_FALSE(deviceShares(rows, 2));
    rows.push_back(row("2025-01-10", "downloads.device", "iPad", 1));
    const auto shares = deviceShares(rows, 2);
    ASSERT_TRUE(shares);
    EXPECT_EQ(shares->total, 30);
    ASSERT_EQ(shares->shares.size(), 2);
    EXPECT_EQ(shares->shares[0].device, "iPhone");
    EXPECT_DOUBLE_EQ(shares->shares[1].share, 10.0 / 30.0);
}

// The earliest day summed, so that a card can name the period its shares cover.
TEST(DeviceSharesTest, sinceIsTheEarliestDaySummed)
{
    const auto daily = [](const QDate& from, const QDate& to) {
        Rows<DailyBreakdown> rows;
        for (QDate day = from; day <= to; day = day.addDays(1))
            rows.push_back(std::make_shared<DailyBreakdown>("1", day.toString(Qt::ISODate), "downloads.device",
                                                             "iPhone", 1));
        return rows;
    };
    const auto longRun = deviceShares(daily(QDate(2023, 1, 1), QDate(2025, 6, 14)), 366);
    ASSERT_TRUE(longRun);
    EXPECT_EQ(longRun->since, "2024-06-14");
    EXPECT_EQ(longRun->total, 366);
    // These 45 days do not fill the window, so the first row's day is given and not the window's
    // start.
    const auto shortRun = deviceShares(daily(QDate(2025, 5, 1), QDate(2025, 6, 14)), 366);
    ASSERT_TRUE(shortRun);
    EXPECT_EQ(shortRun->since, "2025-05-01");
}

TEST(LatestOnOrBeforeTest, versionLiveOnADay)
{
    // The list is in no date order, so its latest day must be searched for. Of two releases on one
    // day, the one listed first wins.
    const QList<QPair<QString, QString>> releases{
        {"2025-03-01", "2.0"}, {"2025-01-01", "1.0"}, {"2025-03-01", "2.0.1"}};
    EXPECT_FALSE(latestOnOrBefore("2024-12-31", releases));
    EXPECT_EQ(latestOnOrBefore("2025-01-01", releases), "1.0");
    EXPECT_EQ(latestOnOrBefore("2025-03-02", releases), "2.0");
}

} // namespace
} // namespace qf
