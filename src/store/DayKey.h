#pragma once

#include <QDateTime>
#include <QString>
#include <QStringView>
#include <QtGlobal>
#include <limits>
#include <memory>
#include <mutex>
#include <optional>
#include <unicode/calendar.h>
#include <unicode/locid.h>
#include <unicode/uversion.h>

U_NAMESPACE_BEGIN
class SimpleDateFormat;
U_NAMESPACE_END

namespace qf {

// A day key is "yyyy-MM-dd" naming a proleptic Gregorian calendar day in the Pacific zone.

struct CivilDate
{
    qint64 year = 0;
    qint64 month = 0;
    qint64 day = 0;

    friend bool operator==(const CivilDate&, const CivilDate&) = default;
};

// Shared Gregorian calendar in "America/Los_Angeles" (proleptic, no Julian cutover), created
// once on first use and read-only afterwards: clone it before changing anything.
const icu::Calendar& pacificCalendar();

// A copy of pacificCalendar() whose first weekday is the one of the locale's own calendar.
std::unique_ptr<icu::Calendar> makeWeekCalendar(const icu::Locale& locale);

// makeWeekCalendar(userLocale()) as it was on first use, shared and read-only afterwards.
const icu::Calendar& weekCalendar();

// Turns instants into day keys and back: pattern "yyyy-MM-dd", locale "en_US_POSIX" and the
// Pacific calendar, so that neither the user's locale nor the process's zone shows through.
// Safe to use from several threads at once.
class DayFormatter
{
public:
    DayFormatter();
    ~DayFormatter();
    DayFormatter(const DayFormatter&) = delete;
    DayFormatter& operator=(const DayFormatter&) = delete;

    // The key of the Pacific day that contains the instant; empty for an invalid QDateTime.
    QString format(const QDateTime& instant) const;

    // 00:00 Pacific at the start of the day, in UTC. Only exactly "dddd-dd-dd" in ASCII
    // digits naming a real date parses; everything else gives nothing.
    std::optional<QDateTime> parse(QStringView key) const;

private:
    mutable std::mutex m_mutex;
    std::unique_ptr<icu::SimpleDateFormat> m_format;
};

// Shared formatter, created once on first use.
const DayFormatter& dayFormatter();

QString todayKey();
QString todayKey(const QDateTime& now);
// One calendar day before now in pacificCalendar(), not 24 hours: the two differ around the
// clock changes.
QString yesterdayKey();
QString yesterdayKey(const QDateTime& now);

// What dayNumber() gives for a malformed key.
inline constexpr qint64 kInvalidDayNumber = std::numeric_limits<qint64>::min();

// Days since 1970-01-01. Fields are read leniently (2024-3-5, 2024-03, leading zeros) and roll
// over (2024-02-30 is 2024-03-01); a character other than an ASCII digit or "-", a fourth
// field, or a value beyond 64 bits gives kInvalidDayNumber.
qint64 dayNumber(QStringView key);

// The inverse of dayNumber(); defined for every 64-bit day number.
CivilDate civilDate(qint64 dayNumber);

// The key `days` days after `key`, normalised (2024-3-5 by 0 is 2024-03-05). The sum saturates
// at the 64-bit limits; a key that dayNumber() rejects gives an empty string.
QString shiftDay(QStringView key, qint64 days);

} // namespace qf
