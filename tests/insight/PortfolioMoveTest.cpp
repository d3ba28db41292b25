/*
 * Checks the sentence explainMove writes about a jump or drop across apps and countries, and the
 * spike that dailySummary reports for one day. Most inputs come from history, a flat 28-day past
 * plus one value on kDay, so the usual is known exactly and each expected text can be worked out
 * by hand. The summing and ordering helpers get a test of their own.
 */
#include "insight/PortfolioMove.h"

#include "store/DayKey.h"

#include <gtest/gtest.h>

namespace qf {
namespace {

const icu::Locale kUS("en_US");
const QString kDay = QStringLiteral("2025-03-29");

// `usual` on each of the 28 days before kDay, `today` on kDay.
DayTable history(qint64 usual, qint64 today)
{
    DayTable table;
    for (int i = 1; i <= 28; ++i)
        table.insert(shiftDay(kDay, -i), usual);
    table.insert(kDay, today);
    return table;
}

// Only app a has a display name here, so a sentence about another app must fall back to "one app".
std::optional<QString> explain(const AppDayCounts& countries, const AppDayCounts& sources = {},
                               const QHash<QString, QList<LiveRelease>>& releases = {})
{
    return explainMove(countries, sources, releases, {{"a", "Alpha"}}, kDay, kUS);
}

TEST(ExplainMoveTest, thresholdsOfAClearMove)
{
    // Usual, count on kDay, and whether a sentence is due. A move must exceed twice the square
    // root of the usual and be a large enough share of it: 100 to 131 passes with 31 > 20 and 31%,
    // 4 to 9 with 5 > 4. The last case shows that drops count too.
    const QList<std::tuple<qint64, qint64, bool>> cases{
        {100, 121, false}, // 21 > 2 × 10 but only 21%
        {100, 131, true},  {4, 8, false}, // 4 is not above 2 × 2
        {4, 9, true},      {0, 500, false}, // nothing usual to compare with
        {100, 60, true},
    };
    for (const auto& [usual, today, moved] : cases)
        EXPECT_EQ(explain({{"a", {{"US", history(usual, today)}}}}).has_value(), moved) << usual << " " << today;
}

TEST(ExplainMoveTest, namesCarrierSourceAndRelease)
{
    const AppDayCounts countries{{"a", {{"US", history(100, 131)}}}};
    EXPECT_EQ(explain(countries), "The jump came mostly from Alpha in United States (131 against usually 100).");

    const AppDayCounts sources{{"a", {{"App Store Search", history(10, 40)}, {"Web Referrer", history(12, 12)}}}};
    // The release listed first is the one named, so the reversed list below ends the sentence with
    // 2.1 instead.
    const QHash<QString, QList<LiveRelease>> releases{{"a", {{"2.0", shiftDay(kDay, -1)}, {"2.1", kDay}}}};
    EXPECT_EQ(explain(countries, sources, releases),
              "The jump came mostly from Alpha in United States (131 against usually 100), mostly search, "
              "the day after 2.0 went live.");

    const QHash<QString, QList<LiveRelease>> sameDayFirst{{"a", {{"2.1", kDay}, {"2.0", shiftDay(kDay, -1)}}}};
    const AppDayCounts webOnly{{"a", {{"Web Referrer", history(1, 30)}}}};
    EXPECT_EQ(explain(countries, webOnly, sameDayFirst),
              "The jump came mostly from Alpha in United States (131 against usually 100), mostly web referrer, "
              "the day 2.1 went live.");

    EXPECT_EQ(explain({{"b", {{"DE", history(100, 60)}}}}),
              "The drop came mostly from one app in Germany (60 against usually 100).");
}

TEST(ExplainMoveTest, carrierMustExplainHalfTheMove)
{
    // A portfolio move of 100 over a usual of 100.
    const AppDayCounts spread{{"a", {{"US", history(50, 90)}}},
                              {"b", {{"DE", history(25, 55)}, {"FR", history(25, 55)}}}};
    // The largest app and country pair moved 40 of 100, less than half. App b moved 60 in total,
    // but its two countries are not pooled.
    EXPECT_EQ(explain(spread), "The jump was spread across apps and countries.");
    const AppDayCounts carried{{"a", {{"US", history(50, 100)}}},
                               {"b", {{"DE", history(25, 50)}, {"FR", history(25, 50)}}}};
    // US moved 50 of 100: exactly half is enough.
    EXPECT_EQ(explain(carried), "The jump came mostly from Alpha in United States (100 against usually 50).");
}

TEST(ExplainMoveTest, buildingBlocks)
{
    const AppDayCounts counts{{"a", {{"US", history(1, 3)}, {"DE", history(2, 4)}}}, {"b", {{"FR", {}}}}};
    // 3 + 4; the empty table for FR adds nothing.
    EXPECT_EQ(sumForKeyAcrossApps(kDay, counts), 7);
    QStringList previous;
    for (int i = 1; i <= 28; ++i)
        previous.append(shiftDay(kDay, -i));
    const QHash<QString, DayTable> table{{"up", history(1, 10)}, {"down", history(10, 1)}, {"flat", history(5, 5)}};
    EXPECT_EQ(maxByDeviation(table, kDay, previous, true)->first, "up");
    EXPECT_EQ(maxByDeviation(table, kDay, previous, false)->first, "down");
    EXPECT_FALSE(maxByDeviation({}, kDay, previous, true));
    // Works as a less-than: flat deviates by 0 and up by 9, so flat comes first for a jump.
    // Passing false reverses the order, which makes the deepest drop the maximum.
    EXPECT_TRUE(jumpDeviationOrder(table["flat"], table["up"], kDay, previous, true));
    EXPECT_FALSE(jumpDeviationOrder(table["flat"], table["up"], kDay, previous, false));
}

TEST(DailySummaryTest, spikeAgainstTheUsual)
{
    QList<DailyEntry> before;
    for (int i = 1; i <= 28; ++i)
        before.append({shiftDay(kDay, -i), "1.0", 2});
    before.append({shiftDay(kDay, -29), "1.0", 1000}); // outside the 28 days

    const auto withToday = [&](const QList<DailyEntry>& today) { return dailySummary(before + today, kDay); };
    EXPECT_FALSE(dailySummary({{kDay, "2.0", 4}}, kDay));
    EXPECT_FALSE(withToday({{kDay, "2.0", 5}})); // 5 < 3 × 2
    // The total of 6 is exactly 3 × 2, which is enough. The two entries for 2.0 add up to 3 and
    // tie with 2.1, and 2.0 is named.
    const auto summary = withToday({{kDay, "2.0", 2}, {kDay, "2.1", 3}, {kDay, "2.0", 1}});
    ASSERT_TRUE(summary);
    EXPECT_EQ(*summary, (DailySummary{kDay, 6, 2.0, "2.0"}));
}

} // namespace
} // namespace qf
