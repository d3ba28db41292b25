/*
 * Checks how a release event, a table of daily counts and a fixed present moment become the data
 * of a before/after bar chart, without drawing anything. The builder turns them into bars, two
 * average rules and labels, and the bubble and hover helpers then work from those bars. Averages
 * and window length come in with the event, while the table supplies the bar counts, so a test can
 * vary one without the other.
 */
#include "dashboard/release/ReleaseDownloadsChartModel.h"

#include "store/DayKey.h"
#include "support/TestClock.h"

#include <QTimeZone>

#include <gtest/gtest.h>

namespace qf {
namespace {

const icu::Locale kUS("en_US");
// 2025-06-15 12:00 Pacific.
const QDateTime kNow(QDate(2025, 6, 15), QTime(19, 0), QTimeZone::utc());

// The averages are set by hand and don't depend on the table a test passes, so the event's figures
// can be told from anything summed up from daily counts.
ReleaseEvent release(const QString& liveDay, int window = 14)
{
    ReleaseEvent e;
    e.appleID = QStringLiteral("101");
    e.version = QStringLiteral("2.4");
    e.liveDay = liveDay;
    e.windowDays = window;
    e.beforePerDay = 1.25;
    e.afterPerDay = 3.5;
    return e;
}

// The key must parse, because the result is dereferenced unchecked. The test of a bad key hands
// its string to the model instead.
QDateTime day(const char* key)
{
    return *dayFormatter().parse(QString::fromLatin1(key));
}

// Gives the clock reading in the zone whose midnights bound the days, so an expectation stays
// readable across a daylight saving change.
QString pacificWall(const QDateTime& instant)
{
    return instant.toTimeZone(QTimeZone("America/Los_Angeles")).toString(QStringLiteral("yyyy-MM-dd HH:mm"));
}

TEST(ReleaseDownloadsChartModelTest, BarsRulesAndColoursAroundTheLiveDay)
{
    struct Case
    {
        const char* live;
        qsizetype bars;
        qsizetype before;
        const char* lastBar;
        const char* afterEnd;
    };
    // With a window of 14, May 1 has April 17 to 30 before it and May 1 to 14 from it on, 28 bars.
    // For June 8 only June 8 to 14 have passed at kNow, so 14 + 7 = 21 bars remain.
    const Case cases[] = {
        {"2025-05-01", 28, 14, "2025-05-14", "2025-05-15"},
        // The window reaches past yesterday: the series stops there.
        {"2025-06-08", 21, 14, "2025-06-14", "2025-06-15"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.live);
        const ReleaseDownloadsChartModel model = releaseDownloadsChartModel(release(QString::fromLatin1(c.live)), {}, kNow, kUS);
        ASSERT_TRUE(model.valid);
        ASSERT_EQ(model.bars.size(), c.bars);
        for (qsizetype i = 0; i < model.bars.size(); ++i)
            EXPECT_EQ(model.bars[i].before, i < c.before) << i;
        // The live day is itself the first bar of the after side, at index 14, and both rules meet
        // at its start. A rule's end is exclusive: the after rule ends on the day following the
        // last bar.
        EXPECT_EQ(model.bars[c.before].day, day(c.live));
        EXPECT_EQ(model.bars.last().day, day(c.lastBar));
        EXPECT_EQ(model.afterRule.start, day(c.live));
        EXPECT_EQ(model.afterRule.end, day(c.afterEnd));
        EXPECT_EQ(model.beforeRule.start, model.bars.first().day);
        EXPECT_EQ(model.beforeRule.end, day(c.live));
        // 1.25 is exact in binary and lies halfway between 1.2 and 1.3; the tie goes to the even
        // digit.
        EXPECT_EQ(model.beforeRule.label, QStringLiteral("avg 1.2"));
        EXPECT_EQ(model.afterRule.label, QStringLiteral("avg 3.5"));
        EXPECT_EQ(model.afterRule.value, 3.5);
    }
    EXPECT_EQ(releaseDownloadsChartModel(release(QStringLiteral("2025-05-01")), {}, kNow, kUS).liveLabel,
              QStringLiteral("2.4 live \u00B7 May 1"));
}

TEST(ReleaseDownloadsChartModelTest, BarsKeepFiftyMinutesFreeOnAShortDay)
{
    // Clocks go forward on March 9, 2025, so that Pacific day lasts 23 hours. Start plus 24 hours
    // less 50 minutes would end the bar at 00:10 on March 10; its end has to be measured back from
    // the next midnight.
    const ReleaseDownloadsChartModel model =
        releaseDownloadsChartModel(release(QStringLiteral("2025-03-10"), 1), {}, kNow, kUS);
    ASSERT_EQ(model.bars.size(), 2);
    EXPECT_EQ(pacificWall(model.bars[0].start), QStringLiteral("2025-03-09 00:50"));
    EXPECT_EQ(pacificWall(model.bars[0].end), QStringLiteral("2025-03-09 23:10"));
}

TEST(ReleaseDownloadsChartModelTest, CountsFromTheTableAndZeroWithoutOne)
{
    ReleaseEvent e = release(QStringLiteral("2025-05-01"), 2);
    e.beforePerDay = 0;
    const DayTable table{{QStringLiteral("2025-04-30"), 4}, {QStringLiteral("2025-05-01"), 1}};
    const ReleaseDownloadsChartModel model = releaseDownloadsChartModel(e, table, kNow, kUS);
    QList<qint64> counts;
    for (const ReleaseDayBar& bar : model.bars)
        counts.append(bar.count);
    // April 29 to May 2 in order, with 0 for the days the table lacks. The before average stays 0,
    // though the table would give (0 + 4) / 2 = 2, since it is read from the event.
    EXPECT_EQ(counts, (QList<qint64>{0, 4, 1, 0}));
    EXPECT_EQ(model.beforeRule.value, 0);
    EXPECT_EQ(model.beforeRule.label, QStringLiteral("avg 0.0"));

    for (const ReleaseDayBar& bar : releaseDownloadsChartModel(e, {}, kNow, kUS).bars)
        EXPECT_EQ(bar.count, 0);

    // Already on sale where the data starts: the days before have no average at all.
    e.dataStart = true;
    // A true average of 0 reads "avg 0.0", so the empty label is what tells a missing average from
    // a zero one.
    const ReleaseDownloadsChartModel start = releaseDownloadsChartModel(e, table, kNow, kUS);
    EXPECT_EQ(start.beforeRule.label, QString());
    EXPECT_EQ(start.afterRule.label, model.afterRule.label);
}

TEST(ReleaseDownloadsChartModelTest, LiveDayThatDoesNotParseGivesAnEmptyPlot)
{
    // There is no month 13. The title is filled in all the same, so a chart without a plot still
    // has its heading.
    const ReleaseDownloadsChartModel model = releaseDownloadsChartModel(release(QStringLiteral("2025-13-01")), {}, kNow, kUS);
    EXPECT_FALSE(model.valid);
    EXPECT_TRUE(model.bars.isEmpty());
    EXPECT_EQ(model.title, QStringLiteral("First-time downloads per day"));
}

TEST(ReleaseDownloadsChartModelTest, BubbleAndHoveredDay)
{
    // Read in the fixture's own year, the dates need none.
    const test::TestClock clock(QDateTime(QDate(2025, 12, 20), QTime(20, 0), Qt::UTC));
    const DayTable table{{QStringLiteral("2025-04-30"), 1}, {QStringLiteral("2025-05-01"), 1234}};
    const ReleaseDownloadsChartModel model =
        releaseDownloadsChartModel(release(QStringLiteral("2025-05-01"), 2), table, kNow, kUS);
    ASSERT_EQ(model.bars.size(), 4);
    // The noun is not inflected: a count of 1 also reads "downloads".
    EXPECT_EQ(dayBubble(model.bars[1], kUS).title, QStringLiteral("1 downloads"));
    EXPECT_EQ(dayBubble(model.bars[1], kUS).subtitle, QStringLiteral("Apr 30 \u00B7 before"));
    EXPECT_EQ(dayBubble(model.bars[2], kUS).title, QStringLiteral("1,234 downloads"));
    EXPECT_EQ(dayBubble(model.bars[2], kUS).subtitle, QStringLiteral("May 1 \u00B7 after"));

    // Any moment of a series day picks that day; moments outside the series pick none.
    EXPECT_EQ(hoveredDayFor(day("2025-05-01").addSecs(5 * 3600), model.bars), day("2025-05-01"));
    // With a window of 2 the bars run from April 29 to May 2, so May 3 is the first day past them.
    EXPECT_EQ(hoveredDayFor(day("2025-05-03").addSecs(3600), model.bars), std::nullopt);
    EXPECT_EQ(hoveredDayFor(std::nullopt, model.bars), std::nullopt);
}

} // namespace
} // namespace qf
