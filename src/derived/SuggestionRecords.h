#pragma once

#include "derived/Derived.h"
#include "rules/Findings.h"

#include <QDateTime>
#include <QList>
#include <QSet>
#include <QString>

namespace qf {

class ModelContext;
class Settings;

// The apps for which the data behind a kind of suggestion is stored. A suggestion that went away
// counts as fixed only for such an app; elsewhere its absence may just be missing data.
struct ResolvableApps
{
    QSet<QString> withEngagement; // store analytics delivered
    QSet<QString> withReviews;
    QSet<QString> withSales;
    QSet<QString> withListing; // the live version has a stored localization
};

// Keeps one stored record per app and rule key from the first time a rule found the suggestion
// until it went away, and fills `progress`, `subjects` and `results` from the records. `records`
// are every stored record, fetched through `context`; `findings` are the current suggestions
// before dismissals; `now` is the run's one instant. Deletes records of retired keys. Outside a
// demo it also writes "suggestionSubjects".
//
// A failed save is printed and rolled back; the fields are still filled from this run's view.
void reconcileSuggestionRecords(Derived& d, const Rows<SuggestionRecord>& records, const QList<Finding>& findings,
                                ModelContext& context, Settings& settings, const ResolvableApps& apps,
                                const QDateTime& now);

} // namespace qf
