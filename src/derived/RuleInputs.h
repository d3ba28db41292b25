#pragma once

#include "derived/ListingFacts.h"
#include "rules/LinkRules.h"
#include "rules/SearchWords.h"
#include "rules/TextLanguage.h"

#include <QHash>
#include <QSet>
#include <QString>

// The listing-fact tables in the shapes the rules take them. The same conversions serve the live
// listing and the version in preparation.

namespace qf {

StoreInfoByApp storeInfoOf(const LocaleNames& names);
TextsByApp textsOf(const LocaleTexts& texts);
LinksByApp linksByAppOf(const LocaleLinks& links);
QHash<QString, QSet<QString>> languagesByAppOf(const AppLanguages& languages);

} // namespace qf
