/*
 * Checks how tab-separated analytics reports turn into per-day totals and then into stored rows.
 * The parser tests build a file as text, run it through parseTSV and a parser, and compare the
 * AnalyticsTotals it added to. The breakdown counts are compared as a whole map, so an unexpected
 * extra key fails just as a missing one does. The last test carries totals on into a store and
 * writes twice, to show what a later instance replaces and what it leaves.
 */
#include "sync/AnalyticsParsers.h"

#include "store/ModelContainer.h"
#include "store/ModelContext.h"
#include "store/ReportEntities.h"
#include "support/TempHome.h"

#include <gtest/gtest.h>

#include <limits>

namespace qf {
namespace {

// Rows as the report reader gives them for a file with this header and these lines.
QList<TSVRow> table(const QStringList& header, const QList<QStringList>& lines)
{
    // Cells are joined without escaping, so a tab or line break inside a value would shift the
    // columns.
    QString text = header.join('\t') + '\n';
    for (const QStringList& line : lines)
        text += line.join('\t') + '\n';
    return parseTSV(text);
}

using Counts = QMap<QString, qint64>; // "day metric key" → count, easy to compare and print

// Joins the three parts of each key with single spaces. An empty last part leaves a trailing
// space, which the expected maps below have to spell out.
Counts breakdowns(const AnalyticsTotals& totals)
{
    Counts counts;
    for (auto it = totals.breakdownCounts.cbegin(); it != totals.breakdownCounts.cend(); ++it)
        counts.insert(it.key().day + ' ' + it.key().metric + ' ' + it.key().key, it.value());
    return counts;
}

// A count is an optional sign and digits, nothing else. Other text gives 0 and not the number it
// starts with, so "1,200" is 0, not 1. The largest 64-bit value still passes, while one more gives
// 0 instead of being clamped.
TEST(AnalyticsCountTest, ReadsOnlyPlainWholeNumbers)
{
    const std::pair<QString, qint64> cases[] = {
        {"12", 12},   {"+7", 7},      {"-3", -3},   {"0", 0},           {"", 0},
        {"1,200", 0}, {" 7", 0},      {"7 ", 0},    {"7.0", 0},         {"1e3", 0},
        {"x", 0},     {"+", 0},       {"9223372036854775807", std::numeric_limits<qint64>::max()},
        {"9223372036854775808", 0},
    };
    for (const auto& [text, expected] : cases) {
        const TSVRow row{{"Counts", text}};
        EXPECT_EQ(analyticsCount(row, "Counts"), expected) << text.toStdString();
    }
    // A row without the column counts as 0 too.
    EXPECT_EQ(analyticsCount(TSVRow{{"Other", "5"}}, "Counts"), 0);
}

const QStringList kEngagementHeader = {"Date", "App Name", "Event", "Page Type", "Source Type", "Territory", "Counts"};

TEST(AnalyticsParsersTest, EngagementCountsImpressionsSearchAndProductPageViews)
{
    AnalyticsTotals totals;
    parseEngagementReport(table(kEngagementHeader,
                                {
                                    {"2024-05-01", "Quill", "Impression", "Product page", "App Store search", "US", "12"},
                                    {"2024-05-01", "Quill", "Impression", "Store sheet", "App Store browse", "DE", "5"},
                                    {"2024-05-01", "Quill", "Page view", "Product page", "App Store search", "US", "4"},
                                    {"2024-05-01", "Quill", "Page view", "Product page", "App referrer", "DE", "2"},
                                    {"2024-05-02", "Quill", "Page view", "Store sheet", "App Store search", "US", "9"},
                                    {"2024-05-02", "Quill", "Install", "Product page", "App Store search", "US", "9"},
                                }),
                          totals);

    EXPECT_EQ(totals.engagementByDay.size(), 2);
    // Impressions are 12 + 5 = 17, and the 12 from App Store search count once more as search
    // impressions. Product page views are 4 + 2 = 6, whatever their source.
    EXPECT_EQ(totals.engagementByDay.value("2024-05-01"), (EngagementCounts{17, 12, 6}));
    // A day whose rows count nothing still gets its engagement entry.
    ASSERT_TRUE(totals.engagementByDay.contains("2024-05-02"));
    // A page view on a store sheet and an Install event both stay out of the counts.
    EXPECT_EQ(totals.engagementByDay.value("2024-05-02"), (EngagementCounts{0, 0, 0}));
    // Impressions are broken down by source, product page views by territory. May 2 adds no key
    // here, not even one with a count of 0.
    EXPECT_EQ(breakdowns(totals), (Counts{
                                      {"2024-05-01 impressions.source App Store search", 12},
                                      {"2024-05-01 impressions.source App Store browse", 5},
                                      {"2024-05-01 pageViews.territory US", 4},
                                      {"2024-05-01 pageViews.territory DE", 2},
                                  }));
}

TEST(AnalyticsParsersTest, EngagementWithoutOptionalColumnsFilesUnderEmptyKeys)
{
    AnalyticsTotals totals;
    parseEngagementReport(table({"Date", "Event", "Counts"}, {{"2024-05-01", "Impression", "3"},
                                                              {"2024-05-01", "Page view", "8"}}),
                          totals);
    // No "Page Type" column: no view can be a product page view.
    EXPECT_EQ(totals.engagementByDay.value("2024-05-01"), (EngagementCounts{3, 0, 0}));
    // The missing source column files the 3 impressions under an empty key. The 8 views leave no
    // territory entry, as none of them counted.
    EXPECT_EQ(breakdowns(totals), (Counts{{"2024-05-01 impressions.source ", 3}}));

    // Without an Event column the day isn't even entered, unlike a day whose events count nothing.
    AnalyticsTotals noEvent;
    parseEngagementReport(table({"Date", "Counts"}, {{"2024-05-01", "3"}}), noEvent);
    EXPECT_TRUE(noEvent.engagementByDay.isEmpty());
}

const QStringList kDownloadsHeader = {"Date", "Download Type", "Source Type", "Page Type", "Device", "Territory", "Counts"};

TEST(AnalyticsParsersTest, StandardDownloadsCountFirstTimeDownloadsOnly)
{
    AnalyticsTotals totals;
    parseDownloadsReport(table(kDownloadsHeader,
                               {
                                   {"2024-05-01", "First-time download", "App Store search", "Product page", "iPhone", "US", "6"},
                                   {"2024-05-01", "First-time download", "App Store browse", "Store sheet", "iPad", "US", "1"},
                                   {"2024-05-01", "Redownload", "App Store search", "Product page", "iPhone", "US", "50"},
                                   {"2024-05-02", "Redownload", "App Store search", "Product page", "iPhone", "US", "50"},
                                   {"2024-05-03", "first-time download", "App Store search", "Product page", "iPhone", "US", "50"},
                               }),
                         totals);
    // The US gets 6 + 1 = 7 from both sources. A day whose rows count nothing still gets a
    // "Product page" entry of 0, as May 2 and 3 do. The download type is matched with its letter
    // case, so "first-time download" is passed over like a redownload.
    EXPECT_EQ(breakdowns(totals), (Counts{
                                      {"2024-05-01 downloads.source App Store search", 6},
                                      {"2024-05-01 downloads.source App Store browse", 1},
                                      {"2024-05-01 downloads.territory US", 7},
                                      {"2024-05-01 downloads.device iPhone", 6},
                                      {"2024-05-01 downloads.device iPad", 1},
                                      {"2024-05-01 downloads.productPage Product page", 6},
                                      {"2024-05-02 downloads.productPage Product page", 0},
                                      {"2024-05-03 downloads.productPage Product page", 0},
                                  }));
    EXPECT_TRUE(totals.engagementByDay.isEmpty());
}

const QStringList kDetailedHeader = {"Date", "Download Type", "Source Type", "Source Info", "Territory", "Counts"};

TEST(AnalyticsParsersTest, ReferrersCountDownloadsAndRedownloadsWithSourceInfo)
{
    // The metric is an argument because daily, weekly and monthly referrer files are read alike;
    // only the metric in the keys differs.
    AnalyticsTotals totals;
    parseReferrerReport(table(kDetailedHeader,
                              {
                                  {"2024-05-01", "Redownload", "Web referrer", "example.org", "US", "3"},
                                  {"2024-05-01", "First-time download", "Web referrer", "example.org", "DE", "2"},
                                  {"2024-05-01", "First-time download", "App referrer", "com.example.blog", "US", "4"},
                                  {"2024-05-01", "Update", "App referrer", "com.example.blog", "US", "40"},
                                  {"2024-05-02", "Redownload", "Web referrer", "", "US", "7"},
                              }),
                        Metric::downloadsReferrerWeek, totals);
    // Redownloads count here beside first-time downloads, so example.org gets 3 + 2 = 5, while the
    // update's 40 is left out. The row without a Source Info adds no referrer and its 7 appears
    // nowhere, but its day still gets the entry with an empty key and a count of 0.
    EXPECT_EQ(breakdowns(totals), (Counts{
                                      {"2024-05-01 downloads.referrer.week ", 0},
                                      {"2024-05-01 downloads.referrer.week Web referrer|example.org", 5},
                                      {"2024-05-01 downloads.referrer.week App referrer|com.example.blog", 4},
                                      {"2024-05-02 downloads.referrer.week ", 0},
                                  }));

    AnalyticsTotals noSourceType;
    parseReferrerReport(table({"Date", "Download Type", "Source Info", "Counts"},
                              {{"2024-05-01", "Redownload", "example.org", "1"}}),
                        Metric::downloadsReferrer, noSourceType);
    // A missing Source Type column leaves the part before the bar empty instead of dropping the
    // row.
    EXPECT_EQ(breakdowns(noSourceType), (Counts{{"2024-05-01 downloads.referrer ", 0},
                                                {"2024-05-01 downloads.referrer |example.org", 1}}));
}

TEST(AnalyticsParsersTest, PurchasesAreCentsRoundedPerRowAwayFromZero)
{
    AnalyticsTotals totals;
    parsePurchasesReport(table({"Date", "Source Type", "Proceeds in USD"},
                               {
                                   {"2024-05-01", "App Store search", "0.125"},
                                   {"2024-05-01", "App Store search", "0.125"},
                                   {"2024-05-01", "App referrer", "-0.125"},
                                   {"2024-05-01", "Web referrer", "0"},
                                   {"2024-05-01", "App Store browse", "n/a"},
                                   {"2024-05-01", "Institutional purchase", "inf"},
                                   {"2024-05-01", "Institutional purchase", "nan"},
                                   {"2024-05-01", "Institutional purchase", "1e300"},
                                   {"2024-05-01", "Institutional purchase", ""},
                                   {"2024-05-01", "", "5"},
                               }),
                         totals);
    // Each row is rounded by itself: 0.125 dollars is 12.5 cents and becomes 13, so two rows make
    // 26, where rounding their sum would give 25. The negative row becomes -13. A plain 0 keeps
    // its entry, but text, an infinity, a NaN, an amount too large to hold and an empty cell leave
    // none. Nor does the row without a source, although its 5 is a good amount.
    EXPECT_EQ(breakdowns(totals), (Counts{
                                      {"2024-05-01 proceeds.source App Store search", 26},
                                      {"2024-05-01 proceeds.source App referrer", -13},
                                      {"2024-05-01 proceeds.source Web referrer", 0},
                                  }));
}

// One parser reads sessions, crashes, installs and deletions. It isn't told which report it has,
// so the rows themselves decide which metrics they feed.
TEST(AnalyticsParsersTest, UsageReportsShareOneRuleSet)
{
    AnalyticsTotals sessions;
    parseUsageReport(table({"Date", "App Version", "Sessions", "Total Session Duration"},
                           {{"2024-05-01", "2.1", "10", "600"}, {"2024-05-01", "2.1", "5", "x"}}),
                     sessions);
    // An unreadable duration doesn't spoil its row: sessions are 10 + 5 = 15, while the seconds
    // stay at 600.
    EXPECT_EQ(breakdowns(sessions), (Counts{{"2024-05-01 sessions.version 2.1", 15},
                                            {"2024-05-01 sessionSeconds.version 2.1", 600}}));

    AnalyticsTotals crashes;
    parseUsageReport(table({"Date", "Crashes"}, {{"2024-05-01", "3"}}), crashes);
    EXPECT_EQ(breakdowns(crashes), (Counts{{"2024-05-01 crashes.version ", 3}}));

    AnalyticsTotals installs;
    parseUsageReport(table({"Date", "App Version", "Event", "Download Type", "App Download Date", "Counts"},
                           {
                               {"2024-05-03", "2.1", "Install", "First-time download", "", "4"},
                               {"2024-05-03", "2.0", "Install", "Manual UPDATE", "", "9"},
                               {"2024-05-03", "2.1", "Delete", "", "2024-04-20", "2"},
                               {"2024-05-03", "2.0", "Delete", "", "", "1"},
                           }),
                     installs);
    // The "Manual UPDATE" row doesn't count as an install but leaves a 0 for version 2.0.
    // Deletions count by version and, where the download date is known, again under that date with
    // the day of deletion as the key: 2 under April 20. The last row has no such date, so its 1
    // appears by version only.
    EXPECT_EQ(breakdowns(installs), (Counts{
                                        {"2024-05-03 installs.version 2.1", 4},
                                        {"2024-05-03 installs.version 2.0", 0},
                                        {"2024-05-03 deletions.version 2.1", 2},
                                        {"2024-05-03 deletions.version 2.0", 1},
                                        {"2024-04-20 deletions.downloadDay 2024-05-03", 2},
                                    }));
}

TEST(AnalyticsParsersTest, ReportNameChoosesTheParser)
{
    // One row with columns to suit each parser, so the metric that comes out tells which parser
    // ran.
    const QList<TSVRow> rows = table(
        {"Date", "Event", "Download Type", "Source Type", "Source Info", "Proceeds in USD", "Sessions", "Counts"},
        {{"2024-05-01", "Impression", "First-time download", "App referrer", "com.example.a", "1.00", "2", "3"}});
    // The three usage reports share a parser, and the Sessions column makes it yield the sessions
    // metric for each of them. An unknown name is read as a downloads report.
    const std::pair<QString, QString> cases[] = {
        {AnalyticsReport::engagement, Metric::impressionsSource},
        {AnalyticsReport::downloadsDetailed, Metric::downloadsReferrerMonth},
        {AnalyticsReport::purchases, Metric::proceedsSource},
        {AnalyticsReport::sessions, Metric::sessionsVersion},
        {AnalyticsReport::installsAndDeletions, Metric::sessionsVersion},
        {AnalyticsReport::crashes, Metric::sessionsVersion},
        {AnalyticsReport::downloads, Metric::downloadsSource},
        {"Some Future Report", Metric::downloadsSource},
    };
    for (const auto& [name, metric] : cases) {
        AnalyticsTotals totals;
        // The metric passed here is meant for referrer rows, so it shows up just for the detailed
        // downloads.
        parseAnalyticsRows(name, Metric::downloadsReferrerMonth, rows, totals);
        const bool hasMetric = std::any_of(totals.breakdownCounts.keyBegin(), totals.breakdownCounts.keyEnd(),
                                           [&](const BreakdownKey& key) { return key.metric == metric; });
        EXPECT_TRUE(hasMetric) << name.toStdString();
    }
}

TEST(AnalyticsParsersTest, FilesOfOneInstanceSumAndSaturateInsteadOfWrapping)
{
    // Parsers add to the totals they are given, so several files read into one object sum up.
    AnalyticsTotals totals;
    const QStringList header = {"Date", "Event", "Source Type", "Counts"};
    parseEngagementReport(table(header, {{"2024-05-01", "Impression", "App Store search", "9223372036854775800"}}), totals);
    parseEngagementReport(table(header, {{"2024-05-01", "Impression", "App Store search", "100"}}), totals);
    const qint64 max = std::numeric_limits<qint64>::max();
    // The sum passes the largest 64-bit value by 93, and both impression counts stop at that value
    // instead of turning negative.
    EXPECT_EQ(totals.engagementByDay.value("2024-05-01"), (EngagementCounts{max, max, 0}));

    AnalyticsTotals two;
    parseEngagementReport(table(header, {{"2024-05-01", "Impression", "App Store search", "2"}}), two);
    parseEngagementReport(table(header, {{"2024-05-01", "Impression", "App Store search", "3"}}), two);
    EXPECT_EQ(breakdowns(two), (Counts{{"2024-05-01 impressions.source App Store search", 5}}));
}

TEST(AnalyticsParsersTest, WrittenRowsReplaceTheStoredValuesOfTheirDays)
{
    // Declared first and so destroyed last, after the container and contexts that use its folder.
    test::TempHome home;
    auto container = ModelContainer::open(home.file("Quillfen.store"));
    auto context = container->makeContext();
    const QStringList header = {"Date", "Event", "Source Type", "Counts"};

    AnalyticsTotals first;
    parseEngagementReport(table(header, {{"2024-05-01", "Impression", "App Store search", "40"},
                                         {"2024-05-01", "Impression", "App Store browse", "7"}}),
                          first);
    writeAnalyticsRows("100", first, *context);
    context->save();

    AnalyticsTotals again;
    parseEngagementReport(table(header, {{"2024-05-01", "Impression", "App Store search", "35"}}), again);
    writeAnalyticsRows("100", again, *context);
    context->save();

    auto reader = container->makeContext();
    const auto engagement = reader->fetch(Query<DailyEngagement>());
    ASSERT_EQ(engagement.size(), 1u);
    EXPECT_EQ(engagement[0]->appleID, "100");
    // 35 replaces the first instance's 40 + 7 = 47 and isn't added to it; the day keeps its single
    // row.
    EXPECT_EQ(engagement[0]->impressions, 35);
    EXPECT_EQ(engagement[0]->searchImpressions, 35);
    // A key the later instance lacks keeps its earlier count.
    const auto breakdown = reader->fetch(Query<DailyBreakdown>().orderBy(&DailyBreakdown::key));
    ASSERT_EQ(breakdown.size(), 2u);
    EXPECT_EQ(breakdown[0]->key, "App Store browse");
    EXPECT_EQ(breakdown[0]->count, 7);
    EXPECT_EQ(breakdown[1]->key, "App Store search");
    EXPECT_EQ(breakdown[1]->count, 35);
}

} // namespace
} // namespace qf
