#pragma once

#include "insight/Suggestion.h"
#include "platform/Locale.h"
#include "rules/StoreAssetCounts.h"

#include <QMap>
#include <QString>
#include <QStringList>

#include <unicode/locid.h>

namespace qf {

// App identifier → locale identifier → that locale's keyword text.
using KeywordsByApp = QMap<QString, QMap<QString, QString>>;

// A keyword text's entries for comparing stores: split at commas, trimmed of spaces and tabs,
// empty ones dropped; case, order and repeats kept.
QStringList keywordEntries(const QString& keywords);

// The locales of one language of one app in store order: most downloads, then the home-region
// store, then the smaller identifier.
QStringList sortedByStoreOrder(const QStringList& locales, const RegionCountsByApp& downloadsByApp,
                               const QString& appleID);

namespace Brain {

// Per app, "listing.sharedKeywords" when stores of one language carry 80% or more of the keywords
// of a store ranked above them.
QMap<QString, Suggestion> suggestSharedKeywords(const KeywordsByApp& keywordsByApp,
                                                const RegionCountsByApp& downloadsByApp,
                                                const QMap<QString, QString>& appNames,
                                                const icu::Locale& locale = userLocale());

} // namespace Brain
} // namespace qf
