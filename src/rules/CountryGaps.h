#pragma once

#include "insight/MarketsTable.h"
#include "insight/Suggestion.h"
#include "platform/Locale.h"
#include "rules/StoreAssetCounts.h"
#include "store/ReportEntities.h"

#include <QList>
#include <QMap>
#include <QSet>
#include <QString>

#include <optional>
#include <unicode/locid.h>

// Countries that do clearly worse than the rest of an app's countries on one step of the way to
// buying: from download to purchase, and from page view to download.

namespace qf {

// How the gap test of one country ends.
enum class GapOutcome {
    gap,              // its rate is clearly under the rest's
    nothingElsewhere, // the other countries together have no first or no second steps
    tooFew,           // fewer than the minimum count in the first step
    tooFewExpected,   // the rest's rate would expect too few in the second step
    notUnderHalf,     // its rate is at least half the rest's
    notClear,         // under half, but within chance
};

// A country the test flags.
struct CountryGap {
    QString region;
    qint64 n = 0;             // first-step count there
    qint64 h = 0;             // second-step count there
    double elsewhereRate = 0; // the second step's rate in every other country together
    double z = 0;

    friend bool operator==(const CountryGap&, const CountryGap&) = default;
};

// The test of one country with `n` of `total` first steps and `h` of `totalSecond` second steps.
GapOutcome countryGapOutcome(qint64 n, qint64 h, qint64 total, qint64 totalSecond, qint64 minimumCount,
                             double minimumExpected);

// The countries of `first` that the test flags, largest z first; equal z in region order.
QList<CountryGap> countryGaps(const RegionCounts& first, const RegionCounts& second, qint64 total,
                              qint64 totalSecond, qint64 minimumCount, double minimumExpected);

// The country's name, with the product's current price there when it is known: "Japan (now ¥500)",
// and " until Mar 5" inside the brackets when a next price is scheduled.
QString countryPriceLabel(const QString& region, const std::optional<QString>& productID, const PriceHistory& iapPrices,
                          const NextPrices& iapPricesNext, const icu::Locale& locale = userLocale());

namespace Brain {

// Per app, "monetize.priceCountry" naming up to three countries where people download over the
// last 90 days but rarely buy.
QMap<QString, Suggestion> suggestPriceCountry(const Rows<SalesRow>& sales, const QString& today,
                                              const QMap<QString, QString>& appNames, const PriceHistory& iapPrices,
                                              const NextPrices& iapPricesNext,
                                              const icu::Locale& locale = userLocale());

// Per app, "conversion.country" naming up to three countries where people open the App Store
// page over the last 90 days but rarely download. `pageLanguagesByApp` holds the language codes
// of each app's live listing pages.
QMap<QString, Suggestion> suggestConversionCountry(const Rows<DailyBreakdown>& breakdowns,
                                                   const QMap<QString, QSet<QString>>& pageLanguagesByApp,
                                                   const QString& today, const QMap<QString, QString>& appNames,
                                                   const icu::Locale& locale = userLocale());

} // namespace Brain
} // namespace qf
