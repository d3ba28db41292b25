/*
 * Checks how WholeAppChartModel turns one app's daily totals, releases, milestones and stored
 * period choice into what the history card draws, without building a widget. A test takes inputs
 * from the fixture, changes the fields it is about, and reads a model built from them; a later
 * change to the inputs is checked by building another model. Days are grouped into buckets, and
 * the range, bar geometry, hover lookup and captions are then compared with values that follow
 * from those buckets. The current moment, calendar and locale are passed in as well, so the
 * expected dates and texts are fixed.
 */
#include "HistoryFixtures.h"

#include "dashboard/lifetime/WholeAppChart.h"
#include "dashboard/lifetime/WholeAppChartModel.h"
#include "store/DayKey.h"
#include "ui/chart/TimeScale.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>

namespace qf {
namespace {

using test::dayAt;
using test::noonAt;

const QString kApp = QStringLiteral("101");

class WholeAppChartModelTest : public ::testing::Test
{
protected:
    // Leaves periods, formatMoney, base, events and journey at their defaults, so a test that
    // needs them sets them itself. The calendar is handed over as a raw pointer while the fixture
    // keeps ownership.
    WholeAppChartInputs inputs(const Lifetime& lifetime, const QString& today) const
    {
        WholeAppChartInputs in;
        in.appleID = kApp;
        in.lifetime = lifetime;
        in.now = noonAt(today);
        in.calendar = m_sunday.get();
        in.locale = test::usEnglish();
        return in;
    }

    std::unique_ptr<icu::Calendar> m_sunday = test::weeksFrom(UCAL_SUNDAY);
    std::unique_ptr<icu::Calendar> m_monday = test::weeksFrom(UCAL_MONDAY);
};

TEST_F(WholeAppChartModelTest, TheAgeOfTheAppChoosesThePeriodUntilOneIsPicked)
{
    const QString today = QStringLiteral("2025-06-03");
    const struct
    {
        // Days from the app's first day to today. The pairs sit on both sides of each limit: 60 is
        // the last age shown in days, 420 the last in weeks and 1800 the last in months.
        qint64 age;
        Period period;
    } cases[] = {{60, Period::days},    {61, Period::weeks},   {420, Period::weeks},
                 {421, Period::months}, {1800, Period::months}, {1801, Period::years}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.age);
        // The lifetime covers just this one day, so the period can only come from its distance to
        // now, not from the span of the data. With age 60 the first day is 2025-04-04.
        const QString first = shiftDay(today, -c.age);
        EXPECT_EQ(WholeAppChartModel(inputs(test::steadyLifetime(first, first, 1, 0), today)).period(), c.period);
    }

    // A stored choice wins over the age; an app without one keeps following its age.
    WholeAppChartInputs picked = inputs(test::steadyLifetime(shiftDay(today, -30), today, 1, 0), today);
    // Choices are kept by app ID. The second entry shows that another app's choice of years does
    // not leak into this one.
    picked.periods = {{kApp, Period::weeks}, {QStringLiteral("202"), Period::years}};
    EXPECT_EQ(WholeAppChartModel(picked).period(), Period::weeks);
    // 303 has no entry in the map, so the 30 days of age decide again and give days.
    picked.appleID = QStringLiteral("303");
    EXPECT_EQ(WholeAppChartModel(picked).period(), Period::days);
    // A first day that cannot be parsed falls back to days rather than failing.
    EXPECT_EQ(WholeAppChartModel::defaultPeriod(QStringLiteral("not a day"), noonAt(today)), Period::days);
}

TEST_F(WholeAppChartModelTest, ChartsFollowMoneyAndSubscriptions)
{
    const QString today = QStringLiteral("2025-06-03");
    // Each day brings 3 downloads and 1.5 in proceeds; the May readouts below are sums of these.
    Lifetime lifetime = test::steadyLifetime(QStringLiteral("2025-03-04"), QStringLiteral("2025-06-02"), 3, 1.5);
    WholeAppChartInputs in = inputs(lifetime, today);
    in.periods = {{kApp, Period::months}};

    // The lifetime already holds proceeds, but without a money formatter the model offers no chart
    // for them.
    const WholeAppChartModel free(in);
    ASSERT_EQ(free.charts().size(), 1);
    EXPECT_EQ(free.charts()[0].caption, QStringLiteral("First-time downloads"));

    in.formatMoney = test::dollars();
    in.base = QStringLiteral("EUR");
    // A single recorded day in May is enough to add the two subscription charts, and it supplies
    // both of their May values.
    in.lifetime.subscriptions.insert(dayAt(QStringLiteral("2025-05-02")), SubscriptionTotals{37, 3});
    const WholeAppChartModel all(in);
    QStringList captions;
    QList<int> heights;
    QList<bool> flagged;
    for (const WholeAppChartSpec& spec : all.charts()) {
        captions.append(spec.caption);
        // Padding and height are added because together they are the space a chart takes: 248 for
        // the downloads, which also carry the flags, and 140 for each of the others.
        heights.append(spec.topPadding + spec.height);
        flagged.append(spec.flagged);
    }
    EXPECT_EQ(captions, (QStringList{"First-time downloads", "Proceeds, EUR", "Paying subscribers, end of each month",
                                     "Cancellations"}));
    EXPECT_EQ(heights, (QList<int>{248, 140, 140, 140}));
    EXPECT_EQ(flagged, (QList<bool>{true, false, false, false}));

    // The readouts of the May bucket.
    const Bucket& may = all.buckets()[2];
    QStringList readouts;
    for (const WholeAppChartSpec& spec : all.charts())
        readouts.append(spec.readout(spec.value(may)));
    // May has 31 days: 31 * 3 = 93 downloads and 31 * 1.5 = 46.50. The dollar sign comes from the
    // formatter passed in; base only affects the caption, which is why EUR and $ can appear
    // together here.
    EXPECT_EQ(readouts, (QStringList{"93 downloads", "$46.50", "37 paying", "3 cancellations"}));

    // Bars of the converted part name the sales they leave out.
    in.lifetime.unconverted = {QStringLiteral("TWD"), QStringLiteral("JPY")};
    // The currencies are named in alphabetical order, although TWD was written first.
    EXPECT_EQ(WholeAppChartModel(in).charts()[1].caption, QStringLiteral("Proceeds, EUR \u00B7 leaves out JPY, TWD"));
}

TEST_F(WholeAppChartModelTest, TheCurrentMonthIsPartialAndTheRangeEndsWithItsMonth)
{
    WholeAppChartInputs in =
        inputs(test::steadyLifetime(QStringLiteral("2025-03-04"), QStringLiteral("2025-06-02"), 2, 0),
               QStringLiteral("2025-06-03"));
    in.periods = {{kApp, Period::months}};
    const WholeAppChartModel model(in);
    // March to June. June has data for the 1st and 2nd only, yet it gets a bucket of its own.
    ASSERT_EQ(model.buckets().size(), 4);
    const Bucket& june = model.buckets().last();
    EXPECT_EQ(june.start, dayAt(QStringLiteral("2025-06-01")));
    EXPECT_TRUE(june.partial);
    // With nothing hovered, a partial bar is drawn at 0.4.
    EXPECT_DOUBLE_EQ(WholeAppChartModel::barOpacity(june, std::nullopt), 0.4);
    EXPECT_EQ(model.subtitle(), QStringLiteral("\u00B7 Per month since Mar 4, releases as dashed lines, milestones as "
                                               "flags; this month so far is lighter"));
    // The range is widened to whole buckets: it starts on March 1 although data begins on March 4,
    // and it ends where July starts, not at now or at the last day with data.
    EXPECT_EQ(model.rangeStart(), dayAt(QStringLiteral("2025-03-01")));
    EXPECT_EQ(model.rangeEnd(), dayAt(QStringLiteral("2025-07-01")));

    // Data up to the end of May: no bucket for June, nothing partial.
    in.lifetime = test::steadyLifetime(QStringLiteral("2025-03-04"), QStringLiteral("2025-05-31"), 2, 0);
    const WholeAppChartModel complete(in);
    EXPECT_FALSE(complete.buckets().last().partial);
    // The closing clause about the lighter month goes away together with the partial bucket.
    EXPECT_EQ(complete.subtitle(),
              QStringLiteral("\u00B7 Per month since Mar 4, releases as dashed lines, milestones as flags"));
    // Now is still June 3, so the end follows the last bucket and not the clock.
    EXPECT_EQ(complete.rangeEnd(), dayAt(QStringLiteral("2025-06-01")));
}

TEST_F(WholeAppChartModelTest, WithoutBucketsTheRangeIsTheOneCurrentMoment)
{
    Lifetime lifetime;
    // A first day without daily totals: the app is known, but there is nothing to group.
    lifetime.firstDay = QStringLiteral("2025-06-03");
    WholeAppChartInputs in = inputs(lifetime, QStringLiteral("2025-06-03"));
    in.formatMoney = test::dollars();
    in.events = {test::releaseOn(QStringLiteral("1.0"), QStringLiteral("2025-06-03"))};
    in.journey = {test::reachedOn(QStringLiteral("journey.101.downloads.10"), QStringLiteral("10 first-time downloads"),
                                  QStringLiteral("2025-06-03"))};
    const WholeAppChartModel model(in);
    EXPECT_TRUE(model.buckets().isEmpty());
    EXPECT_EQ(model.rangeStart(), in.now);
    EXPECT_EQ(model.rangeEnd(), in.now);
    // Which charts exist depends on the inputs and not on the buckets: downloads, plus proceeds
    // because a formatter is set. There are no subscriptions, so those two charts are left out.
    EXPECT_EQ(model.charts().size(), 2);
    // Start and end coincide, so even the range's own moment lies in no bucket.
    EXPECT_EQ(model.hoverBar(in.now), std::nullopt);
    // Reached at midnight, before the range's one moment.
    EXPECT_TRUE(model.flags().isEmpty());
    EXPECT_EQ(model.marks().size(), 1);
}

TEST_F(WholeAppChartModelTest, HoveringDimsEveryOtherBar)
{
    // The first field is the start, by which barOpacity recognises the hovered bar; the last says
    // whether the bucket is partial.
    const Bucket complete{dayAt(QStringLiteral("2025-05-01")), 1, 0, 0, 0, false};
    const Bucket other{dayAt(QStringLiteral("2025-04-01")), 1, 0, 0, 0, false};
    const Bucket partial{dayAt(QStringLiteral("2025-06-01")), 1, 0, 0, 0, true};
    const std::optional<QDateTime> onComplete = complete.start;
    const std::optional<QDateTime> onPartial = partial.start;
    EXPECT_DOUBLE_EQ(WholeAppChartModel::barOpacity(complete, onComplete), 1.0);
    EXPECT_DOUBLE_EQ(WholeAppChartModel::barOpacity(other, onComplete), 0.45);
    // The two reductions multiply: 0.4 for partial times 0.45 for not hovered gives 0.18.
    EXPECT_DOUBLE_EQ(WholeAppChartModel::barOpacity(partial, onComplete), 0.18);
    // Hovering lifts only the dimming. A partial bar stays at 0.4 and does not become opaque.
    EXPECT_DOUBLE_EQ(WholeAppChartModel::barOpacity(partial, onPartial), 0.4);
    EXPECT_DOUBLE_EQ(WholeAppChartModel::barOpacity(other, std::nullopt), 1.0);
}

TEST_F(WholeAppChartModelTest, BarsLeaveOutATenthAndMoreOfTheirOwnDay)
{
    WholeAppChartInputs in = inputs(Lifetime(), QStringLiteral("2025-12-01"));
    in.lifetime.firstDay = QStringLiteral("2025-03-08");
    // In the United States clocks go forward on March 9 and back on November 2, so these days last
    // 23 and 25 hours. The expectations hold only when the tests run in a zone with those changes.
    in.lifetime.daily = {{dayAt(QStringLiteral("2025-03-09")), {5, 0}},
                         {dayAt(QStringLiteral("2025-03-10")), {5, 0}},
                         {dayAt(QStringLiteral("2025-11-02")), {5, 0}}};
    in.periods = {{kApp, Period::days}};
    const WholeAppChartModel model(in);
    // Days without data get no bucket, neither the first day, March 8, nor the months before
    // November.
    ASSERT_EQ(model.buckets().size(), 3);
    const double hour = 3600.0 * 1000.0;
    const struct
    {
        qsizetype index;
        double hours;
    } cases[] = {{0, 23}, {1, 24}, {2, 25}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.index);
        const double start = double(model.buckets()[c.index].start.toMSecsSinceEpoch());
        const auto [x0, x1] = model.barSpan(c.index);
        // The gap scales with the real length of the day. For 23 hours the bar starts 2.76 hours
        // in and is 17.48 hours wide, which leaves another 2.76 hours at the end; its middle is at
        // 11.5 hours. A fixed 24 hours would fail the first and last case.
        EXPECT_DOUBLE_EQ(x0 - start, 0.12 * c.hours * hour);
        EXPECT_DOUBLE_EQ(x1 - x0, 0.76 * c.hours * hour);
        EXPECT_DOUBLE_EQ(model.middleMs(c.index) - start, c.hours * hour / 2);
    }
}

TEST_F(WholeAppChartModelTest, WeeksStartOnTheCalendarsFirstWeekday)
{
    WholeAppChartInputs in =
        inputs(test::steadyLifetime(QStringLiteral("2025-03-04"), QStringLiteral("2025-03-04"), 1, 0),
               QStringLiteral("2025-06-03"));
    in.periods = {{kApp, Period::weeks}};
    // March 4, 2025 is a Tuesday, so its week starts on March 3 when weeks begin on Monday and on
    // March 2 when they begin on Sunday.
    in.calendar = m_monday.get();
    const WholeAppChartModel monday(in);
    ASSERT_EQ(monday.buckets().size(), 1);
    EXPECT_EQ(monday.buckets()[0].start, dayAt(QStringLiteral("2025-03-03")));
    // One bucket spans a whole week, so the range ends seven days after its start.
    EXPECT_EQ(monday.rangeEnd(), dayAt(QStringLiteral("2025-03-10")));
    in.calendar = m_sunday.get();
    EXPECT_EQ(WholeAppChartModel(in).buckets()[0].start, dayAt(QStringLiteral("2025-03-02")));
}

TEST_F(WholeAppChartModelTest, HoverFindsTheBucketUnderTheDate)
{
    WholeAppChartInputs in = inputs(Lifetime(), QStringLiteral("2025-06-03"));
    in.lifetime.firstDay = QStringLiteral("2025-03-04");
    // Weeks of 2 and 16 March, none in between.
    in.lifetime.daily = {{dayAt(QStringLiteral("2025-03-04")), {1, 0}}, {dayAt(QStringLiteral("2025-03-18")), {1, 0}}};
    in.periods = {{kApp, Period::weeks}};
    const WholeAppChartModel model(in);
    // Saturday noon, still inside the week that began on Sunday, March 2. The result is the start
    // of the bucket, not the date asked for.
    EXPECT_EQ(model.hoverBar(noonAt(QStringLiteral("2025-03-08"))), dayAt(QStringLiteral("2025-03-02")));
    // A bucket includes its own start; the check on March 23 below shows that it excludes its end.
    EXPECT_EQ(model.hoverBar(dayAt(QStringLiteral("2025-03-16"))), dayAt(QStringLiteral("2025-03-16")));
    EXPECT_EQ(model.hoverBar(noonAt(QStringLiteral("2025-03-11"))), std::nullopt); // a week without data
    EXPECT_EQ(model.hoverBar(noonAt(QStringLiteral("2025-03-01"))), std::nullopt);
    EXPECT_EQ(model.hoverBar(dayAt(QStringLiteral("2025-03-23"))), std::nullopt); // where the range ends
    EXPECT_EQ(model.hoverBar(std::nullopt), std::nullopt);
}

TEST_F(WholeAppChartModelTest, Labels)
{
    EXPECT_EQ(compactAxisLabel(1234, test::usEnglish()), QStringLiteral("1.2K"));
    EXPECT_EQ(compactAxisLabel(0, test::usEnglish()), QStringLiteral("0"));
    // An undefined number gives no axis label at all, whereas countText below reads it as zero.
    EXPECT_EQ(compactAxisLabel(std::numeric_limits<double>::quiet_NaN(), test::usEnglish()), QString());
    EXPECT_EQ(countText(1240, QStringLiteral(" downloads"), test::usEnglish()), QStringLiteral("1,240 downloads"));
    EXPECT_EQ(countText(std::numeric_limits<double>::quiet_NaN(), QStringLiteral(" paying"), test::usEnglish()),
              QStringLiteral("0 paying"));

    // Years read as the year alone, even over a range short enough for monthly marks.
    for (const char* end : {"2031-01-01", "2026-01-01"}) {
        SCOPED_TRACE(end);
        const TimeScale scale(dayAt(QStringLiteral("2025-01-01")), dayAt(QString::fromLatin1(end)));
        const ChartView::XAxis axis = wholeAppXAxis(Period::years, false, scale);
        // Years fix their own stride, so six years and a single year are both labelled by year.
        // The months case further down leaves the stride unset.
        ASSERT_TRUE(axis.stride);
        const QStringList labels = scale.labels(scale.marks(*axis.stride), test::usEnglish());
        ASSERT_FALSE(labels.isEmpty());
        EXPECT_EQ(labels.first(), QStringLiteral("2025"));
    }
    // The second argument is what moves the labels; here it gives an offset of 22.
    EXPECT_DOUBLE_EQ(wholeAppXAxis(Period::months, true, TimeScale()).labelOffset, 22);
    EXPECT_FALSE(wholeAppXAxis(Period::months, false, TimeScale()).stride);
}

TEST_F(WholeAppChartModelTest, AccessibilityNamesEachChartAndReadsTheDownloadsMarks)
{
    WholeAppChartInputs in =
        inputs(test::steadyLifetime(QStringLiteral("2025-03-04"), QStringLiteral("2025-06-02"), 12, 0),
               QStringLiteral("2025-06-03"));
    in.periods = {{kApp, Period::months}};
    in.events = {test::releaseOn(QStringLiteral("2.2"), QStringLiteral("2025-05-05")),
                 test::releaseOn(QStringLiteral("2.1"), QStringLiteral("2025-03-31"))};
    in.journey = {test::reachedOn(QStringLiteral("journey.101.downloads.1000"),
                                  QStringLiteral("1,000 first-time downloads"), QStringLiteral("2025-04-02"))};
    const WholeAppChartModel model(in);
    EXPECT_EQ(model.charts()[0].accessibilityLabel, QStringLiteral("First-time downloads per month since Mar 4"));
    // Releases come first, newest first, followed by the milestones. Dates carry no year.
    EXPECT_EQ(model.downloadsAccessibilityValue(),
              QStringLiteral("2.2 live May 5, 2.1 live Mar 31, 1,000 first-time downloads Apr 2"));
}

} // namespace
} // namespace qf
