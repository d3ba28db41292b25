/*
 * Turns numbers, amounts, durations and day keys into display text for one locale, mostly through
 * ICU formatters held in per-thread caches. The number functions settle wording and precision,
 * fetch a formatter and fall back to plain digits if ICU fails. The date functions parse a key to
 * an instant and print it in the Pacific zone, or give the key back unchanged. Dates shown
 * together settle once whether they need years, so a list never mixes both styles. A cached
 * formatter must be used before the next lookup on the same thread, because a full cache is
 * emptied and its formatters are destroyed.
 */
#include "insight/Formatters.h"
#include "platform/Locale.h"

#include "store/DayKey.h"

#include <unicode/calendar.h>
#include <unicode/currunit.h>
#include <unicode/datefmt.h>
#include <unicode/measfmt.h>
#include <unicode/measunit.h>
#include <unicode/measure.h>
#include <unicode/numberformatter.h>

#include <cmath>
#include <limits>
#include <memory>
#include <string>
#include <unordered_map>
#include <vector>

namespace qf {

namespace {

namespace number = icu::number;

QString format(const number::LocalizedNumberFormatter& formatter, double value)
{
    // Both ICU calls share one status: once the first fails, the second does nothing, so a single
    // check afterwards covers them.
    UErrorCode status = U_ZERO_ERROR;
    const icu::UnicodeString text = formatter.formatDouble(value, status).toString(status);
    if (U_FAILURE(status))
        return QString::number(value);
    return toQString(text);
}

// Setting a formatter up costs far more than using it, and a screen formats its figures by the
// hundred; each thread keeps the ones it made. Locales, currencies and precisions are few.
template <class Make>
const number::LocalizedNumberFormatter& kept(const std::string& kind, const icu::Locale& locale, Make make)
{
    thread_local std::unordered_map<std::string, number::LocalizedNumberFormatter> formatters;
    // The key is all that tells two formatters apart, so `kind` must spell out every setting that
    // `make` applies. If it left out the decimals, the first precision asked for in a locale would
    // serve all the later ones.
    std::string key = kind + '|' + locale.getName();
    const auto found = formatters.find(key);
    if (found != formatters.end())
        return found->second;
    // Growing the map leaves references to its elements valid, but clear() ends them all. Callers
    // therefore use the returned reference within the same expression and don't store it.
    if (formatters.size() >= 256)
        formatters.clear();
    return formatters.emplace(std::move(key), make()).first->second;
}

const number::LocalizedNumberFormatter& decimalFormatter(const icu::Locale& locale, int minFraction,
                                                         int maxFraction)
{
    return kept("decimal" + std::to_string(minFraction) + '-' + std::to_string(maxFraction), locale, [&] {
        return number::NumberFormatter::withLocale(locale).precision(
            number::Precision::minMaxFraction(minFraction, maxFraction));
    });
}

number::LocalizedNumberFormatter makePercentFormatter(const icu::Locale& locale)
{
    // The percent unit only adds the sign and doesn't multiply, hence the scale by 10²: 0.25
    // becomes 25 and prints as 25%. Without it the same value would read 0%.
    return number::NumberFormatter::withLocale(locale)
        .unit(icu::MeasureUnit::getPercent())
        .scale(number::Scale::powerOfTen(2))
        .precision(number::Precision::integer());
}

const number::LocalizedNumberFormatter& percentFormatter(const icu::Locale& locale)
{
    return kept("percent", locale, [&] { return makePercentFormatter(locale); });
}

const number::LocalizedNumberFormatter& signedPercentFormatter(const icu::Locale& locale)
{
    return kept("signedPercent", locale, [&] { return makePercentFormatter(locale).sign(UNUM_SIGN_ALWAYS); });
}

// A whole number in ASCII digits without grouping, for any double; the multiple of a change
// can be as large as a ratio of doubles gets.
QString plainWholeNumber(double whole)
{
    // NaN and the infinities are handled first because converting them to an integer is undefined.
    // The 9.0e18 limit stays below the largest qint64, about 9.22e18, so the cast that follows
    // can't overflow; larger values are printed from the double itself.
    if (std::isnan(whole))
        return QStringLiteral("NaN");
    if (std::isinf(whole))
        return whole > 0 ? QStringLiteral("∞") : QStringLiteral("-∞");
    if (std::fabs(whole) < 9.0e18)
        return QString::number(static_cast<qint64>(whole));
    return QString::number(whole, 'f', 0);
}

} // namespace

namespace {

// The formatter of a locale for a date skeleton ("MMMd", "yMMMd"), made once per thread: making
// one (calendar, pattern generator) costs far more than a format, and a page shows dates by the
// hundred. Null when the locale can't have one.
icu::DateFormat* dateFormatter(const icu::Locale& locale, const char16_t* skeleton)
{
    thread_local std::unordered_map<std::string, std::unique_ptr<icu::DateFormat>> formatters;
    std::string key = locale.getName();
    key += '|';
    // toUTF8String appends to the string, which gives keys such as "en_US|MMMd".
    icu::UnicodeString(skeleton).toUTF8String(key);
    const auto found = formatters.find(key);
    if (found != formatters.end())
        return found->second.get();
    // Clearing deletes the formatters, so a pointer returned earlier is dead after this. The map
    // keeps ownership and callers must not delete what they get.
    if (formatters.size() >= 64)
        formatters.clear();
    UErrorCode status = U_ZERO_ERROR;
    // The locale's own calendar (Buddhist, Japanese, …) in the zone the key was read in.
    icu::Calendar* calendar = icu::Calendar::createInstance(pacificTimeZone().clone(), locale, status);
    std::unique_ptr<icu::DateFormat> formatter;
    if (U_FAILURE(status)) {
        delete calendar;
    } else {
        // createInstanceForSkeleton takes ownership of the calendar even when it fails, so only
        // the branch above, where it was never handed over, deletes it.
        formatter.reset(
            icu::DateFormat::createInstanceForSkeleton(calendar, icu::UnicodeString(skeleton), locale, status));
        if (U_FAILURE(status))
            formatter.reset();
    }
    // A failure is stored too, as a null pointer, so a locale without a formatter isn't tried
    // again at each date while the entry lasts.
    return formatters.emplace(std::move(key), std::move(formatter)).first->second.get();
}

QString formatDayKey(const QString& dayKey, const icu::Locale& locale, const char16_t* skeleton)
{
    // Parsing doubles as the check that the text is a day key. Text that fails it is returned as
    // it came, so callers may pass mixed lists.
    const std::optional<QDateTime> start = dayFormatter().parse(dayKey);
    if (!start)
        return dayKey;
    const icu::DateFormat* formatter = dateFormatter(locale, skeleton);
    if (!formatter)
        return dayKey;
    icu::UnicodeString text;
    formatter->format(static_cast<UDate>(start->toMSecsSinceEpoch()), text);
    return toQString(text);
}

// The era and year of an instant in the locale's calendar, read in the Pacific zone.
std::optional<std::pair<int32_t, int32_t>> yearOf(const QDateTime& instant, const icu::Locale& locale)
{
    thread_local std::unordered_map<std::string, std::unique_ptr<icu::Calendar>> calendars;
    // operator[] inserts a null pointer for a new locale. If creation fails the entry stays null,
    // and the next call tries again.
    std::unique_ptr<icu::Calendar>& calendar = calendars[locale.getName()];
    UErrorCode status = U_ZERO_ERROR;
    if (!calendar) {
        calendar.reset(icu::Calendar::createInstance(pacificTimeZone().clone(), locale, status));
        if (U_FAILURE(status)) {
            calendar.reset();
            return std::nullopt;
        }
    }
    calendar->setTime(static_cast<UDate>(instant.toMSecsSinceEpoch()), status);
    // The era counts as well as the year, because some calendars restart their years: in the
    // Japanese one, 1995 and 2025 are both year 7, of different eras.
    const int32_t era = calendar->get(UCAL_ERA, status);
    const int32_t year = calendar->get(UCAL_YEAR, status);
    if (U_FAILURE(status))
        return std::nullopt;
    return std::pair{era, year};
}

} // namespace

QString shortDate(const QString& dayKey, const icu::Locale& locale)
{
    return formatDayKey(dayKey, locale, u"MMMd");
}

QString shortDateWithYear(const QString& dayKey, const icu::Locale& locale)
{
    return formatDayKey(dayKey, locale, u"yMMMd");
}

bool yearNeeded(const QStringList& dayKeys, const QDateTime& now, const icu::Locale& locale)
{
    // `now` goes through the same Pacific reading as the keys. At 03:00 UTC on January 1, 2026 it
    // is still December 31 there, so the current year is 2025 and a key from January 2026 needs
    // its year.
    const auto current = yearOf(now, locale);
    for (const QString& key : dayKeys) {
        const std::optional<QDateTime> start = dayFormatter().parse(key);
        // One day outside the current year settles it for the whole list. Keys that don't parse
        // have no say, and an empty list needs no year.
        if (start && yearOf(*start, locale) != current)
            return true;
    }
    return false;
}

QString screenDate(const QString& dayKey, const QDateTime& now, const icu::Locale& locale)
{
    return yearNeeded({dayKey}, now, locale) ? shortDateWithYear(dayKey, locale) : shortDate(dayKey, locale);
}

QStringList screenDates(const QStringList& dayKeys, const QDateTime& now, const icu::Locale& locale)
{
    // Decided once for all the days: with a current year of 2026, a list of one day in 2025 and
    // one in 2026 shows the year on both.
    const bool withYear = yearNeeded(dayKeys, now, locale);
    QStringList texts;
    texts.reserve(dayKeys.size());
    for (const QString& key : dayKeys)
        texts.append(withYear ? shortDateWithYear(key, locale) : shortDate(key, locale));
    return texts;
}

QString screenDateRange(const QString& first, const QString& last, const QDateTime& now, const icu::Locale& locale)
{
    const QStringList texts = screenDates({first, last}, now, locale);
    // screenDates returns one text per key in the same order, so both indexes exist even when a
    // key is not a day.
    return texts[0] + QStringLiteral(" \u2013 ") + texts[1];
}

RevenueSource revenueSource(QStringView productType)
{
    // These three prefixes also begin with "IA", so they must be tested before the wider check
    // below, which would otherwise count subscriptions as one-time purchases. "IAY" gives
    // subscriptions and "IA1" oneTime; whatever matches neither check, an empty text included,
    // gives paidApp.
    if (productType.startsWith(u"IAY") || productType.startsWith(u"IA9") || productType.startsWith(u"IAC"))
        return RevenueSource::subscriptions;
    if (productType.startsWith(u"IA") || productType.startsWith(u"FI"))
        return RevenueSource::oneTime;
    return RevenueSource::paidApp;
}

QString wholePercent(double fraction, const icu::Locale& locale)
{
    return format(percentFormatter(locale), fraction);
}

QString signedPercentChange(double before, double after, const icu::Locale& locale)
{
    return signedPercent((after - before) / before, locale);
}

QString signedPercent(double ratio, const icu::Locale& locale)
{
    // The formatter keeps the sign of a negative ratio that rounds to nothing ("-0%"): a change
    // that shows as zero is written as zero.
    if (std::signbit(ratio) && !std::isnan(ratio)) {
        const QString zero = format(signedPercentFormatter(locale), 0.0);
        // Compares rendered texts, so the formatter's own rounding decides what counts as zero.
        // For -0.003 the positive twin prints "+0%", equal to `zero`, and that is returned; for
        // -0.05 it prints "+5%", so the normal path gives "-5%".
        if (format(signedPercentFormatter(locale), -ratio) == zero)
            return zero;
    }
    return format(signedPercentFormatter(locale), ratio);
}

QString changeText(double before, double after, const icu::Locale& locale)
{
    // Must come first, since both branches below divide by `before`.
    if (before == 0)
        return QStringLiteral("from zero");
    // From a small base a percent grows unwieldy, so a rise is given as a multiple: 2 to 6 reads
    // "3×", where a percent would say 200%. Falls, and changes from a base of 5 or more, read as a
    // percent without a sign, such as 25% for 8 to 6, leaving the direction to the verb before it.
    if (before < 5 && after > before)
        return plainWholeNumber(roundHalfAway(after / before)) + QChar(0x00D7);
    return wholePercent(std::fabs(after - before) / before, locale);
}

QString decimalText(double value, const icu::Locale& locale)
{
    return format(decimalFormatter(locale, 0, 1), value);
}

QString oneDecimal(double value, const icu::Locale& locale)
{
    return format(decimalFormatter(locale, 1, 1), value);
}

bool pairShowsDecimal(double before, double after, const icu::Locale& locale)
{
    // decimalText drops a decimal that rounds to zero; where it keeps one, the two texts agree.
    return decimalText(before, locale) == oneDecimal(before, locale) ||
           decimalText(after, locale) == oneDecimal(after, locale);
}

std::pair<QString, QString> decimalPair(double before, double after, const icu::Locale& locale)
{
    // With 16.3 and 11, the first reads "16.3" in both styles, so both get one decimal. With 15.98
    // and 11 the styles differ for each ("16" against "16.0"), so the pair stays whole.
    if (pairShowsDecimal(before, after, locale))
        return {oneDecimal(before, locale), oneDecimal(after, locale)};
    return {decimalText(before, locale), decimalText(after, locale)};
}

QString compactDecimal(double value, const icu::Locale& locale)
{
    // Tests the value before rounding: 12.5 reads "13", while 9.96 takes the decimal path and
    // still reads "10", because its decimal rounds away.
    if (value >= 10) {
        // Already whole, so the integer style prints it as it is; infinity stays printable.
        return format(number::NumberFormatter::withLocale(locale).precision(number::Precision::integer()),
                      roundHalfAway(value));
    }
    return decimalText(value, locale);
}

QString groupedWholeNumber(qint64 value, const icu::Locale& locale)
{
    UErrorCode status = U_ZERO_ERROR;
    // Uses formatInt instead of the shared double helper, since a double can't hold every integer
    // beyond 2^53: 9007199254740993 would lose its last digit.
    const icu::UnicodeString text =
        kept("grouped", locale, [&] { return number::NumberFormatter::withLocale(locale).grouping(UNUM_GROUPING_AUTO); })
            .formatInt(value, status)
            .toString(status);
    if (U_FAILURE(status))
        return QString::number(value);
    return toQString(text);
}

QString currencyText(const QString& code, int places, double amount, const icu::Locale& locale)
{
    UErrorCode status = U_ZERO_ERROR;
    const icu::CurrencyUnit unit(reinterpret_cast<const char16_t*>(code.utf16()), status);
    // A negative `places` is treated as 0. The explicit precision also replaces the currency's own
    // number of decimals, so yen asked for with 2 places show two.
    const auto precision = number::Precision::fixedFraction(std::max(0, places));
    if (U_FAILURE(status)) {
        // Not a three-letter code: the amount alone, with the code in front when there is one.
        const QString amountText = format(
            kept("fixed" + std::to_string(places), locale,
                 [&] { return number::NumberFormatter::withLocale(locale).precision(precision); }),
            amount);
        // The non-breaking space keeps the code and the amount on one line.
        return code.isEmpty() ? amountText : code + QChar(0x00A0) + amountText;
    }
    return format(kept("currency" + code.toStdString() + std::to_string(places), locale,
                       [&] { return number::NumberFormatter::withLocale(locale).unit(unit).precision(precision); }),
                  amount);
}

QString moneyText(double amount, const QString& code, const icu::Locale& locale)
{
    return currencyText(code, 2, amount, locale);
}

QString moneyChangeText(const QString& code, double before, double after, const icu::Locale& locale)
{
    const QString beforeText = currencyText(code, 2, before, locale);
    const QString afterText = currencyText(code, 2, after, locale);
    // Compares the texts rather than the amounts, so a change too small to show never reads as an
    // increase between equal figures: 1.201 to 1.204 gives "stayed at $1.20".
    if (beforeText == afterText)
        return QStringLiteral("stayed at ") + afterText;
    return (after > before ? QStringLiteral("increased") : QStringLiteral("decreased")) +
           QStringLiteral(" from ") + beforeText + QStringLiteral(" to ") + afterText;
}

QString durationText(double seconds, const icu::Locale& locale)
{
    UErrorCode status = U_ZERO_ERROR;
    icu::MeasureFormat formatter(locale, UMEASFMT_WIDTH_NARROW, status);
    if (U_FAILURE(status))
        return QString::number(seconds);

    // Rounding comes before the split, so 59.6 seconds become 60 and read "1m" instead of "60s".
    const double whole = roundHalfAway(seconds);
    std::vector<icu::Measure> measures;
    if (!std::isfinite(whole) || std::fabs(whole) >= 9.0e18) {
        // Too large to split into minutes; shown as seconds rather than stopping.
        measures.emplace_back(icu::Formattable(whole), icu::MeasureUnit::createSecond(status), status);
    } else {
        const auto total = static_cast<int64_t>(whole);
        const int64_t minutes = total / 60;
        const int64_t rest = total % 60;
        // Zero parts are left out: 120 seconds read "2m", and 0.4 rounds to 0 and reads "0s". Each
        // Measure takes ownership of the unit created for it, and `status` gathers failures until
        // the check after formatting.
        if (minutes != 0)
            measures.emplace_back(icu::Formattable(minutes), icu::MeasureUnit::createMinute(status), status);
        // With both parts zero the seconds still show, so the text is never empty.
        if (rest != 0 || minutes == 0)
            measures.emplace_back(icu::Formattable(rest), icu::MeasureUnit::createSecond(status), status);
    }

    icu::UnicodeString text;
    icu::FieldPosition position;
    formatter.formatMeasures(measures.data(), static_cast<int32_t>(measures.size()), text, position, status);
    if (U_FAILURE(status))
        return QString::number(whole);
    return toQString(text);
}

// Differs from ICU's default, which rounds halves to the even digit and would print 12.5 as 12.
// compactDecimal therefore rounds here before it formats.
double roundHalfAway(double value)
{
    return std::round(value);
}

} // namespace qf
