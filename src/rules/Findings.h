#pragma once

#include "insight/Suggestion.h"
#include "platform/Locale.h"
#include "rules/ReviewRules.h"
#include "store/Entities.h"

#include <QList>
#include <QMap>
#include <QString>

namespace qf {

// App identifier → that app's suggestions. Ordered by app identifier, so that findings of
// equal summed score come out the same way on every run.
using SuggestionTable = QMap<QString, QList<Suggestion>>;

// One Finding per app of the table, each with its suggestions by score, largest first.
// Equal scores keep their order in the table.
QList<Finding> findingsFromSuggestions(const SuggestionTable& table);

// Orders findings by the sum of their suggestions' scores, largest first; equal sums keep
// their order. The findings assembly and the removal of dismissed suggestions both use it.
void sortFindingsBySummedScore(QList<Finding>& findings);

namespace Brain {

// Every app's advice in app order: review suggestions, then money, then the other rules,
// merged per app; each app's suggestions by score and the apps by summed score.
QList<Finding> findings(const QList<CustomerReview>& reviews,
                        const QMap<QString, LatestRelease>& latestReleases,
                        const QMap<QString, QString>& appNames,
                        const SuggestionTable& moneySuggestions,
                        const SuggestionTable& ruleSuggestions,
                        const icu::Locale& locale = userLocale());

} // namespace Brain
} // namespace qf
