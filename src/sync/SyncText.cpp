/*
 * Turns day keys into the short date texts of the sync, written the way a locale writes them. A
 * key is first parsed to an instant; the instant then goes through a shared cache of ICU formats,
 * one per locale and skeleton, which also lends out a calendar for telling whether two instants
 * share a year. The cache's mutex is held while a format or calendar is in use, since these ICU
 * objects aren't made for use by several threads at once.
 */
#include "sync/SyncText.h"
#include "platform/Locale.h"

#include <unicode/calendar.h>
#include <unicode/dtptngen.h>
#include <unicode/smpdtfmt.h>

#include <map>
#include <memory>
#include <mutex>
#include <string>

namespace qf {

namespace {

// A date format of one locale and skeleton, in the locale's own calendar and the Pacific zone.
struct LocaleFormat
{
    std::unique_ptr<icu::SimpleDateFormat> format;
    std::unique_ptr<icu::Calendar> calendar; // the format's calendar, for year comparisons
};

// Building a pattern generator costs far more than formatting, and the day labels are made
// once per day of a year-long window; formats are kept per locale so a change of the user's
// locale still shows.
class LocaleFormats
{
public:
    // The callback runs with the mutex held, so it must not call with() again: the mutex isn't
    // recursive and the thread would block on itself.
    template <class Use>
    auto with(const icu::Locale& locale, const char16_t* skeleton, Use use)
    {
        const std::lock_guard lock(m_mutex);
        const std::string key = std::string(locale.getName()) + '|' + QString::fromUtf16(skeleton).toStdString();
        auto found = m_formats.find(key);
        if (found == m_formats.end())
            found = m_formats.emplace(key, make(locale, skeleton)).first;
        return use(found->second);
    }

private:
    static LocaleFormat make(const icu::Locale& locale, const char16_t* skeleton)
    {
        UErrorCode status = U_ZERO_ERROR;
        icu::UnicodeString pattern(skeleton);
        const std::unique_ptr<icu::DateTimePatternGenerator> generator(
            icu::DateTimePatternGenerator::createInstance(locale, status));
        // If no pattern generator can be had, the skeleton itself serves as the pattern.
        if (U_SUCCESS(status)) {
            const icu::UnicodeString best = generator->getBestPattern(icu::UnicodeString(skeleton), status);
            if (U_SUCCESS(status))
                pattern = best;
        }
        // ICU calls do nothing when handed a failed status, so an earlier failure must be cleared
        // here.
        status = U_ZERO_ERROR;
        auto format = std::make_unique<icu::SimpleDateFormat>(pattern, locale, status);
        if (U_FAILURE(status))
            qFatal("Cannot create a date format: %s", u_errorName(status));
        format->setTimeZone(pacificTimeZone());
        std::unique_ptr<icu::Calendar> calendar(format->getCalendar()->clone());
        return {std::move(format), std::move(calendar)};
    }

    std::mutex m_mutex;
    std::map<std::string, LocaleFormat> m_formats;
};

LocaleFormats& localeFormats()
{
    static LocaleFormats formats;
    return formats;
}

UDate millisOf(const QDateTime& instant)
{
    return static_cast<UDate>(instant.toMSecsSinceEpoch());
}

QString formatDay(const QDateTime& midnight, const icu::Locale& locale, const char16_t* skeleton)
{
    return localeFormats().with(locale, skeleton, [&](LocaleFormat& f) {
        icu::UnicodeString text;
        f.format->format(millisOf(midnight), text);
        return toQString(text);
    });
}

bool sameYear(const QDateTime& a, const QDateTime& b, const icu::Locale& locale)
{
    // Only the entry's calendar is needed; this skeleton is the one the yearless labels use too,
    // so no extra format is built for the comparison.
    return localeFormats().with(locale, u"dMMM", [&](LocaleFormat& f) {
        icu::Calendar& calendar = *f.calendar;
        UErrorCode status = U_ZERO_ERROR;
        calendar.setTime(millisOf(a), status);
        // Years are compared together with their era because some calendars restart the count:
        // year 1 of two Japanese eras is not the same year. A failed status gives false, and
        // dayLabel() then shows the year.
        const int32_t eraA = calendar.get(UCAL_ERA, status);
        const int32_t yearA = calendar.get(UCAL_YEAR, status);
        calendar.setTime(millisOf(b), status);
        const int32_t eraB = calendar.get(UCAL_ERA, status);
        const int32_t yearB = calendar.get(UCAL_YEAR, status);
        return U_SUCCESS(status) && eraA == eraB && yearA == yearB;
    });
}

} // namespace

const DayFormatter& syncDayFormatter()
{
    return dayFormatter();
}

QString throughText(const std::optional<QString>& day, const icu::Locale& locale)
{
    const std::optional<QDateTime> midnight = day ? syncDayFormatter().parse(*day) : std::nullopt;
    if (!midnight)
        return QStringLiteral("No data yet");
    return QStringLiteral("Through ") + formatDay(*midnight, locale, u"dMMM");
}

QString dayLabel(const QString& day, const icu::Locale& locale, const QDateTime& now)
{
    const std::optional<QDateTime> midnight = syncDayFormatter().parse(day);
    if (!midnight)
        return day;
    const bool thisYear = sameYear(*midnight, now, locale);
    return formatDay(*midnight, locale, thisYear ? u"dMMM" : u"yMMMd");
}

std::optional<QString> laterDay(const std::optional<QString>& a, const std::optional<QString>& b)
{
    // Equal keys give a. Comparing text is right only while keys sort as their dates do.
    if (a && b)
        return *a < *b ? b : a;
    return a ? a : b;
}

} // namespace qf
