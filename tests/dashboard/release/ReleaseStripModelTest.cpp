/*
 * Checks the model behind the release strip: which days its line covers, which releases get a mark
 * on it, and what a pointer position selects. The model is built once from a count table, a list
 * of releases and a fixed present moment; its first day then bounds both the series and the marks.
 * Pointer tests pass mark positions in by hand, since only a laid-out chart would know them, and
 * the text helpers are checked apart from any model.
 */
#include "dashboard/release/ReleaseStripModel.h"
#include "ReleaseFixtures.h"

#include "store/DayKey.h"
#include "support/TestClock.h"

#include <gtest/gtest.h>

namespace qf {
namespace {

using test::appRelease;

const icu::Locale kUS("en_US");
// Noon Pacific on 2025-06-15, so yesterday is 2025-06-14.
const QDateTime kNow(QDate(2025, 6, 15), QTime(19, 0), Qt::UTC);

// Dereferenced unchecked, so the key must be a valid day.
QDateTime day(const QString& key)
{
    return *dayFormatter().parse(key);
}

// Keeps the order of the marks, so comparing the result checks order as well as membership.
QStringList markIDs(const ReleaseStripModel& model)
{
    QStringList ids;
    for (const StripMark& mark : model.marks())
        ids.append(mark.event.id);
    return ids;
}

TEST(ReleaseStripModelTest, EmptyTableGivesYesterdayAloneAndOnlyReleasesFromYesterdayOn)
{
    // Without keys the line falls back to yesterday with a count of 0. That day also bounds the
    // releases: June 14 stays and June 13 goes, while June 15 is kept because marks are not cut
    // off at yesterday.
    const ReleaseStripModel model({},
                                  {appRelease(QStringLiteral("today"), QStringLiteral("3.0"), QStringLiteral("2025-06-15")),
                                   appRelease(QStringLiteral("yday"), QStringLiteral("2.9"), QStringLiteral("2025-06-14")),
                                   appRelease(QStringLiteral("old"), QStringLiteral("2.8"), QStringLiteral("2025-06-13"))},
                                  kNow);
    EXPECT_EQ(model.yesterday(), QStringLiteral("2025-06-14"));
    ASSERT_EQ(model.series().size(), 1);
    EXPECT_EQ(model.series().first(), (DayCount{day(QStringLiteral("2025-06-14")), 0}));
    EXPECT_EQ(markIDs(model), (QStringList{QStringLiteral("today"), QStringLiteral("yday")}));
    // The release live today sits one day past the line's end, inside the scale.
    EXPECT_EQ(model.xEnd(), day(QStringLiteral("2025-06-15")));
    EXPECT_EQ(model.xStart(), day(QStringLiteral("2025-06-14")));
    // The only count is 0, yet the scale reaches 1, which keeps its range from being empty.
    EXPECT_EQ(model.yMax(), 1.0);
}

TEST(ReleaseStripModelTest, SeriesStartsAtTheFirstKeyWithinAYear)
{
    // March 6 to June 14 is 26 + 30 + 31 + 14 = 101 days, so April 1 has index 26. Clocks go
    // forward on March 9, so steps of 24 hours would miss the later midnights by an hour.
    DayTable table{{QStringLiteral("2025-03-06"), 4}, {QStringLiteral("2025-04-01"), 9}};
    const ReleaseStripModel model(table,
                                  {appRelease(QStringLiteral("in"), QStringLiteral("2.0"), QStringLiteral("2025-03-06")),
                                   appRelease(QStringLiteral("out"), QStringLiteral("1.9"), QStringLiteral("2025-03-05"))},
                                  kNow);
    EXPECT_EQ(model.firstDay(), QStringLiteral("2025-03-06"));
    ASSERT_EQ(model.series().size(), 101);
    EXPECT_EQ(model.series().first(), (DayCount{day(QStringLiteral("2025-03-06")), 4}));
    EXPECT_EQ(model.series()[26], (DayCount{day(QStringLiteral("2025-04-01")), 9}));
    EXPECT_EQ(model.series().last(), (DayCount{day(QStringLiteral("2025-06-14")), 0}));
    // The bound is inclusive: a release on the first day itself is kept, one from the day before
    // is dropped.
    EXPECT_EQ(markIDs(model), QStringList{QStringLiteral("in")});
    EXPECT_EQ(model.marks().first().count, 4);
    EXPECT_EQ(model.yMax(), 9.0);
}

TEST(ReleaseStripModelTest, TwoYearsOfKeysKeepExactly365Days)
{
    DayTable table;
    // 2024 is a leap year, so the 730 keys end on June 13, 2025. The line still runs to yesterday,
    // June 14, and 365 days back from there make June 15, 2024 its first day.
    for (qint64 i = 0; i < 730; ++i)
        table.insert(shiftDay(u"2023-06-15", i), 1);
    const ReleaseStripModel model(table,
                                  {appRelease(QStringLiteral("first"), QStringLiteral("1.1"), QStringLiteral("2024-06-15")),
                                   appRelease(QStringLiteral("before"), QStringLiteral("1.0"), QStringLiteral("2024-06-14"))},
                                  kNow);
    ASSERT_EQ(model.series().size(), 365);
    EXPECT_EQ(model.series().first().day, day(QStringLiteral("2024-06-15")));
    EXPECT_EQ(model.series().last().day, day(QStringLiteral("2025-06-14")));
    EXPECT_EQ(markIDs(model), QStringList{QStringLiteral("first")});
}

TEST(ReleaseStripModelTest, OnlyTodaysKeyGivesThatSingleDay)
{
    // The first key lies after yesterday, the usual end of the line. The series then holds that
    // one day instead of coming out empty.
    const ReleaseStripModel model(DayTable{{QStringLiteral("2025-06-15"), 7}}, {}, kNow);
    ASSERT_EQ(model.series().size(), 1);
    EXPECT_EQ(model.series().first(), (DayCount{day(QStringLiteral("2025-06-15")), 7}));
}

TEST(ReleaseStripModelTest, ReleaseOnADayWithoutCountSitsAtZero)
{
    const ReleaseStripModel model(DayTable{{QStringLiteral("2025-06-01"), 5}},
                                  {appRelease(QStringLiteral("r"), QStringLiteral("2.0"), QStringLiteral("2025-06-03"))},
                                  kNow);
    // The release keeps its mark although the table has no key for its day; the count is taken as
    // 0.
    ASSERT_EQ(model.marks().size(), 1);
    EXPECT_EQ(model.marks().first().count, 0);
    EXPECT_EQ(model.marks().first().date, day(QStringLiteral("2025-06-03")));
}

// The line from 2025-06-01 to 2025-06-14; marks placed by hand.
class StripPointerTest : public ::testing::Test
{
protected:
    // hoverAt needs the model for its days. The two releases here are not the marks a test passes
    // in, which carry their own ids.
    const ReleaseStripModel model{DayTable{{QStringLiteral("2025-06-01"), 5}},
                                  {appRelease(QStringLiteral("new"), QStringLiteral("2.1"), QStringLiteral("2025-06-10")),
                                   appRelease(QStringLiteral("old"), QStringLiteral("2.0"), QStringLiteral("2025-06-10"))},
                                  kNow};
};

TEST_F(StripPointerTest, MarkWinsStrictlyWithinTenPointsElseTheDayUnderThePointer)
{
    const QList<StripMarkPosition> marks{{QStringLiteral("a"), 100.0}};
    const QDateTime midday = day(QStringLiteral("2025-06-05")).addSecs(12 * 3600);
    struct Case
    {
        double pointer;
        std::optional<QDateTime> date;
        StripHover expected;
    };
    // The argument 20 is taken off the pointer before it is compared with the mark at 100. So
    // 129.9 becomes 109.9, which is 9.9 away and hits, while 130 becomes 110, exactly 10 away, and
    // falls through to the day. Midday is brought back to the start of its day, and a miss without
    // a date selects nothing.
    const Case cases[] = {
        {109.9 + 20, midday, {QStringLiteral("a"), std::nullopt}},
        {90.1 + 20, midday, {QStringLiteral("a"), std::nullopt}},
        {110 + 20, midday, {std::nullopt, day(QStringLiteral("2025-06-05"))}},
        {90 + 20, std::nullopt, {}},
        // Past the line's last day: today is no entry of the series.
        {200, day(QStringLiteral("2025-06-15")).addSecs(3600), {}},
        {200, day(QStringLiteral("2025-05-31")), {}},
    };
    for (const Case& c : cases)
        EXPECT_EQ(model.hoverAt(marks, c.pointer, 20, c.date), c.expected) << c.pointer;
}

// With equal distances the order of the list decides: at 52 both marks at 50 are 2 away, and the
// first one wins. The model keeps releases in the order given, so with the newest first the newer
// one is chosen.
TEST_F(StripPointerTest, EqualDistancesGoToTheEarlierMark)
{
    // Two releases of one live day share one position; so do marks equally far on either side.
    EXPECT_EQ(ReleaseStripModel::nearestReleaseID({{QStringLiteral("new"), 50.0}, {QStringLiteral("old"), 50.0}}, 52, 0),
              QStringLiteral("new"));
    EXPECT_EQ(ReleaseStripModel::nearestReleaseID({{QStringLiteral("left"), 45.0}, {QStringLiteral("right"), 55.0}}, 50, 0),
              QStringLiteral("left"));
    // Distance comes before order: "near" is 1 away and wins over "far", which is listed first but
    // 6 away.
    EXPECT_EQ(ReleaseStripModel::nearestReleaseID({{QStringLiteral("far"), 44.0}, {QStringLiteral("near"), 49.0}}, 50, 0),
              QStringLiteral("near"));
    // A click settles a tie the same way as a hover, so it picks the release that was shown.
    EXPECT_EQ(ReleaseStripModel::clickAt({{QStringLiteral("new"), 50.0}, {QStringLiteral("old"), 50.0}}, 50, 0),
              QStringLiteral("new"));
    // A mark the chart cannot place is skipped.
    EXPECT_EQ(ReleaseStripModel::nearestReleaseID({{QStringLiteral("none"), std::nullopt}}, 0, 0), std::nullopt);
}

TEST(ReleaseStripTextsTest, TitlesLabelsAndNames)
{
    // Read in the fixture's own year, the dates need none.
    const test::TestClock clock(QDateTime(QDate(2025, 12, 20), QTime(20, 0), Qt::UTC));
    // Counts are grouped by the locale, but the noun has no singular form.
    EXPECT_EQ(ReleaseStripModel::dayTitle(1, kUS), QStringLiteral("1 downloads"));
    EXPECT_EQ(ReleaseStripModel::dayTitle(12345, kUS), QStringLiteral("12,345 downloads"));
    const ReleaseEvent event = appRelease(QStringLiteral("r"), QStringLiteral("2.1"), QStringLiteral("2025-03-31"));
    EXPECT_EQ(ReleaseStripModel::markLabel(event, kUS), QStringLiteral("2.1 \u00B7 Mar 31"));
    // The last part is the wording for Verdict::improved, which appRelease sets when no verdict is
    // passed.
    EXPECT_EQ(ReleaseStripModel::markAccessibleName(event, kUS), QStringLiteral("2.1, live Mar 31, Increase observed"));
}

} // namespace
} // namespace qf
