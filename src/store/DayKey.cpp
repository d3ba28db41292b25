/*
 * Converts between instants, day keys and day numbers. Whatever starts from an instant goes
 * through ICU, because only a time zone can tell which Pacific day it falls in; steps from one key
 * to another use plain integer arithmetic and need no zone. The calendars and the formatter are
 * built from pacificCalendar(), so its cutover and zone hold for them too. The shared ones are
 * created on first use, and code that must change a calendar works on a clone.
 */
#include "store/DayKey.h"

#include "platform/Clock.h"
#include "platform/Locale.h"

#include <unicode/gregocal.h>
#include <unicode/parsepos.h>
#include <unicode/smpdtfmt.h>
#include <unicode/unistr.h>

namespace qf {

namespace {

// ICU's own lower bound of calendar time; a cutover there makes the calendar proleptic, which
// keeps the formatter in step with the integer arithmetic below for every year.
constexpr UDate kEarliestMillis = -184303902528000000.0;

// Wide enough that no step of the civil conversions can overflow for any 64-bit input.
using Wide = __int128;

const icu::Locale& posixLocale()
{
    static const icu::Locale locale("en_US_POSIX");
    return locale;
}

// The calendar adopts the raw zone pointer it is given, so it gets a clone and never the shared
// zone. ICU calls do nothing once `status` holds a failure, which lets the single check at the end
// cover both the construction and the cutover.
std::unique_ptr<icu::Calendar> makePacificCalendar()
{
    UErrorCode status = U_ZERO_ERROR;
    // The fixed locale keeps the first weekday independent of the user.
    auto calendar =
        std::make_unique<icu::GregorianCalendar>(pacificTimeZone().clone(), posixLocale(), status);
    calendar->setGregorianChange(kEarliestMillis, status);
    if (U_FAILURE(status))
        qFatal("Cannot create the Pacific calendar: %s", u_errorName(status));
    return calendar;
}

// Checks the shape only: 2024-99-99 passes here and is left for parse() to turn down.
bool hasKeyShape(QStringView key)
{
    if (key.size() != 10)
        return false;
    for (qsizetype i = 0; i < key.size(); ++i) {
        const char16_t c = key[i].unicode();
        const bool ok = (i == 4 || i == 7) ? c == u'-' : (c >= u'0' && c <= u'9');
        if (!ok)
            return false;
    }
    return true;
}

} // namespace

const icu::Calendar& pacificCalendar()
{
    static const std::unique_ptr<const icu::Calendar> calendar = makePacificCalendar();
    return *calendar;
}

std::unique_ptr<icu::Calendar> makeWeekCalendar(const icu::Locale& locale)
{
    // The locale's calendar is asked for its first weekday and then dropped, as it need not be
    // Gregorian. If ICU fails, the clone keeps the first weekday of pacificCalendar().
    std::unique_ptr<icu::Calendar> calendar(pacificCalendar().clone());
    UErrorCode status = U_ZERO_ERROR;
    const std::unique_ptr<icu::Calendar> users(
        icu::Calendar::createInstance(pacificTimeZone(), locale, status));
    if (U_SUCCESS(status)) {
        const UCalendarDaysOfWeek first = users->getFirstDayOfWeek(status);
        if (U_SUCCESS(status))
            calendar->setFirstDayOfWeek(first);
    }
    return calendar;
}

const icu::Calendar& weekCalendar()
{
    static const std::unique_ptr<const icu::Calendar> calendar = makeWeekCalendar(userLocale());
    return *calendar;
}

DayFormatter::DayFormatter()
{
    UErrorCode status = U_ZERO_ERROR;
    m_format =
        std::make_unique<icu::SimpleDateFormat>(icu::UnicodeString(u"yyyy-MM-dd"), posixLocale(), status);
    if (U_FAILURE(status))
        qFatal("Cannot create the day formatter: %s", u_errorName(status));
    // The formatter takes ownership of the calendar, hence the clone. This must come before the
    // zone and the leniency are set, since both settings are applied to the calendar the formatter
    // holds at that moment.
    m_format->adoptCalendar(pacificCalendar().clone());
    m_format->setTimeZone(pacificTimeZone());
    // Also turns off ICU's lenient parsing of separators, whitespace and numbers.
    m_format->setLenient(false);
}

DayFormatter::~DayFormatter() = default;

QString DayFormatter::format(const QDateTime& instant) const
{
    if (!instant.isValid())
        return {};
    const UDate millis = static_cast<UDate>(instant.toMSecsSinceEpoch());
    icu::UnicodeString text;
    {
        // ICU formatters are not made for use by several threads at once, and the shared one can
        // be reached from any thread. The result is local, so its conversion can wait until the
        // lock is released.
        const std::lock_guard lock(m_mutex);
        m_format->format(millis, text);
    }
    return toQString(text);
}

std::optional<QDateTime> DayFormatter::parse(QStringView key) const
{
    // ICU alone would take other separators, trailing text and non-ASCII digits.
    if (!hasKeyShape(key))
        return std::nullopt;
    // This constructor makes a read-only alias of the key's characters instead of a copy, and
    // `false` says that they need not end in a null. The alias must not outlive `key`.
    const icu::UnicodeString text(false, reinterpret_cast<const UChar*>(key.utf16()),
                                  static_cast<int32_t>(key.size()));
    icu::ParsePosition position(0);
    icu::UnicodeString again;
    UDate millis = 0;
    {
        const std::lock_guard lock(m_mutex);
        millis = m_format->parse(text, position);
        // ICU reports a failed parse through the position, not the returned time. The index must
        // also have reached the end, or part of the text was left unread.
        if (position.getErrorIndex() >= 0 || position.getIndex() != text.length())
            return std::nullopt;
        m_format->format(millis, again);
    }
    // A date that does not format back to the same text does not exist (day 30 of February,
    // year 0000).
    if (again != text)
        return std::nullopt;
    return QDateTime::fromMSecsSinceEpoch(static_cast<qint64>(millis), Qt::UTC);
}

const DayFormatter& dayFormatter()
{
    static const DayFormatter formatter;
    return formatter;
}

QString todayKey()
{
    return todayKey(currentTime());
}

QString todayKey(const QDateTime& now)
{
    return dayFormatter().format(now);
}

QString yesterdayKey()
{
    // Reads the clock anew. A caller that needs today and yesterday of the same moment should pass
    // one `now` to both overloads, or midnight may fall between the two calls.
    return yesterdayKey(currentTime());
}

QString yesterdayKey(const QDateTime& now)
{
    if (!now.isValid())
        return {};
    const std::unique_ptr<icu::Calendar> calendar(pacificCalendar().clone());
    UErrorCode status = U_ZERO_ERROR;
    calendar->setTime(static_cast<UDate>(now.toMSecsSinceEpoch()), status);
    // Steps the date field and keeps the wall-clock time. At 00:30 on 2024-03-11, 24 hours earlier
    // is 23:30 on 03-09, because 03-10 had only 23 hours; this step gives 03-10.
    calendar->add(UCAL_DATE, -1, status);
    const UDate millis = calendar->getTime(status);
    if (U_FAILURE(status))
        return shiftDay(todayKey(now), -1);
    return dayFormatter().format(QDateTime::fromMSecsSinceEpoch(static_cast<qint64>(millis), Qt::UTC));
}

qint64 dayNumber(QStringView key)
{
    // Fields that the key leaves out stay 0, and day 0 is the day before the first: 2024-03 counts
    // as 2024-02-29. There is no sign, so a leading "-" merely ends an empty year.
    qint64 fields[3] = {0, 0, 0};
    int index = 0;
    for (const QChar ch : key) {
        const char16_t c = ch.unicode();
        if (c == u'-') {
            if (++index > 2)
                return kInvalidDayNumber;
            continue;
        }
        if (c < u'0' || c > u'9')
            return kInvalidDayNumber;
        qint64& field = fields[index];
        if (__builtin_mul_overflow(field, qint64(10), &field) ||
            __builtin_add_overflow(field, qint64(c - u'0'), &field))
            return kInvalidDayNumber;
    }

    Wide year = fields[0];
    const Wide month = fields[1];
    const Wide day = fields[2];
    // Years are counted from March, which puts the leap day at the very end: January and February
    // belong to the year before.
    if (month <= 2)
        year -= 1;
    // Division truncates toward zero, so negative years are moved down first to get the floor.
    // Year -1 gives era -1 and year 399 of that era.
    const Wide era = (year >= 0 ? year : year - 399) / 400;
    const Wide yearOfEra = year - era * 400;
    const Wide shiftedMonth = month >= 3 ? month - 3 : month + 9;
    // The fraction gives the days before a month counted from March: 0 for March, 31 for April, 61
    // for May.
    const Wide dayOfYear = (153 * shiftedMonth + 2) / 5 + day - 1;
    const Wide dayOfEra = yearOfEra * 365 + yearOfEra / 4 - yearOfEra / 100 + dayOfYear;
    // An era of 400 years has 146097 days, and 719468 days lie between 0000-03-01 and 1970-01-01.
    // For 1970-01-01 the era is 4, the year of the era 369 and the day of the era 135080: 584388 +
    // 135080 - 719468 = 0.
    const Wide result = era * 146097 + dayOfEra - 719468;
    // The lowest 64-bit value is refused as a result too, because it is kInvalidDayNumber.
    if (result <= std::numeric_limits<qint64>::min() || result > std::numeric_limits<qint64>::max())
        return kInvalidDayNumber;
    return static_cast<qint64>(result);
}

CivilDate civilDate(qint64 dayNumber)
{
    const Wide z = Wide(dayNumber) + 719468;
    const Wide era = (z >= 0 ? z : z - 146096) / 146097;
    const Wide dayOfEra = z - era * 146097;
    // Takes out the leap days before dividing by 365. The last term matters on the final day of an
    // era: 146096 - 100 + 4 - 1 = 145999 gives year 399, where 146000 would give 400.
    const Wide yearOfEra = (dayOfEra - dayOfEra / 1460 + dayOfEra / 36524 - dayOfEra / 146096) / 365;
    const Wide dayOfYear = dayOfEra - (365 * yearOfEra + yearOfEra / 4 - yearOfEra / 100);
    const Wide shiftedMonth = (5 * dayOfYear + 2) / 153;
    const Wide day = dayOfYear - (153 * shiftedMonth + 2) / 5 + 1;
    const Wide month = shiftedMonth < 10 ? shiftedMonth + 3 : shiftedMonth - 9;
    // Back to years that begin in January: the first two months belong to the next year.
    const Wide year = yearOfEra + era * 400 + (month <= 2 ? 1 : 0);
    // |year| stays below 2^55 for any 64-bit day number, so the narrowing is exact.
    return {static_cast<qint64>(year), static_cast<qint64>(month), static_cast<qint64>(day)};
}

QString shiftDay(QStringView key, qint64 days)
{
    const qint64 start = dayNumber(key);
    if (start == kInvalidDayNumber)
        return {};
    qint64 n = 0;
    // The sum can only overflow when both numbers have the same sign, so the sign of `days` tells
    // which limit was passed.
    if (__builtin_add_overflow(start, days, &n))
        n = days > 0 ? std::numeric_limits<qint64>::max() : std::numeric_limits<qint64>::min();
    const CivilDate date = civilDate(n);

    QString text;
    text.reserve(10);
    // Only month and day are padded; the year keeps its own digits. For 2024-02-28 and 2 days the
    // text is 2024-03-01.
    text += QString::number(date.year);
    text += date.month < 10 ? u"-0" : u"-";
    text += QString::number(date.month);
    text += date.day < 10 ? u"-0" : u"-";
    text += QString::number(date.day);
    return text;
}

} // namespace qf
