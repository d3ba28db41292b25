#pragma once

#include "platform/Locale.h"

#include <QDateTime>
#include <QString>

#include <unicode/locid.h>
#include <unicode/timezone.h>

// The short texts of the dashboard's figures: compact counts and amounts, exact percentages
// and the time of a recent event. Each takes the locale explicitly (the user's current one by
// default) and builds its formatter per call.

namespace qf {

// Divides by 1,000 up to three times while the magnitude is at least 999.5 and appends "K",
// "M" or "B": 1,234 reads "1.2K", 999,500 reads "1M". One fraction digit below 10 once scaled,
// or unscaled when smallFraction; a zero fraction is never shown.
QString compactNumber(double value, bool smallFraction, const icu::Locale& locale = userLocale());

struct CompactMoney
{
    QString text;
    // The currency has no one-character symbol, so text is the bare number and the caller
    // shows the code beside it.
    bool needsCode = false;

    friend bool operator==(const CompactMoney&, const CompactMoney&) = default;
};

// "$1.2K", "1,2K €" (de_DE); an amount in a currency without a one-character symbol is the
// bare compact number with needsCode.
CompactMoney compactMoney(const QString& code, double amount, const icu::Locale& locale = userLocale());

// The fraction as a percentage with exactly two fraction digits: 0.1234 reads "12.34%".
QString percentText(double fraction, const icu::Locale& locale = userLocale());

// The time alone for a moment of today, "yesterday, " and the time for yesterday, else the
// day, abbreviated month and time without a year ("Mar 12, 3:41 PM"). Days are counted in the
// locale's calendar in the given zone, against now.
QString relativeTimeText(const QDateTime& moment, const icu::Locale& locale, const icu::TimeZone& zone,
                         const QDateTime& now);
// The user's locale and time zone, against the clock.
QString relativeTimeText(const QDateTime& moment);

} // namespace qf
