/*
 * Pins down the two chart scales: the domain and ticks a linear scale picks for its data, and
 * where a time scale puts its marks, how it labels them and how it maps instants to positions. The
 * time tests build a scale from two UTC ends, ask it for marks and, for labels, hand those marks
 * back to it. Month marks are expected at midnight in Los Angeles while the inputs are in UTC, so
 * the hour in an input can decide whether a mark falls inside.
 */
#include "ui/chart/LinearScale.h"
#include "ui/chart/TimeScale.h"

#include <QTimeZone>

#include <gtest/gtest.h>

#include <unicode/calendar.h>

namespace qf {
namespace {

// The Z at the end of each text makes the result UTC; Qt would read a text without it as local
// time.
QDateTime utc(const char* iso)
{
    return QDateTime::fromString(QString::fromLatin1(iso), Qt::ISODate);
}

TEST(ScaleTest, LinearScaleRoundsOutwardToNiceSteps)
{
    // 1234 / 5 is 246.8, which gives a step of 200, and the end rounds up to 7 × 200 = 1400. The
    // count is a goal, not a limit: asking for 5 yields 8 ticks.
    const LinearScale bars = LinearScale::fitted(0, 1234, 5, true);
    EXPECT_DOUBLE_EQ(bars.domainStart(), 0);
    EXPECT_DOUBLE_EQ(bars.domainEnd(), 1400);
    EXPECT_EQ(bars.ticks(5), (std::vector<double>{0, 200, 400, 600, 800, 1000, 1200, 1400}));

    // 20 / 3 is 6.67, which gives a step of 5. With false as the last argument the domain is not
    // stretched to zero and starts at 480.
    const LinearScale line = LinearScale::fitted(480, 500, 3, false);
    EXPECT_DOUBLE_EQ(line.domainStart(), 480);
    EXPECT_DOUBLE_EQ(line.domainEnd(), 500);
    EXPECT_EQ(line.ticks(3), (std::vector<double>{480, 485, 490, 495, 500}));
}

TEST(ScaleTest, NiceStepsSwitchAtTheUsualThresholds)
{
    // The cases sit on both sides of each switch. A span per tick of 1.4 gives 1 and 1.5 gives 2;
    // 3.1 gives 2 and 3.2 gives 5; 7.0 gives 5 and 7.1 gives 10.
    const struct
    {
        double span;
        int count;
        double step;
    } cases[] = {
        {10, 10, 1}, {14, 10, 1}, {15, 10, 2}, {31, 10, 2}, {32, 10, 5}, {70, 10, 5}, {71, 10, 10}, {0.5, 5, 0.1},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.span);
        EXPECT_DOUBLE_EQ(LinearScale::niceStep(c.span, c.count), c.step);
    }
}

TEST(ScaleTest, EmptyAndNegativeDataStillGiveAUsableDomain)
{
    // Equal ends would leave no span to divide by when a value is turned into a position.
    const LinearScale zero = LinearScale::fitted(0, 0, 5, true);
    EXPECT_LT(zero.domainStart(), zero.domainEnd());
    // Zero is taken in from either side: for data wholly below it, zero becomes the end of the
    // domain.
    const LinearScale negative = LinearScale::fitted(-130, -20, 5, true);
    EXPECT_DOUBLE_EQ(negative.domainEnd(), 0);
    EXPECT_LE(negative.domainStart(), -130);
    // Without zero to stretch to, a single value gets room on both sides, so it does not lie on an
    // edge.
    const LinearScale flat = LinearScale::fitted(7, 7, 5, false);
    EXPECT_LT(flat.domainStart(), 7);
    EXPECT_GT(flat.domainEnd(), 7);
}

TEST(ScaleTest, LinearPositionAndValueAreInverse)
{
    const LinearScale s(0, 200, 300, 100); // y grows downwards
    EXPECT_DOUBLE_EQ(s.position(0), 300);
    EXPECT_DOUBLE_EQ(s.position(200), 100);
    // 57.5 lies at 300 − 57.5 = 242.5 on this scale, and 242.5 must lead back to 57.5.
    EXPECT_DOUBLE_EQ(s.value(s.position(57.5)), 57.5);
}

TEST(ScaleTest, MonthlyMarksFallOnPacificMidnights)
{
    const TimeScale scale(utc("2024-01-15T12:00:00Z"), utc("2024-06-20T00:00:00Z"));
    const TimeScale::Marks marks = scale.marks(TimeScale::Stride{TimeScale::Unit::month, 1});
    // January 1 lies before the start, so the marks are the first days of February to June. Hence
    // the + 2 in the expected month.
    ASSERT_EQ(marks.instants.size(), 5u);
    const QTimeZone pacific("America/Los_Angeles");
    for (size_t i = 0; i < marks.instants.size(); ++i) {
        const QDateTime local = QDateTime::fromMSecsSinceEpoch(marks.instants[i], pacific);
        SCOPED_TRACE(local.toString(Qt::ISODate).toStdString());
        EXPECT_EQ(local.date(), QDate(2024, int(i) + 2, 1));
        EXPECT_EQ(local.time(), QTime(0, 0));
    }
    // Before the March clock change Pacific is 8 hours behind UTC, after it 7.
    EXPECT_EQ(QDateTime::fromMSecsSinceEpoch(marks.instants[1], Qt::UTC), utc("2024-03-01T08:00:00Z"));
    EXPECT_EQ(QDateTime::fromMSecsSinceEpoch(marks.instants[2], Qt::UTC), utc("2024-04-01T07:00:00Z"));
}

TEST(ScaleTest, LabelsFollowTheStride)
{
    // 08:00 UTC on January 1 is midnight in Los Angeles, so the first mark falls exactly on the
    // start and must still be included.
    const TimeScale years(utc("2023-01-01T08:00:00Z"), utc("2025-12-31T08:00:00Z"));
    const TimeScale::Marks yearly = years.marks(TimeScale::Stride{TimeScale::Unit::year, 1});
    EXPECT_EQ(years.labels(yearly, icu::Locale("en_US")),
              (QStringList{QStringLiteral("2023"), QStringLiteral("2024"), QStringLiteral("2025")}));
    EXPECT_EQ(years.labels(yearly, icu::Locale("de_DE")),
              (QStringList{QStringLiteral("2023"), QStringLiteral("2024"), QStringLiteral("2025")}));

    const TimeScale months(utc("2024-11-10T00:00:00Z"), utc("2025-03-10T00:00:00Z"));
    const TimeScale::Marks monthly = months.marks(TimeScale::Stride{TimeScale::Unit::month, 1});
    // The year stands on the first label and again where it changes, at January; the months after
    // that go without.
    EXPECT_EQ(months.labels(monthly, icu::Locale("en_US")),
              (QStringList{QStringLiteral("Dec 2024"), QStringLiteral("Jan 2025"), QStringLiteral("Feb"),
                           QStringLiteral("Mar")}));

    // Midnight on March 5 in Los Angeles is 08:00 UTC, four hours before the end, so that day
    // still gets a mark.
    const TimeScale days(utc("2024-03-02T12:00:00Z"), utc("2024-03-05T12:00:00Z"));
    const TimeScale::Marks daily = days.marks(TimeScale::Stride{TimeScale::Unit::day, 1});
    EXPECT_EQ(days.labels(daily, icu::Locale("en_US")),
              (QStringList{QStringLiteral("Mar 3"), QStringLiteral("Mar 4"), QStringLiteral("Mar 5")}));
}

TEST(ScaleTest, AutomaticStrideGivesAboutTheAskedNumberOfMarks)
{
    const struct
    {
        const char* end;
        int count;
    } cases[] = {{"2024-01-20T00:00:00Z", 5}, {"2024-04-01T00:00:00Z", 5}, {"2027-01-01T00:00:00Z", 5},
                 {"2040-01-01T00:00:00Z", 4}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.end);
        const TimeScale scale(utc("2024-01-01T00:00:00Z"), utc(c.end));
        const size_t n = scale.marks(c.count).instants.size();
        // A wide band, because strides come in whole calendar units: 5 asked allows 2 to 10 marks,
        // 4 asked allows 2 to 8.
        EXPECT_GE(n, size_t(c.count) / 2);
        EXPECT_LE(n, size_t(c.count) * 2);
    }
}

TEST(ScaleTest, TimePositionRoundTripsWithinAMillisecond)
{
    // 1096 days on a range of 864 make one unit more than a day, so a millisecond survives only if
    // positions keep their fractions.
    const TimeScale scale(utc("2021-05-01T00:00:00Z"), utc("2024-05-01T00:00:00Z"), 36, 900);
    const QDateTime start = utc("2021-04-20T03:00:00Z");
    // The steps of about 66 days begin before the domain and run past its end, so positions
    // outside it must convert back too and may not be clamped.
    for (int i = 0; i < 20; ++i) {
        const QDateTime t = start.addSecs(qint64(i) * 5'700'001).addMSecs(i * 37);
        SCOPED_TRACE(t.toString(Qt::ISODateWithMs).toStdString());
        EXPECT_LE(std::abs(scale.instant(scale.position(t)).msecsTo(t)), 1);
    }
}

} // namespace
} // namespace qf
