#pragma once

#include <QSet>
#include <QString>
#include <QStringList>

// Fixed sets of states and rule keys. Each is built once on first use and read-only afterwards,
// so any thread may ask it.

namespace qf {

// The App Store version states in which a version is on the App Store, in this order. Compared
// exactly: case and whole text.
const QStringList& liveVersionStates();

// The App Store version states after which a version is no longer being prepared.
const QSet<QString>& finishedVersionStates();

// Rule keys of the suggestions about the store listing, which a new version's listing can address.
const QSet<QString>& listingSuggestionKeys();

// Rule keys that no rule produces any more; stored records with them are dropped.
const QSet<QString>& retiredSuggestionKeys();

} // namespace qf
