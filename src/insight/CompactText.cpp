/*
 * Turns figures and moments into short localized texts through ICU. A money text joins two
 * separate answers: the scaled number that plain counts also get, and the way the locale writes
 * the currency, which decides where the symbol goes. Moments are compared by calendar day in the
 * given zone, not by elapsed hours. When ICU reports a failure the caller gets a plainer text,
 * such as an unformatted number or the time alone, and no error.
 */
#include "insight/CompactText.h"
#include "platform/Locale.h"

#include "platform/Clock.h"

#include <QTextBoundaryFinder>

#include <unicode/calendar.h>
#include <unicode/datefmt.h>
#include <unicode/decimfmt.h>
#include <unicode/numberformatter.h>
#include <unicode/ucurr.h>

#include <array>
#include <cmath>
#include <memory>

namespace qf {
namespace {

namespace number = icu::number;

QString format(const number::LocalizedNumberFormatter& formatter, double value)
{
    UErrorCode status = U_ZERO_ERROR;
    const icu::UnicodeString text = formatter.formatDouble(value, status).toString(status);
    if (U_FAILURE(status))
        return QString::number(value);
    return toQString(text);
}

// ICU reads a currency code as exactly three UTF-16 units; anything else is no currency.
bool isCurrencyCode(const QString& code)
{
    if (code.size() != 3)
        return false;
    for (const QChar c : code) {
        // Lower case passes, since currencyLook upper-cases the code before ICU reads it.
        if (c.unicode() > 127 || !c.isLetter())
            return false;
    }
    return true;
}

// Counts characters as a reader sees them, because one symbol can take several UTF-16 units; empty
// text gives 0.
qsizetype graphemeCount(const QString& text)
{
    QTextBoundaryFinder finder(QTextBoundaryFinder::Grapheme, text);
    qsizetype count = 0;
    while (finder.toNextBoundary() != -1)
        ++count;
    return count;
}

struct CurrencyLook
{
    QString symbol;
    bool prefix = false;
};

CurrencyLook currencyLook(const QString& code, const icu::Locale& locale)
{
    // The text then stands as its own symbol, so compactMoney asks for the code unless it is
    // exactly one character long.
    if (!isCurrencyCode(code))
        return {code, false};
    // iso points into this string, so it must stay alive and unchanged until setCurrency below.
    const QString upper = code.toUpper();
    const auto* iso = reinterpret_cast<const char16_t*>(upper.utf16());

    CurrencyLook look;
    UErrorCode status = U_ZERO_ERROR;
    UBool isChoice = false;
    int32_t length = 0;
    const char16_t* name = ucurr_getName(iso, locale.getName(), UCURR_SYMBOL_NAME, &isChoice, &length, &status);
    look.symbol = U_SUCCESS(status) && name && length > 0
                      ? QString(reinterpret_cast<const QChar*>(name), length)
                      : code;

    status = U_ZERO_ERROR;
    std::unique_ptr<icu::NumberFormat> formatter(icu::NumberFormat::createInstance(locale, UNUM_CURRENCY, status));
    auto* decimal = dynamic_cast<icu::DecimalFormat*>(formatter.get());
    if (U_FAILURE(status) || !decimal)
        return look;
    decimal->setCurrency(iso, status);
    if (U_FAILURE(status))
        return look;
    icu::UnicodeString prefix;
    decimal->getPositivePrefix(prefix);
    // The side is read off the locale's pattern: for USD the prefix holds "$" in en_US but is
    // empty in de_DE, where the symbol follows the number.
    look.prefix = toQString(prefix).contains(look.symbol);
    return look;
}

// A calendar day as a comparable value; era and year keep equal day numbers of different years
// apart.
struct DayOf
{
    int32_t era = 0;
    int32_t year = 0;
    int32_t day = 0;
    bool operator==(const DayOf&) const = default;
};

DayOf dayOf(icu::Calendar& calendar, UDate at, int dayOffset)
{
    UErrorCode status = U_ZERO_ERROR;
    calendar.setTime(at, status);
    // Steps by calendar day because a day can last 23 or 25 hours: at 23:30 on a 25-hour day, 24
    // hours earlier is still 00:30 of the same day.
    if (dayOffset != 0)
        calendar.add(UCAL_DATE, dayOffset, status);
    DayOf day;
    day.era = calendar.get(UCAL_ERA, status);
    day.year = calendar.get(UCAL_EXTENDED_YEAR, status);
    day.day = calendar.get(UCAL_DAY_OF_YEAR, status);
    return day;
}

QString formatMoment(icu::DateFormat* formatter, UDate at, const icu::TimeZone& zone)
{
    if (!formatter)
        return {};
    formatter->setTimeZone(zone);
    icu::UnicodeString text;
    formatter->format(at, text);
    return toQString(text);
}

} // namespace

QString compactNumber(double value, bool smallFraction, const icu::Locale& locale)
{
    static constexpr std::array<const char*, 4> kSuffixes = {"", "K", "M", "B"};
    size_t steps = 0;
    // The limit is 999.5 because rounding to a whole number would already show 1,000: 999.4 stays
    // "999", while 999.5 becomes 0.9995 and reads "1K". Scaling ends at billions, so 1e12 reads
    // "1,000B" in US English.
    while (steps < 3 && std::fabs(value) >= 999.5) {
        value /= 1000;
        ++steps;
    }
    // Decided before rounding, so 9,960 becomes 9.96, gets one digit and reads "10K".
    const bool fraction = std::fabs(value) < 10 && (steps > 0 || smallFraction);
    // ICU rounds half to even, as the platform's formatters do: 1,250 reads 1.2K.
    const auto formatter =
        number::NumberFormatter::withLocale(locale).precision(number::Precision::minMaxFraction(0, fraction ? 1 : 0));
    return format(formatter, value) + QLatin1String(kSuffixes[steps]);
}

CompactMoney compactMoney(const QString& code, double amount, const icu::Locale& locale)
{
    const CurrencyLook look = currencyLook(code, locale);
    const QString number = compactNumber(amount, true, locale);
    if (graphemeCount(look.symbol) != 1)
        return {number, true};
    if (look.prefix)
        return {look.symbol + number, false};
    // The no-break space keeps the number and its symbol on one line.
    return {number + QChar(0x00A0) + look.symbol, false};
}

QString percentText(double fraction, const icu::Locale& locale)
{
    // The percent unit only adds the sign; without the scale 0.1234 would read "0.12%".
    return format(number::NumberFormatter::withLocale(locale)
                      .unit(icu::MeasureUnit::getPercent())
                      .scale(number::Scale::powerOfTen(2))
                      .precision(number::Precision::fixedFraction(2)),
                  fraction);
}

QString relativeTimeText(const QDateTime& moment, const icu::Locale& locale, const icu::TimeZone& zone,
                         const QDateTime& now)
{
    const auto at = static_cast<UDate>(moment.toMSecsSinceEpoch());
    const std::unique_ptr<icu::DateFormat> timeFormat(icu::DateFormat::createTimeInstance(icu::DateFormat::kShort, locale));
    const QString time = formatMoment(timeFormat.get(), at, zone);

    UErrorCode status = U_ZERO_ERROR;
    // The calendar takes ownership of its zone, hence the clone.
    std::unique_ptr<icu::Calendar> calendar(icu::Calendar::createInstance(zone.clone(), locale, status));
    if (U_FAILURE(status) || !calendar)
        return time;
    const auto nowAt = static_cast<UDate>(now.toMSecsSinceEpoch());
    // Both day tests must come before the calendar is released to the formatter. A moment after
    // today matches neither and gets the dated form.
    const DayOf day = dayOf(*calendar, at, 0);
    if (day == dayOf(*calendar, nowAt, 0))
        return time;
    if (day == dayOf(*calendar, nowAt, -1))
        return QStringLiteral("yesterday, ") + time;

    // The formatter takes the calendar over.
    std::unique_ptr<icu::DateFormat> dayFormat(
        icu::DateFormat::createInstanceForSkeleton(calendar.release(), icu::UnicodeString(u"dMMMjm"), locale, status));
    if (U_FAILURE(status) || !dayFormat)
        return time;
    return formatMoment(dayFormat.get(), at, zone);
}

QString relativeTimeText(const QDateTime& moment)
{
    const std::unique_ptr<icu::TimeZone> zone(icu::TimeZone::createDefault());
    return relativeTimeText(moment, userLocale(), *zone, currentTime());
}

} // namespace qf
