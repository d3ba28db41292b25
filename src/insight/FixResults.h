#pragma once

#include "insight/Comparison.h"
#include "insight/InsightTypes.h"
#include "platform/Locale.h"
#include "store/Entities.h"
#include "store/ReportEntities.h"

#include <QHash>
#include <QList>
#include <QMap>
#include <QPair>
#include <QSet>
#include <QString>
#include <QStringList>

#include <optional>

// Whether a suggestion that went away was fixed: the day and the way it went, and the one
// metric its rule aimed at over equal runs of whole weeks before and after that day.

namespace qf::Brain {

// How a suggestion went away.
enum class Resolution { addressed, afterRelease, onItsOwn };

// The case name as written out ("afterRelease").
QString resolutionText(Resolution how);

struct FixResult {
    QString title;
    QString day; // the fix day
    std::optional<QString> version;
    std::optional<Comparison> comparison;
    std::optional<Verdict> verdict;
    std::optional<QString> line;
    Resolution how = Resolution::onItsOwn;
    // When a first comparison becomes possible; set only while less than a week follows the fix.
    std::optional<QString> lands;
    // The metric and its change, kept only for a measured change the user made.
    std::optional<QString> shortText;
};

// A resolved suggestion record; both days are day keys.
struct ResolvedRecord {
    QString appleID;
    QString key; // rule key, optionally followed by "#" and a qualifier
    QString title;
    QString firstSeen;
    QString resolvedAt;
};

struct FixRelease {
    QString version;
    QString liveDay;
    bool touchesListing = false;
};

// appleID → country code → day key → count.
using CountryDaily = QHash<QString, QHash<QString, DayTable>>;
// appleID → country code → day keys of price changes there.
using PriceChanges = QHash<QString, QHash<QString, QStringList>>;

// Results of the records resolved within 120 days of `today`, by appleID, latest fix day first.
// `subjects` is keyed by appleID, "|" and the record's full key.
QHash<QString, QList<FixResult>> buildFixResults(const QList<ResolvedRecord>& resolved,
                                                 const QMap<QString, QStringList>& subjects,
                                                 const QHash<QString, QList<FixRelease>>& releases,
                                                 const CountryDaily& countryDaily, const QString& today,
                                                 const Rows<SalesRow>& sales,
                                                 const Rows<SubscriptionEvent>& events,
                                                 const Rows<RatingSnapshot>& ratings,
                                                 const Rows<CustomerReview>& reviews,
                                                 const QSet<QString>& monetized,
                                                 const Rows<DailyBreakdown>& breakdowns,
                                                 const PriceChanges& priceChanges);

// Compares the daily counts of equal week runs around fixDay and writes comparison, verdict,
// line, lands and shortText into `result`, whose `how` must already be set.
void fixCountComparison(const DayTable& counts, const QString& label, const QString& endDay,
                        bool higherIsBetter, const QString& fixDay, FixResult& result,
                        const QString& phrase);

// The same for the rate numerator ÷ denominator, judged by a two-proportion test.
void fixRateComparison(const DayTable& numerator, const DayTable& denominator, const QString& label,
                       const QString& endDay, bool higherIsBetter, const QString& fixDay,
                       FixResult& result, const QString& phrase);

// ("Week before", "Week after") for 1, else "N weeks before" and "N weeks after".
QPair<QString, QString> weekLabels(int weeks);

// The app's daily downloads summed over `countries`, or over every country when none is given.
DayTable countryDownloadsByDay(const QString& appleID, const std::optional<QStringList>& countries,
                               const CountryDaily& countryDaily);

// "Downloads from Germany, France, and Japan"; from four countries on, the first three and
// " and N more countries".
QString countriesLabel(const QStringList& countries, const icu::Locale& locale = userLocale());

// One fraction digit and a star: 4 reads "4.0★".
QString ratingText(double value, const icu::Locale& locale = userLocale());

} // namespace qf::Brain
