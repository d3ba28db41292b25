/*
 * Maps instants to pixels and back by linear interpolation, and finds calendar-aligned marks with
 * their labels. The domain is held in epoch milliseconds, and its ends may run in either
 * direction. marks(count) picks a stride through automaticStride; marks(Stride) then floors the
 * lower end with floorTo and steps an ICU calendar to the upper end. The Marks returned carry
 * their stride, which labels reads to choose a date pattern.
 */
#include "ui/chart/TimeScale.h"
#include "platform/Locale.h"


#include <unicode/calendar.h>
#include <unicode/dtptngen.h>
#include <unicode/smpdtfmt.h>

#include <array>
#include <cmath>

namespace qf {
namespace {

// A nominal 24-hour day. It only serves to estimate a stride; the marks themselves come from
// calendar steps, because local days can last 23 or 25 hours.
constexpr double kDayMs = 86'400'000.0;

UCalendarDateFields field(TimeScale::Unit unit)
{
    switch (unit) {
    case TimeScale::Unit::day:
        return UCAL_DATE;
    case TimeScale::Unit::week:
        return UCAL_WEEK_OF_YEAR;
    case TimeScale::Unit::month:
        return UCAL_MONTH;
    case TimeScale::Unit::year:
        return UCAL_YEAR;
    }
    return UCAL_DATE;
}

// createInstance takes ownership of the zone it is given, so it gets a clone and the caller keeps
// its own.
std::unique_ptr<icu::Calendar> makeCalendar(const icu::TimeZone& zone, const icu::Locale& locale)
{
    UErrorCode status = U_ZERO_ERROR;
    std::unique_ptr<icu::Calendar> cal(icu::Calendar::createInstance(zone.clone(), locale, status));
    if (U_FAILURE(status))
        cal.reset(icu::Calendar::createInstance(zone.clone(), icu::Locale::getRoot(), status));
    return cal;
}

// The first instant of the unit that holds the calendar's time, aligned to the stride.
void floorTo(icu::Calendar& cal, TimeScale::Stride stride)
{
    UErrorCode status = U_ZERO_ERROR;
    // The time of day is cleared first, so that the date steps below move from midnight to
    // midnight.
    cal.set(UCAL_HOUR_OF_DAY, 0);
    cal.set(UCAL_MINUTE, 0);
    cal.set(UCAL_SECOND, 0);
    cal.set(UCAL_MILLISECOND, 0);
    switch (stride.unit) {
    case TimeScale::Unit::day:
        break;
    case TimeScale::Unit::week: {
        // The locale decides which day starts a week, and at most six steps back reach it. A
        // two-week stride gets no further alignment: it counts from the week that holds the start.
        const int first = cal.getFirstDayOfWeek(status);
        for (int i = 0; i < 7 && cal.get(UCAL_DAY_OF_WEEK, status) != first; ++i)
            cal.add(UCAL_DATE, -1, status);
        break;
    }
    case TimeScale::Unit::month:
        // Moving to the 1st before stepping months keeps a late date from being cut to a shorter
        // month's end. ICU months count from 0, so a stride of 3 stops at January, April, July or
        // October: 20 May (month 4) goes back to 1 April (month 3).
        cal.set(UCAL_DATE, 1);
        while (cal.get(UCAL_MONTH, status) % stride.count != 0)
            cal.add(UCAL_MONTH, -1, status);
        break;
    case TimeScale::Unit::year:
        // Years stop at multiples of the stride: with a stride of 5, 2023 goes back to 2020.
        cal.set(UCAL_DAY_OF_YEAR, 1);
        while (cal.get(UCAL_YEAR, status) % stride.count != 0)
            cal.add(UCAL_YEAR, -1, status);
        break;
    }
}

struct Candidate
{
    TimeScale::Stride stride;
    double days;
};

// Ordered by rising length, which automaticStride relies on when it compares a candidate with the
// one before it. Month and year lengths are averages, good enough for choosing.
constexpr std::array<Candidate, 14> kCandidates = {{
    {{TimeScale::Unit::day, 1}, 1},
    {{TimeScale::Unit::day, 2}, 2},
    {{TimeScale::Unit::week, 1}, 7},
    {{TimeScale::Unit::week, 2}, 14},
    {{TimeScale::Unit::month, 1}, 30.4},
    {{TimeScale::Unit::month, 3}, 91.3},
    {{TimeScale::Unit::month, 6}, 182.6},
    {{TimeScale::Unit::year, 1}, 365.25},
    {{TimeScale::Unit::year, 2}, 730.5},
    {{TimeScale::Unit::year, 5}, 1826},
    {{TimeScale::Unit::year, 10}, 3652},
    {{TimeScale::Unit::year, 20}, 7305},
    {{TimeScale::Unit::year, 50}, 18262},
    {{TimeScale::Unit::year, 100}, 36525},
}};

// These are ICU skeletons: they name the fields to show, and the locale decides their order and
// punctuation. withYear only matters for months.
const char16_t* skeleton(TimeScale::Unit unit, bool withYear)
{
    switch (unit) {
    case TimeScale::Unit::day:
    case TimeScale::Unit::week:
        return u"MMMd";
    case TimeScale::Unit::month:
        return withYear ? u"yMMM" : u"MMM";
    case TimeScale::Unit::year:
        return u"y";
    }
    return u"MMMd";
}

} // namespace

// The clone makes the scale independent of the lifetime of the zone passed in. Copies of a scale
// share it, which works because it is const.
TimeScale::TimeScale() : m_zone(pacificTimeZone().clone()) {}

TimeScale::TimeScale(const QDateTime& start, const QDateTime& end, double rangeStart, double rangeEnd,
                     const icu::TimeZone& zone)
    : m_start(start.toMSecsSinceEpoch()), m_end(end.toMSecsSinceEpoch()), m_r0(rangeStart), m_r1(rangeEnd),
      m_zone(zone.clone())
{
}

void TimeScale::setDomain(const QDateTime& start, const QDateTime& end)
{
    setDomainMs(start.toMSecsSinceEpoch(), end.toMSecsSinceEpoch());
}

void TimeScale::setDomainMs(qint64 start, qint64 end)
{
    m_start = start;
    m_end = end;
}

void TimeScale::setRange(double start, double end)
{
    m_r0 = start;
    m_r1 = end;
}

double TimeScale::positionMs(double ms) const
{
    // A domain of zero length has no slope, so everything lands in the middle of the range.
    // Otherwise values outside the domain extrapolate without clamping. With domain 1000 to 3000
    // and range 0 to 200, 1500 maps to 500 / 2000 * 200 = 50.
    if (m_end == m_start)
        return (m_r0 + m_r1) / 2;
    return m_r0 + (ms - double(m_start)) / double(m_end - m_start) * (m_r1 - m_r0);
}

double TimeScale::position(const QDateTime& instant) const
{
    return positionMs(double(instant.toMSecsSinceEpoch()));
}

double TimeScale::instantMs(double position) const
{
    // The inverse of positionMs. A range of zero width cannot tell positions apart, so it answers
    // the domain's start.
    if (m_r1 == m_r0)
        return double(m_start);
    return double(m_start) + (position - m_r0) / (m_r1 - m_r0) * double(m_end - m_start);
}

QDateTime TimeScale::instant(double position) const
{
    return QDateTime::fromMSecsSinceEpoch(qint64(std::llround(instantMs(position))), Qt::UTC);
}

TimeScale::Marks TimeScale::marks(Stride stride) const
{
    Marks out;
    out.stride = stride;
    // floorTo and the day filter below take remainders by the count, so it must be at least 1 from
    // here on.
    stride.count = std::max(1, stride.count);
    // A reversed domain is put in order here, so marks come out ascending either way.
    const qint64 lo = std::min(m_start, m_end);
    const qint64 hi = std::max(m_start, m_end);
    std::unique_ptr<icu::Calendar> cal = makeCalendar(*m_zone, userLocale());
    if (!cal)
        return out;
    UErrorCode status = U_ZERO_ERROR;
    cal->setTime(UDate(lo), status);
    floorTo(*cal, stride);
    // Day strides restart on the first of each month, so that marks land on the same dates.
    const int step = stride.unit == Unit::day ? 1 : stride.count;
    // The guard bounds the work on huge domains: 100000 single-day steps cover about 273 years.
    for (int guard = 0; guard < 100000 && U_SUCCESS(status); ++guard) {
        const UDate t = cal->getTime(status);
        if (t > double(hi))
            break;
        // With a stride of 2 the dates kept are 1, 3, 5 and so on, so the 31st and the following
        // 1st are both marked.
        const bool keep = stride.unit != Unit::day || (cal->get(UCAL_DATE, status) - 1) % stride.count == 0;
        // The floored start usually lies before the domain; such an instant is stepped over, not
        // marked.
        if (t >= double(lo) && keep)
            out.instants.push_back(qint64(t));
        // Calendar steps stay on local midnight across daylight-saving changes, where adding 24
        // hours would drift by an hour.
        cal->add(field(stride.unit), step, status);
    }
    return out;
}

TimeScale::Stride TimeScale::automaticStride(int count) const
{
    // The wanted days between marks. An empty domain gives 0 and so the one-day stride.
    const double target = std::abs(double(m_end - m_start)) / kDayMs / std::max(1, count);
    for (size_t i = 0; i < kCandidates.size(); ++i) {
        if (kCandidates[i].days >= target) {
            // The neighbours are compared by ratio, not by difference. For 45 days and 5 marks the
            // target is 9: 9 / 7 = 1.29 is below 14 / 9 = 1.56, so one week wins over two. A
            // target of 12 gives 1.71 against 1.17 and picks two weeks.
            if (i > 0 && target / kCandidates[i - 1].days < kCandidates[i].days / target)
                return kCandidates[i - 1].stride;
            return kCandidates[i].stride;
        }
    }
    return kCandidates.back().stride;
}

TimeScale::Marks TimeScale::marks(int count) const
{
    return marks(automaticStride(count));
}

QStringList TimeScale::labels(const Marks& marks, const icu::Locale& locale) const
{
    QStringList out;
    std::unique_ptr<icu::Calendar> cal = makeCalendar(*m_zone, locale);
    auto format = [&](const char16_t* skel) {
        UErrorCode status = U_ZERO_ERROR;
        icu::UnicodeString pattern(skel);
        std::unique_ptr<icu::DateTimePatternGenerator> generator(
            icu::DateTimePatternGenerator::createInstance(locale, status));
        // If the generator is unavailable, the skeleton itself serves as the pattern.
        if (U_SUCCESS(status)) {
            const icu::UnicodeString best = generator->getBestPattern(icu::UnicodeString(skel), status);
            if (U_SUCCESS(status))
                pattern = best;
        }
        status = U_ZERO_ERROR;
        auto f = std::make_unique<icu::SimpleDateFormat>(pattern, locale, status);
        if (U_FAILURE(status))
            f = std::make_unique<icu::SimpleDateFormat>(icu::UnicodeString(skel), status);
        f->setTimeZone(*m_zone);
        return f;
    };
    // Both formatters are made once, before the loop. For units other than months they hold the
    // same pattern.
    const auto plain = format(skeleton(marks.stride.unit, false));
    const auto withYear = format(skeleton(marks.stride.unit, true));
    for (size_t i = 0; i < marks.instants.size(); ++i) {
        bool january = false;
        if (cal) {
            UErrorCode status = U_ZERO_ERROR;
            cal->setTime(UDate(marks.instants[i]), status);
            // The month is read in the scale's zone, because a local midnight can fall in another
            // month in UTC. Monthly marks from November read "Nov 2024", "Dec", "Jan 2025" in
            // English.
            january = cal->get(UCAL_MONTH, status) == UCAL_JANUARY;
        }
        const bool year = marks.stride.unit == Unit::month && (i == 0 || january);
        icu::UnicodeString text;
        (year ? withYear : plain)->format(UDate(marks.instants[i]), text);
        out.append(toQString(text));
    }
    return out;
}

} // namespace qf
