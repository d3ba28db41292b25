#pragma once

#include "derived/Derived.h"
#include "insight/Suggestion.h"

#include <QString>

namespace qf::test {

// A suggestion carrying every kind of evidence: search words in ten languages, a keyword change,
// markets, reviews, shared keywords, a rating gap, stores, facts, options, a comparison and
// steps. `index` varies its rule key and title.
Suggestion fullEvidenceSuggestion(int index);

// The app's finding of `count` such suggestions, shown and detected, in a derived value of its own.
void addFullFinding(Derived& d, const QString& appleID, int count);

} // namespace qf::test
