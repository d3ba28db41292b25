/*
 * Checks the day arithmetic and the rules behind a release verdict: how many weeks can be
 * compared, whether two totals differ enough, and how daily counts are summed over a window. Sums
 * are tested along two routes, a table keyed by day text and running totals by day number, which
 * have to agree. Day numbers are likewise compared with the day that the formatted Pacific key
 * names.
 */
#include "insight/DaySeries.h"
#include "insight/ReleaseWindow.h"

#include "store/DayKey.h"

#include <gtest/gtest.h>

namespace qf {
namespace {

// The window is the shortest of days live, history and distance to the other release, in whole
// weeks and at most four: 13 days give 1, 27 give 3 and 500 give 4. Below seven days an early
// verdict is returned with a window of one week.
TEST(ReleaseWindowTest, EarlyVerdictsThenTheShortestLimit)
{
    const struct {
        qint64 daysLive;
        qint64 historyDays;
        std::optional<qint64> gap;
        ReleaseWindow expected;
    } cases[] = {
        {6, 400, std::nullopt, {1, Verdict::tooEarly}},
        {400, 6, std::nullopt, {1, Verdict::notEnoughData}},
        {6, 6, 3, {1, Verdict::tooEarly}}, // too early wins over overlapping
        {30, 400, 6, {1, Verdict::overlapping}},
        {30, 400, -6, {1, Verdict::overlapping}},
        {30, 400, 0, {1, Verdict::overlapping}},
        {30, 400, 7, {1, std::nullopt}},
        {30, 400, 20, {2, std::nullopt}},
        {30, 400, -20, {2, std::nullopt}}, // a distance either way
        {13, 400, std::nullopt, {1, std::nullopt}},
        {27, 400, std::nullopt, {3, std::nullopt}},
        {28, 400, std::nullopt, {4, std::nullopt}},
        {500, 500, std::nullopt, {4, std::nullopt}},
        {400, 20, std::nullopt, {2, std::nullopt}},
        {400, 400, 1000, {4, std::nullopt}},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(releaseWindow(c.daysLive, c.historyDays, c.gap), c.expected)
            << c.daysLive << ", " << c.historyDays << ", " << c.gap.value_or(-999);
    }
}

// Below 30 on both sides there is no judgement, and partial merely picks between too early and not
// enough data. From there the difference must exceed a band. The figures beside the rows match
// twice the square root of both totals together: 2 × √230 ≈ 30.33 and 2 × √231 ≈ 30.40, so one
// more download tips the result.
TEST(ReleaseWindowTest, VerdictTable)
{
    const struct {
        qint64 before;
        qint64 after;
        bool partial;
        Verdict expected;
    } cases[] = {
        {29, 29, true, Verdict::tooEarly},
        {29, 29, false, Verdict::notEnoughData},
        {0, 30, false, Verdict::improved}, // one side at 30 is enough to judge
        {0, 40, false, Verdict::improved},
        {30, 0, false, Verdict::worse},
        {100, 130, false, Verdict::noClearChange}, // 30 against a band of 30.33
        {100, 131, false, Verdict::improved},      // 31 against 30.40
        {131, 100, true, Verdict::worse},
        {50, 50, false, Verdict::noClearChange},
    };
    for (const auto& c : cases)
        EXPECT_EQ(releaseVerdict(c.before, c.after, c.partial), c.expected) << c.before << " → " << c.after;
}

TEST(ReleaseWindowTest, WindowSumReadsConsecutiveKeysAcrossYearEnds)
{
    const DayTable table{
        {QStringLiteral("2024-12-30"), 1}, {QStringLiteral("2024-12-31"), 2}, {QStringLiteral("2025-01-01"), 4},
        {QStringLiteral("2025-01-02"), 8}, {QStringLiteral("2025-02-28"), 16}, {QStringLiteral("2025-03-01"), 32},
        // Keys no window builds: never counted.
        {QStringLiteral("2025-1-3"), 1000}, {QStringLiteral("2025-02-29"), 1000},
    };
    EXPECT_EQ(windowSum(table, u"2024-12-31", 2), 6);
    // Seven days from 30 December cover four keys, 1 + 2 + 4 + 8 = 15; days without an entry add
    // nothing.
    EXPECT_EQ(windowSum(table, u"2024-12-30", 7), 15);
    // 16 + 32 = 48 shows that 1 March directly follows 28 February in 2025.
    EXPECT_EQ(windowSum(table, u"2025-02-28", 2), 48);
    EXPECT_EQ(windowSum(table, u"2025-01-10", 14), 0);
    EXPECT_EQ(windowSum(table, u"2024-12-30", 0), 0);
    EXPECT_EQ(windowSum(table, u"not a day", 7), 0);
    EXPECT_DOUBLE_EQ(windowMean(u"2024-12-30", table, 4), 15.0 / 4);

    // The running totals give the same sums as the keyed table.
    const DayCounts counts = DayCounts::fromTable(table);
    // The starts and lengths also reach before the first key and beyond the last, where running
    // totals must not read outside their range.
    for (const char16_t* start : {u"2024-12-29", u"2024-12-31", u"2025-01-02", u"2025-02-27"}) {
        for (qint64 days : {0, 1, 2, 7, 70})
            EXPECT_EQ(counts.sum(*canonicalDayNumber(start), days), windowSum(table, start, days));
    }
}

// Counts on close days keep only running totals by day; counts spread wide keep their entries.
// Both answer alike.
TEST(ReleaseWindowTest, DayCountsCloseAndSpread)
{
    for (qint64 stride : {1, 100'000}) {
        SCOPED_TRACE(stride);
        // The entries are unsorted, day 3 occurs twice and adds up to 6, and day 2 is negative.
        // The first positive day is therefore 3, and the full sum is -1 + 6 + 0 + 1 = 6.
        const DayCounts counts({{5 * stride, 0}, {2 * stride, -1}, {3 * stride, 4}, {3 * stride, 2}, {7 * stride, 1}});
        EXPECT_FALSE(counts.isEmpty());
        EXPECT_EQ(counts.firstPositiveDay(), 3 * stride);
        EXPECT_EQ(counts.at(3 * stride), 6);
        EXPECT_EQ(counts.at(4 * stride), 0);
        EXPECT_EQ(counts.sum(0, 8 * stride), 6);
        // The extra 1 takes in the last entry: the window starts on its first day and ends just
        // before start plus length.
        EXPECT_EQ(counts.sum(3 * stride, 4 * stride + 1), 7);
        EXPECT_EQ(counts.sum(8 * stride, 10), 0);
    }
    for (const DayCounts& none : {DayCounts(), DayCounts(DayEntries{})}) {
        EXPECT_TRUE(none.isEmpty());
        EXPECT_EQ(none.sum(0, 10), 0);
        EXPECT_EQ(none.at(0), 0);
        EXPECT_EQ(none.firstPositiveDay(), std::nullopt);
    }
}

// The day number of an instant is the day its formatted key names, around the clock changes,
// midnights, before 1970 and where keys are not written in four digits.
TEST(ReleaseWindowTest, PacificDayNumberMatchesTheFormattedKey)
{
    const auto viaKey = [](const QDateTime& instant) {
        return canonicalDayNumber(dayFormatter().format(instant));
    };
    struct Case {
        QDate date;
        QTime time; // UTC
    };
    // The instants come in pairs on either side of a Pacific clock change or midnight, such as
    // 10:00 UTC on 10 March 2024, when summer time begins.
    for (const Case& c : {Case{{2024, 3, 10}, {9, 59, 59, 999}}, Case{{2024, 3, 10}, {10, 0}},
                          Case{{2024, 11, 3}, {8, 59, 59}}, Case{{2024, 11, 3}, {9, 0}},
                          Case{{2025, 1, 1}, {7, 59, 59, 999}}, Case{{2025, 1, 1}, {8, 0}},
                          Case{{1960, 6, 30}, {6, 59, 59}}, Case{{1960, 6, 30}, {7, 0}}, Case{{1000, 1, 1}, {8, 0}},
                          Case{{999, 12, 31}, {12, 0}}, Case{{9999, 12, 31}, {12, 0}}, Case{{10000, 1, 1}, {12, 0}}}) {
        const QDateTime instant(c.date, c.time, Qt::UTC);
        SCOPED_TRACE(instant.toString(Qt::ISODateWithMs).toStdString());
        ASSERT_TRUE(instant.isValid());
        EXPECT_EQ(pacificDayNumber(instant), viaKey(instant));
    }
    EXPECT_EQ(pacificDayNumber(QDateTime()), std::nullopt);

    QDateTime instant(QDate(2023, 1, 1), QTime(0, 0), Qt::UTC);
    // The odd step of 37 minutes 11 seconds drifts through the times of day. 30,000 steps cover
    // about 774 days, and with them four clock changes.
    for (int step = 0; step < 30'000; ++step, instant = instant.addSecs(37 * 60 + 11))
        ASSERT_EQ(pacificDayNumber(instant), viaKey(instant)) << instant.toString(Qt::ISODate).toStdString();
}

TEST(ReleaseWindowTest, DayKeysAndPlainTextOrder)
{
    EXPECT_EQ(dayKeyText(*canonicalDayNumber(u"2024-02-29")), QStringLiteral("2024-02-29"));
    EXPECT_EQ(dayKeyText(0), QStringLiteral("1970-01-01"));
    // A key must be a real date in exact form: unpadded numbers, 29 February outside a leap year
    // and a trailing space are all refused.
    for (const char16_t* key : {u"2024-3-5", u"2023-02-29", u"2024-13-01", u"2024-00-10", u"", u"2024-03-05 "})
        EXPECT_EQ(canonicalDayNumber(key), std::nullopt) << QString::fromUtf16(key).toStdString();

    // Order goes by code point without regard to language, so capital Z comes before small a.
    EXPECT_TRUE(plainTextLess(u"Zebra", u"apple"));
    EXPECT_TRUE(plainTextLess(u"ab", u"abc"));
    // A character beyond the basic plane sorts after U+FFFD, unlike in UTF-16 unit order.
    EXPECT_TRUE(plainTextLess(u"\uFFFD", u"\U0001F600"));
    EXPECT_FALSE(plainTextLess(u"\U0001F600", u"\uFFFD"));
}

} // namespace
} // namespace qf
