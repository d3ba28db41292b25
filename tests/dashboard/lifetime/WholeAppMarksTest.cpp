/*
 * Checks the marks laid over the lifetime chart: release rules and their labels, milestone flags,
 * and the hover card and date. Most tests feed a few releases or milestones through the fixture's
 * `model()`, which builds a chart model over steady daily data with a fixed "today", and then read
 * marks, flags, passed steps or the accessibility text back. The placement tests skip the model
 * and call the geometry functions with plain numbers. Expected values follow from the fixed dates,
 * so changing the fixture's range, daily amount or clock shifts many of them at once.
 */
#include "HistoryFixtures.h"

#include "dashboard/lifetime/WholeAppChart.h"
#include "dashboard/lifetime/WholeAppChartModel.h"
#include "dashboard/lifetime/WholeAppOverlay.h"
#include "ui/theme/Fonts.h"
#include "ui/theme/Palette.h"

#include <QFontMetricsF>

#include <gtest/gtest.h>

namespace qf {
namespace {

using test::dayAt;
using test::noonAt;
using test::reachedOn;
using test::releaseOn;

// The same id is written out inside the step ids below, so the two have to change together.
const QString kApp = QStringLiteral("101");

// The number at the end of the id matters: steps passed along the way come back from the model as
// plain numbers, such as 100 and 250.
QString downloadsStep(int n)
{
    return QStringLiteral("journey.101.downloads.") + QString::number(n);
}

QString salesStep(int n)
{
    return QStringLiteral("journey.101.sales.") + QString::number(n);
}

class WholeAppMarksTest : public ::testing::Test
{
protected:
    // Data from 4 March to the day before today, in the period given.
    WholeAppChartModel model(Period period, const QList<Milestone>& journey = {}, const QList<ReleaseEvent>& events = {},
                             const QString& lastDay = QStringLiteral("2025-06-02")) const
    {
        WholeAppChartInputs in;
        in.appleID = kApp;
        // Five a day makes bar heights easy to work out: June holds only the 1st and 2nd, so its
        // bar ends at 2 × 5 = 10.
        in.lifetime = test::steadyLifetime(QStringLiteral("2025-03-04"), lastDay, 5, 0);
        in.events = events;
        in.journey = journey;
        in.periods = {{kApp, period}};
        // Noon on 3 June leaves June unfinished, which is what makes the last month bucket
        // partial.
        in.now = noonAt(QStringLiteral("2025-06-03"));
        // The inputs get a bare pointer; the fixture keeps ownership for the length of the test.
        in.calendar = m_monday.get();
        in.locale = test::usEnglish();
        return WholeAppChartModel(in);
    }

    // Weeks start on Monday, so 9 April 2025 falls in the bucket that starts on 7 April.
    std::unique_ptr<icu::Calendar> m_monday = test::weeksFrom(UCAL_MONDAY);
};

// The bound is the first day with data, not the start of its bucket: 3 March lies inside the March
// bucket and is still dropped, while 4 March itself is kept. 31 April doesn't exist, so version
// 1.9 has no day to stand on.
TEST_F(WholeAppMarksTest, ReleasesBeforeTheFirstDayOrOnNoDayHaveNoMark)
{
    const WholeAppChartModel m = model(Period::months, {},
                                       {releaseOn(QStringLiteral("2.0"), QStringLiteral("2025-05-05")),
                                        releaseOn(QStringLiteral("1.9"), QStringLiteral("2025-04-31")),
                                        releaseOn(QStringLiteral("1.1"), QStringLiteral("2025-03-04")),
                                        releaseOn(QStringLiteral("1.0"), QStringLiteral("2025-03-03"))});
    QStringList versions;
    for (const ReleaseMark& mark : m.marks())
        versions.append(mark.event.version);
    EXPECT_EQ(versions, (QStringList{"2.0", "1.1"}));
    EXPECT_EQ(m.marks()[0].live, dayAt(QStringLiteral("2025-05-05")));
    // Releases are read out in the order they were given, here newest first.
    EXPECT_EQ(m.downloadsAccessibilityValue(), QStringLiteral("2.0 live May 5, 1.1 live Mar 4"));
}

TEST_F(WholeAppMarksTest, RulesAreDashedInTheVerdictsColour)
{
    const WholeAppChartModel m = model(Period::months, {},
                                       {releaseOn(QStringLiteral("3"), QStringLiteral("2025-05-05"), Verdict::overlapping),
                                        releaseOn(QStringLiteral("2"), QStringLiteral("2025-04-05"), Verdict::noClearChange),
                                        releaseOn(QStringLiteral("1"), QStringLiteral("2025-03-05"), Verdict::worse)});
    // Four bars (March to June) and three rules give seven marks, so rule i sits at index 4 + i
    // and the partial June bar at index 3.
    const std::vector<ChartMark> content = wholeAppChartContent(m, m.charts()[0], std::nullopt);
    // The four month bars come first, the rules after them.
    ASSERT_EQ(content.size(), 7u);
    EXPECT_TRUE(std::holds_alternative<RectMark>(content[3]));
    // One colour for each verdict, in the order of the releases above: overlapping, no clear
    // change, worse.
    const QList<QColor> expected{Palette::slate(), Palette::inkSecondary(), Palette::rust()};
    for (int i = 0; i < 3; ++i) {
        SCOPED_TRACE(i);
        const auto* rule = std::get_if<RuleMark>(&content[size_t(4 + i)]);
        ASSERT_TRUE(rule);
        EXPECT_EQ(rule->color.resolve(), expected[i]);
        EXPECT_DOUBLE_EQ(rule->width, 1.5);
        EXPECT_EQ(rule->dash, (QVector<qreal>{2, 2}));
        // Rules are placed in milliseconds since the epoch, the unit of the chart's time axis; a
        // double holds such values exactly, so plain equality works.
        EXPECT_EQ(rule->at, double(m.marks()[i].live.toMSecsSinceEpoch()));
    }
    const auto* partial = std::get_if<RectMark>(&content[3]);
    EXPECT_DOUBLE_EQ(partial->opacity, 0.4);
    EXPECT_DOUBLE_EQ(partial->y1, 10);
}

TEST_F(WholeAppMarksTest, CrowdedLabelsTakeThreeRowsThenOverlap)
{
    // The positions are out of order on purpose: the result has to come back sorted by x. The
    // number passed as the release's day is only filler.
    std::vector<std::pair<ReleaseEvent, double>> positioned;
    for (const double x : {104.0, 100.0, 106.0, 102.0})
        positioned.emplace_back(releaseOn(QStringLiteral("1.0"), QString::number(x)), x);
    const QList<ReleaseLabel> labels = releaseLabels(positioned, 50);
    ASSERT_EQ(labels.size(), 4);
    QList<double> xs;
    QList<int> rows;
    QList<double> above;
    for (const ReleaseLabel& label : labels) {
        xs.append(label.x);
        rows.append(label.row);
        above.append(50 - label.y);
    }
    EXPECT_EQ(xs, (QList<double>{100, 102, 104, 106}));
    // The first three labels are too close to share a row and take 0, 1 and 2. The fourth finds no
    // free row and goes back to 0, where it overlaps the first.
    EXPECT_EQ(rows, (QList<int>{0, 1, 2, 0}));
    // The lowest row sits 8 above the given height of 50 and each further row 13 higher: 8, 8 + 13
    // = 21, 8 + 26 = 34.
    EXPECT_EQ(above, (QList<double>{8, 21, 34, 8}));

    // Equal positions keep their order; labels far enough apart share the first row.
    const QList<ReleaseLabel> apart = releaseLabels({{releaseOn(QStringLiteral("b"), QStringLiteral("1")), 10},
                                                     {releaseOn(QStringLiteral("a"), QStringLiteral("1")), 10},
                                                     {releaseOn(QStringLiteral("c"), QStringLiteral("1")), 40}},
                                                    0);
    // Both "b" and "a" stand at 10, so a sort that isn't stable could swap them. "c" is 30 further
    // on and fits in the first row again.
    EXPECT_EQ(apart[0].event.version, QStringLiteral("b"));
    EXPECT_EQ(apart[1].row, 1);
    EXPECT_EQ(apart[2].row, 0);
}

TEST_F(WholeAppMarksTest, ReleaseLabelsStayInsideThePlot)
{
    const QRectF plot(20, 40, 300, 100);
    const QFontMetricsF metrics(Fonts::font(FontRole::detail));
    // Measured with the same font the box is given, so the expected edges hold whatever font the
    // platform supplies. The plot runs from 20 to 320, and a box centred on 21 or 319 would stick
    // out of it.
    const qreal width = metrics.horizontalAdvance(QStringLiteral("1.0")) + 1;
    const struct {
        double x;
        double left;
    } cases[] = {
        {21, 20},                        // the first release, at the plot's left edge
        {170, 170 - width / 2},          // centred over its tick where there is room
        {319, 320 - width},              // the last, at the right edge
    };
    for (const auto& c : cases) {
        const ReleaseLabel label{releaseOn(QStringLiteral("1.0"), QStringLiteral("2025-04-01")), c.x, 0, 32};
        const QRectF box = releaseLabelBox(label, metrics, plot);
        EXPECT_DOUBLE_EQ(box.left(), c.left) << c.x;
        EXPECT_DOUBLE_EQ(box.width(), width);
    }
}

TEST_F(WholeAppMarksTest, AKindsFirstStepHasNoFlag)
{
    // Both days lie within the data, so it is the step and not its date that keeps 1 from being
    // flagged. Being the lowest step listed isn't enough: in the weekly test below, 100 is the
    // lowest and still counts as passed.
    const WholeAppChartModel m = model(Period::months, {reachedOn(downloadsStep(10), QStringLiteral("10"), "2025-04-20"),
                                                        reachedOn(downloadsStep(1), QStringLiteral("1"), "2025-03-04")});
    ASSERT_EQ(m.flags().size(), 1);
    EXPECT_EQ(m.flags().firstKey(), dayAt(QStringLiteral("2025-04-01")));
    EXPECT_EQ(m.flags().first().first().id, downloadsStep(10));
}

TEST_F(WholeAppMarksTest, StepsOfOneKindInOneWeekMakeOneFlag)
{
    // Tuesday to Thursday of the week of Monday 7 April, listed newest first.
    const WholeAppChartModel m =
        model(Period::weeks, {reachedOn(downloadsStep(250), QStringLiteral("250 first-time downloads"), "2025-04-09"),
                              reachedOn(downloadsStep(500), QStringLiteral("500 first-time downloads"), "2025-04-09"),
                              reachedOn(downloadsStep(100), QStringLiteral("100 first-time downloads"), "2025-04-08")});
    ASSERT_EQ(m.flags().size(), 1);
    // `value()` returns a copy; binding it to a const reference keeps that copy alive to the end
    // of the test.
    const QList<Milestone>& flagged = m.flags().value(dayAt(QStringLiteral("2025-04-07")));
    ASSERT_EQ(flagged.size(), 1);
    EXPECT_DOUBLE_EQ(milestoneFlagDiameter(int(flagged.size())), 8);
    // The highest step carries the flag, although 250 is listed first and was reached on the same
    // day.
    EXPECT_EQ(flagged[0].id, downloadsStep(500));
    // The other steps of that week come back in ascending order, not in the order of the journey.
    EXPECT_EQ(m.alsoPassed().value(downloadsStep(500)), (QList<qint64>{100, 250}));
    EXPECT_EQ(alsoPassedText(m.alsoPassed().value(downloadsStep(500)), test::usEnglish()),
              QStringLiteral("also passed 100 and 250"));
    EXPECT_EQ(alsoPassedText({50, 1000, 2500}, test::usEnglish()), QStringLiteral("also passed 50, 1,000, and 2,500"));
}

TEST_F(WholeAppMarksTest, TwoKindsInOneMonthMakeOneFlagOfTwo)
{
    const WholeAppChartModel m =
        model(Period::months, {reachedOn(salesStep(10), QStringLiteral("10 sales"), "2025-05-20"),
                               reachedOn(downloadsStep(100), QStringLiteral("100 first-time downloads"), "2025-05-12"),
                               reachedOn(salesStep(5), QStringLiteral("5 sales"), "2025-04-02")});
    const QList<Milestone>& may = m.flags().value(dayAt(QStringLiteral("2025-05-01")));
    ASSERT_EQ(may.size(), 2);
    EXPECT_DOUBLE_EQ(milestoneFlagDiameter(int(may.size())), 13);
    // Kinds in the order they first appear in the journey.
    EXPECT_EQ(may[0].id, salesStep(10));
    EXPECT_EQ(may[1].id, downloadsStep(100));
    // The 5 sales of April fall in another month, so they aren't passed by May's flag. `value()`
    // gives an empty list whether the key is absent or holds nothing.
    EXPECT_EQ(m.alsoPassed().value(salesStep(10)), QList<qint64>());
    EXPECT_EQ(m.alsoPassed().value(downloadsStep(100)), QList<qint64>());
    // Buckets are read in date order, so April comes first. Within May the order of kinds decides,
    // which puts 20 May before 12 May.
    EXPECT_EQ(m.downloadsAccessibilityValue(), QStringLiteral("5 sales Apr 2, 10 sales May 20, 100 first-time downloads May 12"));
}

TEST_F(WholeAppMarksTest, FlagsOnlyFromTheFirstBucketOnAndOnlyForParsedDays)
{
    // Made by the usual helper and then stripped of its date, so the missing day is the one thing
    // that sets it apart.
    Milestone unreached = reachedOn(downloadsStep(50), QStringLiteral("50"), "2025-05-01");
    unreached.reached.reset();
    const WholeAppChartModel weeks =
        model(Period::weeks, {reachedOn(downloadsStep(25), QStringLiteral("25"), "2025-03-02"),
                              reachedOn(downloadsStep(30), QStringLiteral("30"), "2025-04-31"), unreached});
    // Sunday 2 March lies before the first week's Monday.
    EXPECT_TRUE(weeks.flags().isEmpty());
    // A dropped milestone must not turn up as a passed step either.
    EXPECT_TRUE(weeks.alsoPassed().isEmpty());
}

TEST_F(WholeAppMarksTest, AMilestoneOfTodayFlagsThePartialBucketWhenThereIsOne)
{
    // Today is 3 June but the data ends on 2 June, so the milestone is newer than the last day
    // charted.
    const QList<Milestone> journey{reachedOn(downloadsStep(500), QStringLiteral("500 first-time downloads"), "2025-06-03")};
    const WholeAppChartModel june = model(Period::months, journey);
    ASSERT_TRUE(june.buckets().last().partial);
    EXPECT_TRUE(june.flags().contains(june.buckets().last().start));

    // Without data this month there is no June bucket to carry a flag, but the milestone is
    // still read out.
    const WholeAppChartModel may = model(Period::months, journey, {}, QStringLiteral("2025-05-31"));
    const QDateTime juneStart = dayAt(QStringLiteral("2025-06-01"));
    EXPECT_EQ(may.buckets().last().start, dayAt(QStringLiteral("2025-05-01")));
    // Flags are keyed by the start of the milestone's period, worked out from its date, so a key
    // can exist without a bucket. Code that draws flags can't assume a match.
    EXPECT_TRUE(may.flags().contains(juneStart));
    EXPECT_EQ(may.downloadsAccessibilityValue(), QStringLiteral("500 first-time downloads Jun 3"));
}

TEST_F(WholeAppMarksTest, AHoverCardSitsBesideTheBucket)
{
    // In the left half the card starts 12 to the right of the position: 100 + 12 = 112. In the
    // right half it ends 12 before it: 500 - 12 - 150 = 338.
    EXPECT_DOUBLE_EQ(placeHoverCard(100, 800, 150), 112);
    EXPECT_DOUBLE_EQ(placeHoverCard(500, 800, 150), 338);
    EXPECT_DOUBLE_EQ(placeHoverCard(400, 800, 150), 238); // the middle counts as the right half
    // -30 + 12 = -18 would start outside the chart, so it is held at 0.
    EXPECT_DOUBLE_EQ(placeHoverCard(-30, 800, 150), 0);
}

TEST_F(WholeAppMarksTest, TheHoverDateIsReadFromThePlotsLeftEdge)
{
    TimeScale scale(dayAt(QStringLiteral("2025-04-01")), dayAt(QStringLiteral("2025-04-11")));
    scale.setRange(0, 100);
    // The plot starts at 20, so 70 is 50 into a range of 100: halfway through ten days, which is 6
    // April.
    EXPECT_EQ(chartHoverDate(QPointF(70, 5), 20, scale), dayAt(QStringLiteral("2025-04-06")));
    EXPECT_EQ(chartHoverDate(std::nullopt, 20, scale), std::nullopt);
}

} // namespace
} // namespace qf
