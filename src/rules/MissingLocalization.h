#pragma once

#include "insight/Suggestion.h"
#include "platform/Locale.h"
#include "rules/StoreAssetCounts.h"

#include <QHash>
#include <QMap>
#include <QSet>
#include <QString>

#include <unicode/locid.h>

namespace qf::Brain {

// Per app, "localization.missing" when countries that bring a real share of its downloads have
// no page in their store language. `pageLanguagesByApp` holds the language codes of each app's
// listing pages.
QMap<QString, Suggestion> suggestMissingLocalization(const RegionCountsByApp& downloadsByApp,
                                                     const QHash<QString, QSet<QString>>& pageLanguagesByApp,
                                                     const QMap<QString, QString>& appNames,
                                                     const icu::Locale& locale = userLocale());

} // namespace qf::Brain
