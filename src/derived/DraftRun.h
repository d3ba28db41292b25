#pragma once

#include "derived/DerivedCaches.h"
#include "derived/ListingFacts.h"
#include "derived/VersionTables.h"
#include "insight/Suggestion.h"
#include "rules/Findings.h"
#include "rules/KeywordStrays.h"
#include "rules/StoreAssetCounts.h"

#include <QHash>
#include <QList>
#include <QMap>
#include <QString>

// The listing rules run again over each app's version in preparation, and how much of each live
// listing suggestion that version already settles.

namespace qf {

// app → rule key → what the rule says about the version in preparation. No entry for a key: the
// version in preparation settles that suggestion.
using DraftRun = QMap<QString, QMap<QString, Suggestion>>;

// The strays in the texts and keywords of one app's version in preparation; `texts` is its
// entry of the draft texts.
QList<Brain::Stray> listingStrays(const QString& app, const QMap<QString, ListingText>& texts,
                                  const LocalizationFacts& draft, const LocaleNames& draftNames);

// Apps whose version in preparation has strays; clean ones have no entry.
QHash<QString, QList<Brain::Stray>> strayTable(const LocalizationFacts& draft, const LocaleNames& draftNames);

struct DraftRunInputs
{
    const VersionTables& versions;
    const LocalizationFacts& draft;
    const LocaleNames& draftNames;
    const LocaleLinks& liveURLs;
    const LocaleLinks& draftURLs;
    const LocaleAssets& draftAssets;
    const CategoriesByApp& appCategories;
    const CategoriesByApp& draftCategories;
    const QMap<QString, double>& ipadShare;
    const QMap<QString, QString>& appNames;
    const RegionCountsByApp& recentCountryDownloads;
};

// The second run. A version in preparation whose texts or asset counts are not stored yet cannot
// settle the rules that read them: their live suggestions stand in for themselves.
DraftRun runOnVersionInPreparation(const DraftRunInputs& inputs, const QList<Finding>& findings);

// Puts each app's "listing.change" into the run: narrowed to the languages whose keyword change
// still stands in the keywords in preparation, none when every change is undone, the live one
// when there are no keywords in preparation to judge by.
void listingChangeStep(DraftRun& run, const QList<Finding>& findings, const LocaleKeywords& draftKeywords);

// The finding with the draft status of each listing suggestion set, when its app has a version
// in preparation.
Finding draftStatusStep(const Finding& finding, const DraftRun& run, const VersionTables& versions);

} // namespace qf
