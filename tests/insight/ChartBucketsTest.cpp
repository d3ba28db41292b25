/*
 * Checks how daily downloads, proceeds and subscriptions are gathered into chart buckets of days,
 * weeks, months or years, along with runs of day counts, bucket titles and the placing of labels.
 * A bucket starts at midnight in California on the first day of its period, and the calendar
 * passed in decides which weekday starts a week. Only periods with data get a bucket, and the one
 * that holds `now` is marked partial. The tests pass `now` in, so they do not depend on the date
 * they run.
 */
#include "insight/ChartBuckets.h"

#include <gtest/gtest.h>
#include <limits>
#include <memory>

namespace qf {
namespace {

const icu::Locale kUS("en_US");

QDateTime dateOf(const char* key)
{
    return *dayFormatter().parse(QString::fromLatin1(key));
}

// Noon in California on the day.
QDateTime noonOf(const char* key)
{
    // These are twelve elapsed hours: on 9 March 2025 they end at 13:00 and on 2 November at
    // 11:00, both still within the day.
    return dateOf(key).addSecs(12 * 3600);
}

std::unique_ptr<icu::Calendar> weekStartingOn(UCalendarDaysOfWeek first)
{
    // Works on a clone, which the caller then owns, so the calendar it was copied from keeps its
    // own first weekday.
    std::unique_ptr<icu::Calendar> calendar(pacificCalendar().clone());
    calendar->setFirstDayOfWeek(first);
    return calendar;
}

QList<QDateTime> starts(const QList<Bucket>& buckets)
{
    QList<QDateTime> result;
    for (const Bucket& bucket : buckets)
        result.append(bucket.start);
    return result;
}

TEST(ChartBucketsTest, PeriodRawValues)
{
    QStringList raw;
    for (Period period : allPeriods()) {
        raw.append(rawValue(period));
        EXPECT_EQ(periodFromRawValue(rawValue(period)), period);
    }
    EXPECT_EQ(raw, (QStringList{"Days", "Weeks", "Months", "Years"}));
    EXPECT_EQ(periodFromRawValue(u"days"), std::nullopt);
    EXPECT_EQ(periodFromRawValue(u"Week"), std::nullopt);
}

TEST(ChartBucketsTest, WeeksStartOnTheCalendarsFirstWeekday)
{
    // Sunday 2 and Monday 3 March 2025.
    const DailySeries daily{{dateOf("2025-03-02"), {4, 1.5}}, {dateOf("2025-03-03"), {6, 2}}};
    const QDateTime now = noonOf("2025-06-01");

    // With weeks from Monday, Sunday 2 March closes the week of 24 February and Monday opens the
    // next. The bucket fields are start, downloads, proceeds, paying, cancellations and partial;
    // `now` is in June, so neither bucket is partial.
    const auto monday = weekStartingOn(UCAL_MONDAY);
    const QList<Bucket> split = buildBuckets(daily, Period::weeks, now, {}, *monday);
    ASSERT_EQ(split.size(), 2);
    EXPECT_EQ(split[0], (Bucket{dateOf("2025-02-24"), 4, 1.5, 0, 0, false}));
    EXPECT_EQ(split[1], (Bucket{dateOf("2025-03-03"), 6, 2, 0, 0, false}));

    // With weeks from Sunday, both days fall in the week of 2 March and add up: 4 + 6 downloads,
    // 1.5 + 2 proceeds.
    const auto sunday = weekStartingOn(UCAL_SUNDAY);
    const QList<Bucket> together = buildBuckets(daily, Period::weeks, now, {}, *sunday);
    ASSERT_EQ(together.size(), 1);
    EXPECT_EQ(together[0], (Bucket{dateOf("2025-03-02"), 10, 3.5, 0, 0, false}));

    // The locales' own first weekdays give the same.
    EXPECT_EQ(starts(buildBuckets(daily, Period::weeks, now, {}, *makeWeekCalendar(icu::Locale("de_DE")))),
              starts(split));
    EXPECT_EQ(starts(buildBuckets(daily, Period::weeks, now, {}, *makeWeekCalendar(kUS))), starts(together));
}

TEST(ChartBucketsTest, BoundariesFallAtPacificMidnight)
{
    // The clocks went forward on Sunday 9 March 2025 and back on Sunday 2 November; a week or
    // a month that starts before a change still starts at midnight in California.
    const DailySeries daily{
        {dateOf("2025-03-12"), {1, 0}}, {dateOf("2025-11-05"), {1, 0}}, {dateOf("2025-01-01"), {1, 0}}};
    const auto sunday = weekStartingOn(UCAL_SUNDAY);
    const QDateTime now = noonOf("2026-01-01");
    // A week may start before the first day of data, even in another year: 1 January 2025 is a
    // Wednesday, so its week starts on 29 December 2024.
    EXPECT_EQ(starts(buildBuckets(daily, Period::weeks, now, {}, *sunday)),
              (QList<QDateTime>{dateOf("2024-12-29"), dateOf("2025-03-09"), dateOf("2025-11-02")}));
    EXPECT_EQ(starts(buildBuckets(daily, Period::months, now, {}, *sunday)),
              (QList<QDateTime>{dateOf("2025-01-01"), dateOf("2025-03-01"), dateOf("2025-11-01")}));
    EXPECT_EQ(starts(buildBuckets(daily, Period::years, now, {}, *sunday)),
              QList<QDateTime>{dateOf("2025-01-01")});
    // The clocks change at 02:00, after the day has begun, so midnight is still at UTC-8 on 9
    // March and still at UTC-7 on 2 November.
    EXPECT_EQ(dateOf("2025-03-09").toUTC().time(), QTime(8, 0));
    EXPECT_EQ(dateOf("2025-11-02").toUTC().time(), QTime(7, 0));
}

TEST(ChartBucketsTest, AnIntervalEndsWhereTheNextStarts)
{
    const auto monday = weekStartingOn(UCAL_MONDAY);
    struct Case
    {
        const char* inside;
        Period period;
        const char* start;
        const char* end;
        qint64 hours;
    };
    // The hours are elapsed time. The weeks and months listed hold no clock change, and over the
    // year 2024 the two changes cancel out, leaving 366 full days.
    const Case cases[] = {
        {"2025-03-09", Period::days, "2025-03-09", "2025-03-10", 23}, // clocks forward
        {"2025-11-02", Period::days, "2025-11-02", "2025-11-03", 25}, // clocks back
        {"2025-03-01", Period::weeks, "2025-02-24", "2025-03-03", 7 * 24},
        {"2024-02-29", Period::months, "2024-02-01", "2024-03-01", 29 * 24},
        {"2025-02-10", Period::months, "2025-02-01", "2025-03-01", 28 * 24},
        {"2025-12-31", Period::months, "2025-12-01", "2026-01-01", 31 * 24},
        {"2024-07-04", Period::years, "2024-01-01", "2025-01-01", 366 * 24},
    };
    // One object answers all the cases, which jump back and forth in time and between periods, so
    // an answer must not depend on the question before it.
    PeriodCalendar calendar(*monday);
    for (const Case& c : cases) {
        SCOPED_TRACE(c.inside);
        const std::optional<PeriodInterval> interval = calendar.interval(noonOf(c.inside), c.period);
        ASSERT_TRUE(interval);
        EXPECT_EQ(interval->start, dateOf(c.start));
        EXPECT_EQ(interval->end, dateOf(c.end));
        EXPECT_EQ(interval->durationMs(), c.hours * 3600 * 1000);
        EXPECT_EQ(periodStart(noonOf(c.inside), c.period, *monday), interval->start);
        EXPECT_EQ(periodEnd(noonOf(c.inside), c.period, *monday), interval->end);
        // The first instant belongs to its own interval, the end to the next one.
        EXPECT_EQ(calendar.interval(interval->start, c.period)->start, interval->start);
        EXPECT_EQ(calendar.interval(interval->end, c.period)->start, interval->end);
    }
    // An invalid date belongs to no interval, so callers have to check the result before using it.
    EXPECT_EQ(calendar.interval(QDateTime(), Period::days), std::nullopt);
}

TEST(ChartBucketsTest, OnlyTheBucketOfNowIsPartial)
{
    const DailySeries daily{
        {dateOf("2025-04-30"), {1, 0}}, {dateOf("2025-05-01"), {2, 0}}, {dateOf("2025-05-09"), {3, 0}}};
    const auto calendar = weekStartingOn(UCAL_SUNDAY);
    // May holds the 10th, so its sum of 2 + 3 may still grow; April is over.
    const QList<Bucket> months = buildBuckets(daily, Period::months, noonOf("2025-05-10"), {}, *calendar);
    ASSERT_EQ(months.size(), 2);
    EXPECT_FALSE(months[0].partial);
    EXPECT_TRUE(months[1].partial);
    EXPECT_EQ(months[1].downloads, 5);

    // Days: partial only when the series holds today, even at 23:59 in California.
    const QDateTime lateOnMay9 = dateOf("2025-05-10").addSecs(-60);
    const QList<Bucket> days = buildBuckets(daily, Period::days, lateOnMay9, {}, *calendar);
    ASSERT_EQ(days.size(), 3);
    EXPECT_EQ((QList<bool>{days[0].partial, days[1].partial, days[2].partial}),
              (QList<bool>{false, false, true}));
    for (const Bucket& bucket : buildBuckets(daily, Period::days, noonOf("2025-05-10"), {}, *calendar))
        EXPECT_FALSE(bucket.partial);

    EXPECT_TRUE(buildBuckets({}, Period::weeks, noonOf("2025-05-10"), {}, *calendar).isEmpty());
}

TEST(ChartBucketsTest, SubscriptionsGivePayingOfTheLatestDayAndSumCancellations)
{
    const auto monday = weekStartingOn(UCAL_MONDAY);
    // Monday 3 and Friday 7 March in one week; a week with subscriptions only still gets a bucket.
    const SubscriptionSeries subscriptions{
        {dateOf("2025-03-07"), {42, 3}}, {dateOf("2025-03-03"), {40, 2}}, {dateOf("2025-03-12"), {41, 1}}};
    const DailySeries daily{{dateOf("2025-03-04"), {5, 1}}};
    // Paying is a level, so the week takes Friday's 42 and does not add Monday's 40; cancellations
    // are events and add up to 3 + 2 = 5. The week of 10 March has no sales, so its downloads and
    // proceeds are 0.
    const QList<Bucket> buckets =
        buildBuckets(daily, Period::weeks, noonOf("2025-03-12"), subscriptions, *monday);
    ASSERT_EQ(buckets.size(), 2);
    EXPECT_EQ(buckets[0], (Bucket{dateOf("2025-03-03"), 5, 1, 42, 5, false}));
    EXPECT_EQ(buckets[1], (Bucket{dateOf("2025-03-10"), 0, 0, 41, 1, true}));
}

TEST(ChartBucketsTest, EveryInstantLandsInTheBucketOfItsOwnPeriod)
{
    // Two years of days through clock changes and a leap day, at midnight, at noon and 23 h 59 min
    // after midnight (on a short day, the next day's first hour); the subscriptions, read after
    // the sales, start over from the first day.
    DailySeries daily;
    SubscriptionSeries subscriptions;
    const qint64 offsets[] = {0, 12 * 3600, 24 * 3600 - 60};
    for (QDate day(2023, 12, 20); day <= QDate(2025, 12, 10); day = day.addDays(1)) {
        const QDateTime midnight = dateOf(day.toString(Qt::ISODate).toLatin1().constData());
        // The day of the month picks the offset, and the subscription gets the one after it. On
        // Sunday 10 March 2024 the subscription's index is (10 + 1) % 3 = 2; that day has 23
        // hours, so the instant is 00:59 on Monday and belongs to the next week.
        const qint64 offset = offsets[day.day() % 3];
        daily.insert(midnight.addSecs(offset), {1, 0});
        subscriptions.insert(midnight.addSecs(offsets[(day.day() + 1) % 3]), {0, 1});
    }
    const auto monday = weekStartingOn(UCAL_MONDAY);
    for (const Period period : {Period::weeks, Period::months, Period::years}) {
        SCOPED_TRACE(rawValue(period).toStdString());
        // The expected sums look up each instant on its own, independent of the buckets. An entry
        // holds one download or one cancellation, so a sum is a count of instants.
        QMap<QDateTime, qint64> expectedDownloads;
        for (auto it = daily.cbegin(); it != daily.cend(); ++it)
            ++expectedDownloads[*periodStart(it.key(), period, *monday)];
        QMap<QDateTime, qint64> expectedCancellations;
        for (auto it = subscriptions.cbegin(); it != subscriptions.cend(); ++it)
            ++expectedCancellations[*periodStart(it.key(), period, *monday)];
        QMap<QDateTime, qint64> downloads;
        QMap<QDateTime, qint64> cancellations;
        // Comparing whole maps also catches a bucket too many, whose start would be an extra key,
        // and a start given twice, where the second insert would replace the first sum.
        for (const Bucket& bucket : buildBuckets(daily, period, noonOf("2026-01-01"), subscriptions, *monday)) {
            downloads.insert(bucket.start, bucket.downloads);
            cancellations.insert(bucket.start, bucket.cancellations);
        }
        EXPECT_EQ(downloads, expectedDownloads);
        EXPECT_EQ(cancellations, expectedCancellations);
    }
}

TEST(ChartBucketsTest, DayCountsAroundACentreUpToYesterday)
{
    const QDateTime now = noonOf("2025-06-01"); // yesterday is 31 May
    const DayTable table{{"2025-05-25", 4}, {"2025-05-31", 9}, {"2025-06-01", 100}};

    // Seven days before 31 May is 24 May, and nothing after yesterday is listed, so 7 + 1 = 8 days
    // remain. A day missing from the table counts 0, and today's 100 does not appear.
    const QList<DayCount> last = dayCounts(table, "2025-05-31", 7, now);
    ASSERT_EQ(last.size(), 8);
    EXPECT_EQ(last.first(), (DayCount{dateOf("2025-05-24"), 0}));
    EXPECT_EQ(last[1], (DayCount{dateOf("2025-05-25"), 4}));
    EXPECT_EQ(last.last(), (DayCount{dateOf("2025-05-31"), 9}));

    // 22 to 28 May and the centre make 8 days; of the six that could follow, only 30 and 31 May
    // are not cut off.
    const QList<DayCount> earlier = dayCounts(table, "2025-05-29", 7, now);
    ASSERT_EQ(earlier.size(), 10);
    EXPECT_EQ(earlier.first().day, dateOf("2025-05-22"));
    EXPECT_EQ(earlier.last().day, dateOf("2025-05-31"));

    // Far enough back, the run is whole: n before, the centre and n - 1 after.
    const QList<DayCount> whole = dayCounts(table, "2025-03-01", 3, now);
    ASSERT_EQ(whole.size(), 6);
    EXPECT_EQ(whole.first().day, dateOf("2025-02-26"));
    EXPECT_EQ(whole.last().day, dateOf("2025-03-03"));

    // A run of zero days and a centre that is not a date both give an empty list.
    EXPECT_TRUE(dayCounts(table, "2025-05-31", 0, now).isEmpty());
    EXPECT_TRUE(dayCounts(table, "yesterday", 7, now).isEmpty());
}

TEST(ChartBucketsTest, BucketTitles)
{
    const QDateTime start = dateOf("2025-03-03");
    const QDateTime sameYear = dateOf("2025-12-30");
    // The last argument is the moment of reading. Its year decides whether titles of days and
    // weeks name theirs; those of months and years do so either way.
    EXPECT_EQ(bucketTitle(start, Period::days, kUS, sameYear), QStringLiteral("Mar 3"));
    EXPECT_EQ(bucketTitle(start, Period::weeks, kUS, sameYear), QStringLiteral("Week of Mar 3"));
    EXPECT_EQ(bucketTitle(start, Period::months, kUS, sameYear), QStringLiteral("March 2025"));
    EXPECT_EQ(bucketTitle(start, Period::years, kUS, sameYear), QStringLiteral("2025"));
    // The locale orders the fields.
    EXPECT_EQ(bucketTitle(start, Period::weeks, icu::Locale("de_DE"), sameYear), QStringLiteral("Week of 3. März"));
    // Read a year later, days and weeks name their year.
    const QDateTime nextYear = dateOf("2026-01-02");
    EXPECT_EQ(bucketTitle(start, Period::days, kUS, nextYear), QStringLiteral("Mar 3, 2025"));
    EXPECT_EQ(bucketTitle(start, Period::weeks, kUS, nextYear), QStringLiteral("Week of Mar 3, 2025"));
    EXPECT_EQ(bucketTitle(start, Period::months, kUS, nextYear), QStringLiteral("March 2025"));
}

TEST(ChartBucketsTest, LabelRowsPlaceGreedily)
{
    // The last two arguments are the number of rows and the least gap. The second label is too
    // close to the first and goes to row 1; at 60 both rows are free and the lower is taken. In
    // the next case the third label, put in row 0, ends after the second, so the fourth goes to
    // row 1. Labels of equal width 10 need starts 10 + 6 = 16 apart, as 10 and 26 are.
    EXPECT_EQ(labelRows({{10, 10}, {12, 10}, {60, 10}}, 2, 6), (QList<int>{0, 1, 0}));
    // No row is free: the one whose last label ends first takes it.
    EXPECT_EQ(labelRows({{10, 10}, {12, 10}, {14, 10}, {15, 2}}, 2, 6), (QList<int>{0, 1, 0, 1}));
    // One row takes everything.
    EXPECT_EQ(labelRows({{10, 10}, {12, 10}}, 1, 6), (QList<int>{0, 0}));
    // Exactly the gap apart fits.
    EXPECT_EQ(labelRows({{10, 10}, {26, 10}}, 2, 6), (QList<int>{0, 0}));
    EXPECT_TRUE(labelRows({}, 3, 6).isEmpty());
}

} // namespace
} // namespace qf
