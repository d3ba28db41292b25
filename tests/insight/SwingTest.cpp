#include "insight/SwingMeasure.h"

#include "store/DayKey.h"

#include <gtest/gtest.h>

#include <functional>

namespace qf {
namespace {

const QString kLive = QStringLiteral("2025-06-02");

// Daily downloads from `firstOffset` days before the live day to 27 days after it.
DayTable series(qint64 firstOffset, const std::function<qint64(qint64 offset)>& value)
{
    DayTable table;
    for (qint64 offset = -firstOffset; offset < 28; ++offset)
        table.insert(shiftDay(kLive, offset), value(offset));
    return table;
}

// Quiet history alternating 10 and 12, so every earlier week-to-week change is small.
qint64 quiet(qint64 offset)
{
    return offset % 2 == 0 ? 10 : 12;
}

TEST(SwingTest, NeedsEightHistoryEntries)
{
    const auto rise = [](qint64 offset) { return offset >= 0 ? 30 : quiet(offset); };
    // 2 × 7 + 49 = 63 days of history give exactly 8 entries; one day fewer gives 7.
    EXPECT_TRUE(computeSwing(series(63, rise), kLive, 7).has_value());
    EXPECT_FALSE(computeSwing(series(62, rise), kLive, 7).has_value());
    // A four-week window needs 105 days.
    EXPECT_TRUE(computeSwing(series(105, rise), kLive, 28).has_value());
    EXPECT_FALSE(computeSwing(series(104, rise), kLive, 28).has_value());
    // Never a download: nothing.
    EXPECT_FALSE(computeSwing(series(200, [](qint64) { return 0; }), kLive, 7).has_value());
}

TEST(SwingTest, NoChangeNoSwing)
{
    const auto flat = [](qint64) { return qint64(10); };
    EXPECT_FALSE(computeSwing(series(200, flat), kLive, 7).has_value());
}

TEST(SwingTest, ShapesAndPeaks)
{
    struct Case {
        const char* name;
        std::function<qint64(qint64)> value;
        int window;
        Swing::Shape shape;
        QStringList peaks;
    };
    const Case cases[] = {
        // Two days carry most of the rise although the rest stays a little high.
        {"spike", [](qint64 o) { return o == 2 ? 200 : o == 5 ? 150 : o >= 0 ? 14 : quiet(o); }, 14,
         Swing::Shape::spike, {shiftDay(kLive, 2), shiftDay(kLive, 5)}},
        // A level that holds to the end.
        {"sustained", [](qint64 o) { return o >= 0 ? 40 + (o == 9 ? 5 : 0) + (o == 3 ? 4 : 0) : quiet(o); }, 14,
         Swing::Shape::sustained, {shiftDay(kLive, 3), shiftDay(kLive, 9)}},
        // A rise that is gone in the last week.
        {"fading", [](qint64 o) { return o >= 0 && o < 7 ? 60 - o : quiet(o); }, 14, Swing::Shape::fading,
         {shiftDay(kLive, 0), shiftDay(kLive, 1)}},
        // A drop: the peaks are the days furthest below.
        {"drop", [](qint64 o) { return o >= 0 ? (o == 4 ? 0 : o == 1 ? 1 : 3) : quiet(o) + 20; }, 7,
         Swing::Shape::sustained, {shiftDay(kLive, 1), shiftDay(kLive, 4)}},
        // Equal excess: the earlier day ranks first, and the result is in date order.
        {"tie", [](qint64 o) { return o >= 0 ? 40 : quiet(o); }, 7, Swing::Shape::sustained,
         {shiftDay(kLive, 0), shiftDay(kLive, 1)}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const std::optional<Swing> swing = computeSwing(series(150, c.value), kLive, c.window);
        ASSERT_TRUE(swing.has_value());
        EXPECT_EQ(swing->shape, c.shape);
        EXPECT_EQ(swing->peakDays, c.peaks);
        EXPECT_GE(swing->of, 8);
    }
}

TEST(SwingTest, BeatenCountsOnlyStrictlySmallerChanges)
{
    // History: weekly means alternate between 10 and 14 (changes of 4); the release rises by 4.
    const auto steps = [](qint64 o) -> qint64 {
        if (o >= 0)
            return 14;
        const qint64 week = (-o - 1) / 7; // week 0 is the before window
        return week % 2 == 0 ? 10 : 14;
    };
    const std::optional<Swing> swing = computeSwing(series(70, steps), kLive, 7);
    ASSERT_TRUE(swing.has_value());
    EXPECT_EQ(swing->of, 9);
    EXPECT_EQ(swing->beaten, 0);

    // A rise of 5 beats them all.
    const std::optional<Swing> larger =
        computeSwing(series(70, [&](qint64 o) { return o >= 0 ? 15 : steps(o); }), kLive, 7);
    ASSERT_TRUE(larger.has_value());
    EXPECT_EQ(larger->beaten, 9);
}

TEST(SwingTest, OneWeekWindowIsNeverFading)
{
    // Even a rise that only lasts the first days reads as sustained over a one-week window.
    const auto brief = [](qint64 o) { return o >= 0 && o < 3 ? 30 : o >= 0 ? 11 : quiet(o); };
    const std::optional<Swing> swing = computeSwing(series(150, brief), kLive, 7);
    ASSERT_TRUE(swing.has_value());
    EXPECT_NE(swing->shape, Swing::Shape::fading);
}

} // namespace
} // namespace qf
