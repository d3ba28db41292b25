#include "insight/ChartBuckets.h"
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

constexpr std::array<std::pair<Period, QStringView>, 4> kPeriods{{
    {Period::days, u"Days"},
    {Period::weeks, u"Weeks"},
    {Period::months, u"Months"},
    {Period::years, u"Years"},
}};

// The start of the calendar interval of the period that contains the instant, in milliseconds.
class IntervalStart
{
public:
    explicit IntervalStart(const icu::Calendar& calendar) : m_calendar(calendar.clone())
    {
        m_calendar->setLenient(true);
    }

    std::optional<qint64> of(const QDateTime& instant, Period period)
    {
        if (!instant.isValid())
            return std::nullopt;
        UErrorCode status = U_ZERO_ERROR;
        m_calendar->setTime(static_cast<UDate>(instant.toMSecsSinceEpoch()), status);
        const int32_t year = m_calendar->get(UCAL_EXTENDED_YEAR, status);
        int32_t month = m_calendar->get(UCAL_MONTH, status);
        int32_t day = m_calendar->get(UCAL_DAY_OF_MONTH, status);
        const int32_t weekday = m_calendar->get(UCAL_DAY_OF_WEEK, status);
        if (U_FAILURE(status))
            return std::nullopt;
        switch (period) {
        case Period::days:
            break;
        case Period::weeks:
            // The lenient calendar carries a day before the 1st back into the previous month.
            day -= (weekday - m_calendar->getFirstDayOfWeek(status) + 7) % 7;
            break;
        case Period::months:
            day = 1;
            break;
        case Period::years:
            month = UCAL_JANUARY;
            day = 1;
            break;
        }
        m_calendar->clear();
        m_calendar->set(UCAL_EXTENDED_YEAR, year);
        m_calendar->set(UCAL_MONTH, month);
        m_calendar->set(UCAL_DAY_OF_MONTH, day);
        const UDate start = m_calendar->getTime(status);
        if (U_FAILURE(status))
            return std::nullopt;
        return static_cast<qint64>(start);
    }

private:
    std::unique_ptr<icu::Calendar> m_calendar;
};

QString formatInPacific(const QDateTime& instant, const icu::UnicodeString& skeleton,
                        const icu::Locale& locale)
{
    UErrorCode status = U_ZERO_ERROR;
    // The locale's own calendar, read in the zone every day key is read in.
    icu::Calendar* calendar = icu::Calendar::createInstance(pacificTimeZone().clone(), locale, status);
    if (U_FAILURE(status)) {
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

QList<Bucket> buildBuckets(const DailySeries& daily, Period period, const QDateTime& now,
                           const SubscriptionSeries& subscriptions, const icu::Calendar& calendar)
{
    IntervalStart startOf(calendar);
    std::map<qint64, Bucket> buckets;
    const auto bucketAt = [&](qint64 start) -> Bucket& {
        auto [it, inserted] = buckets.try_emplace(start);
        if (inserted)
            it->second.start = QDateTime::fromMSecsSinceEpoch(start, Qt::UTC);
        return it->second;
    };

    for (auto it = daily.cbegin(); it != daily.cend(); ++it) {
        if (const std::optional<qint64> start = startOf.of(it.key(), period)) {
            Bucket& bucket = bucketAt(*start);
            bucket.downloads += it->downloads;
            bucket.proceeds += it->proceeds;
        }
    }

    // The paying count of a bucket is that of its latest day with subscription data.
    std::map<qint64, QDateTime> latestDay;
    for (auto it = subscriptions.cbegin(); it != subscriptions.cend(); ++it) {
        const std::optional<qint64> start = startOf.of(it.key(), period);
        if (!start)
            continue;
        Bucket& bucket = bucketAt(*start);
        bucket.cancellations += it->cancellations;
        auto [latest, inserted] = latestDay.try_emplace(*start, it.key());
        if (inserted || it.key() > latest->second) {
            latest->second = it.key();
            bucket.paying = it->paying;
        }
    }

    const std::optional<qint64> current = startOf.of(now, period);
    QList<Bucket> result;
    result.reserve(static_cast<qsizetype>(buckets.size()));
    for (auto& [start, bucket] : buckets) {
        bucket.partial = current && start == *current;
        result.append(bucket);
    }
    return result;
}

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

QString bucketTitle(const QDateTime& start, Period period, const icu::Locale& locale)
{
    switch (period) {
    case Period::days:
        return formatInPacific(start, u"MMMd", locale);
    case Period::weeks:
        return QStringLiteral("Week of ") + formatInPacific(start, u"MMMd", locale);
    case Period::months:
        return formatInPacific(start, u"MMMMy", locale);
    case Period::years:
        return formatInPacific(start, u"y", locale);
    }
    return {};
}

QList<int> labelRows(const QList<ChartLabel>& labels, int rows, double gap)
{
    // Asked for no rows, everything goes to one.
    const int count = std::max(rows, 1);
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
