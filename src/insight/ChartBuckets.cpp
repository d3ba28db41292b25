/*
 * Groups daily sales and subscription figures into day, week, month or year buckets for charts,
 * and prepares their titles and label positions. PeriodCalendar does the date arithmetic: it finds
 * the interval around an instant, and buildBuckets uses the interval's start as the key under
 * which both series are merged. Intervals are half-open, so one period's end is the next one's
 * start. Day counts around a chosen date, titles and label rows are separate helpers that work on
 * their arguments alone.
 */
#include "insight/ChartBuckets.h"
#include "insight/Formatters.h"
#include "platform/Locale.h"

#include <algorithm>
#include <array>
#include <limits>
#include <map>
#include <memory>
#include <unicode/datefmt.h>
#include <vector>

namespace qf {

namespace {

// Indexed by the enum's value in rawValue, so the order must match the declaration of Period.
constexpr std::array<std::pair<Period, QStringView>, 4> kPeriods{{
    {Period::days, u"Days"},
    {Period::weeks, u"Weeks"},
    {Period::months, u"Months"},
    {Period::years, u"Years"},
}};

// The skeleton names only the fields wanted; the locale decides their order and punctuation. The
// result is empty when ICU fails.
QString formatInPacific(const QDateTime& instant, const icu::UnicodeString& skeleton,
                        const icu::Locale& locale)
{
    UErrorCode status = U_ZERO_ERROR;
    // The locale's own calendar, read in the zone every day key is read in.
    icu::Calendar* calendar = icu::Calendar::createInstance(pacificTimeZone().clone(), locale, status);
    if (U_FAILURE(status)) {
        // ICU takes over the cloned time zone, and createInstanceForSkeleton below takes over the
        // calendar. Only on this early exit does the calendar still belong to this function.
        delete calendar;
        return {};
    }
    const std::unique_ptr<icu::DateFormat> formatter(
        icu::DateFormat::createInstanceForSkeleton(calendar, skeleton, locale, status));
    if (U_FAILURE(status) || !formatter)
        return {};
    icu::UnicodeString text;
    formatter->format(static_cast<UDate>(instant.toMSecsSinceEpoch()), text);
    return toQString(text);
}

} // namespace

// Works on its own clone, since every lookup overwrites the calendar's fields. For the same reason
// one object must not be used by two threads at once.
PeriodCalendar::PeriodCalendar(const icu::Calendar& calendar) : m_calendar(calendar.clone())
{
    // Lenient, so that a day before the 1st or past the month's end carries into the next field.
    m_calendar->setLenient(true);
}

PeriodCalendar::~PeriodCalendar() = default;
PeriodCalendar::PeriodCalendar(PeriodCalendar&&) noexcept = default;
PeriodCalendar& PeriodCalendar::operator=(PeriodCalendar&&) noexcept = default;

// Start and end of the period around the instant, in milliseconds. It reads the instant's fields,
// moves them to the period's first day, then rebuilds both ends from fields. Without withEnd the
// second value just repeats the start, which saves a calendar calculation.
std::optional<std::pair<qint64, qint64>> PeriodCalendar::bounds(const QDateTime& instant, Period period, bool withEnd)
{
    if (!instant.isValid())
        return std::nullopt;
    UErrorCode status = U_ZERO_ERROR;
    m_calendar->setTime(static_cast<UDate>(instant.toMSecsSinceEpoch()), status);
    // The extended year runs on through the eras, so it can be set again below without also
    // setting an era.
    const int32_t year = m_calendar->get(UCAL_EXTENDED_YEAR, status);
    int32_t month = m_calendar->get(UCAL_MONTH, status);
    int32_t day = m_calendar->get(UCAL_DAY_OF_MONTH, status);
    const int32_t weekday = m_calendar->get(UCAL_DAY_OF_WEEK, status);
    if (U_FAILURE(status))
        return std::nullopt;
    // The next interval's start, as a step in one field from this one's.
    int32_t nextYear = year;
    int32_t nextMonth = month;
    int32_t nextDay = day;
    switch (period) {
    case Period::days:
        // May run past the month's end: day 32 of January becomes February 1 in the lenient
        // calendar.
        nextDay = day + 1;
        break;
    case Period::weeks:
        // Days since the week began; the + 7 keeps the remainder from going negative. With Monday
        // (2) first, a Wednesday (4) goes back 2 and a Sunday (1) goes back 6. Wednesday, May 1
        // gives day -1, which the lenient calendar reads as April 29.
        day -= (weekday - m_calendar->getFirstDayOfWeek(status) + 7) % 7;
        nextDay = day + 7;
        break;
    case Period::months:
        day = 1;
        nextDay = 1;
        // Months count from 0, so December gives 12, which carries into January of the next year.
        nextMonth = month + 1;
        break;
    case Period::years:
        month = UCAL_JANUARY;
        day = 1;
        nextYear = year + 1;
        nextMonth = UCAL_JANUARY;
        nextDay = 1;
        break;
    }
    const auto at = [&](int32_t y, int32_t m, int32_t d) {
        // Clearing drops the instant's time of day, so the result is midnight. Both ends are built
        // from fields rather than by adding 24-hour days, because a day with a clock change lasts
        // 23 or 25 hours.
        m_calendar->clear();
        m_calendar->set(UCAL_EXTENDED_YEAR, y);
        m_calendar->set(UCAL_MONTH, m);
        m_calendar->set(UCAL_DAY_OF_MONTH, d);
        return m_calendar->getTime(status);
    };
    const UDate start = at(year, month, day);
    const UDate end = withEnd ? at(nextYear, nextMonth, nextDay) : start;
    // ICU calls do nothing once the status holds an error, so one check covers both calculations.
    if (U_FAILURE(status))
        return std::nullopt;
    return std::pair{static_cast<qint64>(start), static_cast<qint64>(end)};
}

std::optional<qint64> PeriodCalendar::startMs(const QDateTime& instant, Period period)
{
    if (const auto b = bounds(instant, period, false))
        return b->first;
    return std::nullopt;
}

std::optional<PeriodInterval> PeriodCalendar::interval(const QDateTime& instant, Period period)
{
    const auto b = bounds(instant, period, true);
    if (!b)
        return std::nullopt;
    return PeriodInterval{QDateTime::fromMSecsSinceEpoch(b->first, Qt::UTC),
                          QDateTime::fromMSecsSinceEpoch(b->second, Qt::UTC)};
}

// Clones the calendar on each call. For many dates, keep one PeriodCalendar, as buildBuckets does.
std::optional<QDateTime> periodStart(const QDateTime& date, Period period, const icu::Calendar& calendar)
{
    if (const std::optional<PeriodInterval> i = PeriodCalendar(calendar).interval(date, period))
        return i->start;
    return std::nullopt;
}

// The end is exclusive: for a month it is midnight on the 1st of the next month.
std::optional<QDateTime> periodEnd(const QDateTime& date, Period period, const icu::Calendar& calendar)
{
    if (const std::optional<PeriodInterval> i = PeriodCalendar(calendar).interval(date, period))
        return i->end;
    return std::nullopt;
}

QString rawValue(Period period)
{
    return kPeriods[static_cast<std::size_t>(period)].second.toString();
}

std::optional<Period> periodFromRawValue(QStringView text)
{
    for (const auto& [period, raw] : kPeriods) {
        if (text == raw)
            return period;
    }
    return std::nullopt;
}

const QList<Period>& allPeriods()
{
    static const QList<Period> all{Period::days, Period::weeks, Period::months, Period::years};
    return all;
}

size_t qHash(Period period, size_t seed) noexcept
{
    return ::qHash(rawValue(period), seed);
}

// Both series feed the same map, so a day with only subscription data also creates a bucket, while
// a period with no data in either gets none. The map's keys are the start times, which puts the
// result in date order.
QList<Bucket> buildBuckets(const DailySeries& daily, Period period, const QDateTime& now,
                           const SubscriptionSeries& subscriptions, const icu::Calendar& calendar)
{
    PeriodCalendar startOf(calendar);
    std::map<qint64, Bucket> buckets;
    const auto bucketAt = [&](qint64 start) -> Bucket& {
        auto [it, inserted] = buckets.try_emplace(start);
        if (inserted)
            it->second.start = QDateTime::fromMSecsSinceEpoch(start, Qt::UTC);
        return it->second;
    };

    // The days come in order and most share their bucket with the day before, so a longer
    // period's interval is looked up once per bucket rather than once a day.
    std::optional<std::pair<qint64, qint64>> span;
    const auto startMs = [&](const QDateTime& day) -> std::optional<qint64> {
        if (period == Period::days || !day.isValid())
            return startOf.startMs(day, period);
        const qint64 ms = day.toMSecsSinceEpoch();
        // The end belongs to the next bucket, hence >=. The subscriptions loop starts over from
        // its earliest day; if that lies outside the last span, it is simply looked up again.
        if (!span || ms < span->first || ms >= span->second) {
            const std::optional<PeriodInterval> interval = startOf.interval(day, period);
            if (!interval)
                return std::nullopt;
            span = {interval->start.toMSecsSinceEpoch(), interval->end.toMSecsSinceEpoch()};
        }
        return span->first;
    };

    for (auto it = daily.cbegin(); it != daily.cend(); ++it) {
        if (const std::optional<qint64> start = startMs(it.key())) {
            Bucket& bucket = bucketAt(*start);
            bucket.downloads += it->downloads;
            bucket.proceeds += it->proceeds;
        }
    }

    // The paying count of a bucket is that of its latest day with subscription data.
    std::map<qint64, QDateTime> latestDay;
    for (auto it = subscriptions.cbegin(); it != subscriptions.cend(); ++it) {
        const std::optional<qint64> start = startMs(it.key());
        if (!start)
            continue;
        Bucket& bucket = bucketAt(*start);
        bucket.cancellations += it->cancellations;
        // Cancellations add up, but the paying count is a level and is replaced, not summed: 100
        // on the 3rd and 120 on the 5th give 120 for that month.
        auto [latest, inserted] = latestDay.try_emplace(*start, it.key());
        if (inserted || it.key() > latest->second) {
            latest->second = it.key();
            bucket.paying = it->paying;
        }
    }

    const std::optional<qint64> current = startOf.startMs(now, period);
    QList<Bucket> result;
    result.reserve(static_cast<qsizetype>(buckets.size()));
    for (auto& [start, bucket] : buckets) {
        // The bucket containing `now` is still filling up. When `now` is not a valid time, no
        // bucket is marked.
        bucket.partial = current && start == *current;
        result.append(bucket);
    }
    return result;
}

// Covers 2n days: n before the centre, the centre itself and n - 1 after it, so n = 3 runs from -3
// to 2. Days missing from the table count as 0, and nothing after yesterday is returned, so the
// result can be shorter.
QList<DayCount> dayCounts(const DayTable& table, const QString& centre, qint64 n, const QDateTime& now)
{
    QList<DayCount> result;
    if (n <= 0)
        return result;
    const QString yesterday = yesterdayKey(now);
    for (qint64 k = -n; k < n; ++k) {
        const QString key = shiftDay(centre, k);
        // Keys only grow from here on.
        if (key.isEmpty() || key > yesterday)
            break;
        const std::optional<QDateTime> day = dayFormatter().parse(key);
        if (!day)
            continue;
        result.append(DayCount{*day, table.value(key, 0)});
    }
    return result;
}

// A week is named after its first day. Month and year titles always carry the year.
QString bucketTitle(const QDateTime& start, Period period, const icu::Locale& locale, const QDateTime& now)
{
    // A chart can reach back years: a day of another year says which.
    const auto day = [&] {
        return yearNeeded({dayFormatter().format(start)}, now, locale) ? formatInPacific(start, u"yMMMd", locale)
                                                                        : formatInPacific(start, u"MMMd", locale);
    };
    switch (period) {
    case Period::days:
        return day();
    case Period::weeks:
        return QStringLiteral("Week of ") + day();
    case Period::months:
        return formatInPacific(start, u"MMMMy", locale);
    case Period::years:
        return formatInPacific(start, u"y", locale);
    }
    return {};
}

// Places each label in the first row where it clears the previous one by `gap`. Labels should come
// from left to right, since a row remembers only the right edge of its last label. With gap 4,
// width 20 and two rows, centres 10, 25 and 50 go to rows 0, 1 and 0.
QList<int> labelRows(const QList<ChartLabel>& labels, int rows, double gap)
{
    // Asked for no rows, everything goes to one.
    const int count = std::max(rows, 1);
    // Minus infinity marks an empty row, so its first label fits wherever it lies.
    std::vector<double> rightEdge(static_cast<std::size_t>(count), -std::numeric_limits<double>::infinity());
    QList<int> result;
    result.reserve(labels.size());
    for (const ChartLabel& label : labels) {
        const double half = label.width * 0.5;
        const double left = label.centre - half;
        int chosen = -1;
        for (int row = 0; row < count; ++row) {
            if (rightEdge[static_cast<std::size_t>(row)] + gap <= left) {
                chosen = row;
                break;
            }
        }
        // When no row has space, the label goes to the one whose last label ends furthest left,
        // where it overlaps least. Every label therefore gets a row, and the result lines up with
        // the input by index.
        if (chosen < 0) {
            chosen = 0;
            for (int row = 1; row < count; ++row) {
                if (rightEdge[static_cast<std::size_t>(row)] < rightEdge[static_cast<std::size_t>(chosen)])
                    chosen = row;
            }
        }
        rightEdge[static_cast<std::size_t>(chosen)] = label.centre + half;
        result.append(chosen);
    }
    return result;
}

} // namespace qf
