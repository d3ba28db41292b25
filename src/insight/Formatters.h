#pragma once

#include "insight/InsightTypes.h"
#include "platform/Clock.h"
#include "platform/Locale.h"

#include <QDateTime>
#include <QString>
#include <QStringList>
#include <QStringView>

#include <utility>

#include <unicode/locid.h>

// The number, money, duration and day texts that every sentence and screen shares. Each takes
// the locale explicitly (the user's current one by default) and builds its formatter per call,
// so a change of the system locale shows at the next call.

namespace qf {

// Day and abbreviated month of a day key ("Mar 5"), in the locale's calendar, read and printed
// in the Pacific zone so that the machine's zone never moves the day; a text that is not a day
// key comes back unchanged.
QString shortDate(const QString& dayKey, const icu::Locale& locale = userLocale());
// The same with the year, in the locale's own order ("Dec 18, 2025", "18 Dec 2025").
QString shortDateWithYear(const QString& dayKey, const icu::Locale& locale = userLocale());

// Dates on a screen: day and month only while every day shown together lies in the current year
// (of the locale's calendar, in the Pacific zone), else each with its year, so that days of
// different years never read alike. Texts that are not day keys are ignored and come back unchanged.
bool yearNeeded(const QStringList& dayKeys, const QDateTime& now = currentTime(),
                const icu::Locale& locale = userLocale());
// One day shown on its own.
QString screenDate(const QString& dayKey, const QDateTime& now = currentTime(),
                   const icu::Locale& locale = userLocale());
// Days shown together (a list), in the same order.
QStringList screenDates(const QStringList& dayKeys, const QDateTime& now = currentTime(),
                        const icu::Locale& locale = userLocale());
// "Mar 5 – Mar 11"; "Dec 18, 2025 – Dec 16, 2026" across a year's end.
QString screenDateRange(const QString& first, const QString& last, const QDateTime& now = currentTime(),
                        const icu::Locale& locale = userLocale());

// The kind of money a sales report's product type identifier stands for.
RevenueSource revenueSource(QStringView productType);

// 0.25 reads 25%.
QString wholePercent(double fraction, const icu::Locale& locale = userLocale());

// (after - before) / before with its sign always shown: +12%, -5%, +0%. No guard for a base of 0.
QString signedPercentChange(double before, double after, const icu::Locale& locale = userLocale());
// The same for a change already divided by its base: 0.12 reads +12%.
QString signedPercent(double ratio, const icu::Locale& locale = userLocale());

// The size of a change read after a verb: "from zero", a multiple such as "3×", or a percent.
QString changeText(double before, double after, const icu::Locale& locale = userLocale());

// 0 or 1 decimal.
QString decimalText(double value, const icu::Locale& locale = userLocale());

// Exactly 1 decimal.
QString oneDecimal(double value, const icu::Locale& locale = userLocale());

// Two figures read as a pair (before → after) share their precision: decimalText of each, or
// oneDecimal of both as soon as either shows a decimal ("16.3 → 11.0", not "16.3 → 11").
std::pair<QString, QString> decimalPair(double before, double after, const icu::Locale& locale = userLocale());
// Whether such a pair shows a decimal.
bool pairShowsDecimal(double before, double after, const icu::Locale& locale = userLocale());

// A whole number from 10 up, else 0 or 1 decimal.
QString compactDecimal(double value, const icu::Locale& locale = userLocale());

// A whole number with the locale's grouping: 1234567 reads "1,234,567" in US English.
QString groupedWholeNumber(qint64 value, const icu::Locale& locale = userLocale());

// The amount in the currency with exactly `places` decimals ("$1,234.50").
QString currencyText(const QString& code, int places, double amount, const icu::Locale& locale = userLocale());

// currencyText with 2 decimals.
QString moneyText(double amount, const QString& code, const icu::Locale& locale = userLocale());

// "stayed at $1.00", or "increased from $1.20 to $1.45" / "decreased from …".
QString moneyChangeText(const QString& code, double before, double after, const icu::Locale& locale = userLocale());

// Minutes and seconds, never hours: 3725 seconds read "62m 5s" in US English.
QString durationText(double seconds, const icu::Locale& locale = userLocale());

// Half away from zero, as every whole number shown is rounded (2.5 is 3, -2.5 is -3).
double roundHalfAway(double value);

} // namespace qf
