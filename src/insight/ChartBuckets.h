#pragma once

#include "insight/InsightTypes.h"
#include "insight/LifetimeTypes.h"
#include "platform/Clock.h"
#include "platform/Locale.h"
#include "store/DayKey.h"

#include <QDateTime>
#include <QList>
#include <QString>
#include <QStringView>
#include <QtGlobal>
#include <memory>
#include <optional>
#include <utility>
#include <unicode/calendar.h>
#include <unicode/locid.h>

// The whole-app chart's buckets of a day, week, month or year, the release chart's run of days
// and the placement of chart labels in rows.

namespace qf {

enum class Period
{
    days,
    weeks,
    months,
    years
};

// "Days", "Weeks", "Months", "Years".
QString rawValue(Period period);
std::optional<Period> periodFromRawValue(QStringView text);
// Declaration order.
const QList<Period>& allPeriods();
size_t qHash(Period period, size_t seed = 0) noexcept;

struct Bucket
{
    QDateTime start; // the first instant of the bucket's day, week, month or year
    qint64 downloads = 0;
    double proceeds = 0;
    qint64 paying = 0;
    qint64 cancellations = 0;
    bool partial = false;

    friend bool operator==(const Bucket&, const Bucket&) = default;
};

struct DayCount
{
    QDateTime day;
    qint64 count = 0;

    friend bool operator==(const DayCount&, const DayCount&) = default;
};

// A chart label: its centre and its width, in points.
struct ChartLabel
{
    double centre = 0;
    double width = 0;
};

// A period's calendar interval: from its first instant up to the first instant of the next one,
// so a Pacific day of a clock change lasts 23 or 25 hours and a month 28 to 31 days.
struct PeriodInterval
{
    QDateTime start;
    QDateTime end;

    qint64 durationMs() const { return start.msecsTo(end); }
};

// The intervals of the periods in one calendar, which decides the zone and where weeks start.
// It works on its own copy of the calendar, so one instance serves many dates without cloning
// again; an instance is not for several threads at once.
class PeriodCalendar
{
public:
    explicit PeriodCalendar(const icu::Calendar& calendar = weekCalendar());
    ~PeriodCalendar();
    PeriodCalendar(PeriodCalendar&&) noexcept;
    PeriodCalendar& operator=(PeriodCalendar&&) noexcept;

    // None when the calendar cannot place the instant.
    std::optional<qint64> startMs(const QDateTime& instant, Period period);
    std::optional<PeriodInterval> interval(const QDateTime& instant, Period period);

private:
    std::optional<std::pair<qint64, qint64>> bounds(const QDateTime& instant, Period period, bool withEnd);

    std::unique_ptr<icu::Calendar> m_calendar;
};

// The start and the end of the period's interval that contains the date.
std::optional<QDateTime> periodStart(const QDateTime& date, Period period, const icu::Calendar& calendar = weekCalendar());
std::optional<QDateTime> periodEnd(const QDateTime& date, Period period, const icu::Calendar& calendar = weekCalendar());

// The series grouped into buckets of the period, oldest first; only periods with data have a
// bucket. The bucket that contains `now` is partial. `calendar` decides where weeks start and
// the zone of every boundary.
QList<Bucket> buildBuckets(const DailySeries& daily, Period period, const QDateTime& now,
                           const SubscriptionSeries& subscriptions,
                           const icu::Calendar& calendar = weekCalendar());

// The n days before `centre`, the centre and the n - 1 days after it, none after yesterday
// (Pacific, as of `now`); a day missing from the table counts 0.
QList<DayCount> dayCounts(const DayTable& table, const QString& centre, qint64 n,
                          const QDateTime& now = currentTime());

// "Mar 5", "Week of Mar 5", "March 2025", "2025" in US English, in the locale's calendar and
// the Pacific zone.
QString bucketTitle(const QDateTime& start, Period period, const icu::Locale& locale = userLocale(),
                    const QDateTime& now = currentTime());

// The row of each label, placed greedily in order: the first row where it clears the last label
// by `gap`, else the row whose last label ends first (the labels then overlap).
QList<int> labelRows(const QList<ChartLabel>& labels, int rows, double gap);

} // namespace qf
