/*
 * Runs the listing rules on the versions in preparation and marks each live listing suggestion
 * with how far it is settled there. The three public steps share one DraftRun and must go in
 * order: runOnVersionInPreparation builds it, listingChangeStep adds or removes the keyword-change
 * entry, and draftStatusStep reads it. A missing entry means settled, so reading the run before it
 * is complete would mark open suggestions as done. The stray tables are built separately from the
 * same texts and keywords.
 */
#include "derived/DraftRun.h"

#include "derived/RuleInputs.h"
#include "insight/VersionStates.h"
#include "rules/DraftStatuses.h"
#include "rules/ListingChangeRule.h"
#include "rules/MissingLocalization.h"
#include "rules/SearchWords.h"
#include "rules/SecondaryCategory.h"
#include "rules/SharedKeywords.h"
#include "rules/StoreAssetRules.h"
#include "rules/TextLanguage.h"

#include <algorithm>
#include <utility>

namespace qf {

namespace {

const QString kListingChange = QStringLiteral("listing.change");

// The rules that read the stored localizations of the version in preparation, and the ones that
// read its asset counts.
const QStringList& localizationRuleKeys()
{
    static const QStringList keys{QStringLiteral("listing.searchWords"), QStringLiteral("listing.sharedKeywords"),
                                  QStringLiteral("localization.missing"), QStringLiteral("listing.textLanguage")};
    return keys;
}

const QStringList& assetRuleKeys()
{
    static const QStringList keys{QStringLiteral("listing.screenshotsLanguage"), QStringLiteral("listing.ipad"),
                                  QStringLiteral("listing.preview")};
    return keys;
}

void put(DraftRun& run, const QMap<QString, Suggestion>& byApp)
{
    // Files each suggestion under its own key, replacing one already there. An app the rule
    // returned nothing for is not touched, which leaves that key settled.
    for (auto it = byApp.cbegin(); it != byApp.cend(); ++it)
        run[it.key()].insert(it->key, it.value());
}

void putLists(DraftRun& run, const SuggestionTable& byApp)
{
    for (auto it = byApp.cbegin(); it != byApp.cend(); ++it) {
        // A rule of this kind may give an app several suggestions. They need different keys, since
        // a later one replaces an earlier one with the same key.
        for (const Suggestion& suggestion : it.value())
            run[it.key()].insert(suggestion.key, suggestion);
    }
}

// The live suggestions of `keys` stand in for the version in preparation.
void standIn(DraftRun& run, const Finding& finding, const QStringList& keys)
{
    for (const Suggestion& suggestion : finding.suggestions) {
        if (keys.contains(suggestion.key))
            run[finding.appleID].insert(suggestion.key, suggestion);
    }
}

// A keyword change is judged language by language: its items are the changed locales.
Suggestion withChangedLocales(const Suggestion& suggestion)
{
    // Works on a copy, so the caller's suggestion keeps its parts. A change in two languages gives
    // two parts, whatever the parts were before; a suggestion without a change comes back as it
    // was.
    Suggestion counted = suggestion;
    if (suggestion.change) {
        counted.parts.clear();
        for (const Brain::ListingChange::Language& language : suggestion.change->languages)
            counted.parts.append(language.locale);
    }
    return counted;
}

bool hasChangedLanguages(const Suggestion& suggestion)
{
    return suggestion.change && !suggestion.change->languages.isEmpty();
}

} // namespace

QList<Brain::Stray> listingStrays(const QString& app, const QMap<QString, ListingText>& texts,
                                  const LocalizationFacts& draft, const LocaleNames& draftNames)
{
    const QMap<QString, StoreName> names = draftNames.value(app);
    const QMap<QString, QString> whatsNew = draft.whatsNew.value(app);
    Brain::LabelledTexts fields;
    // The locales come from the texts: a locale that has only a name or What's New text adds no
    // fields. A missing name or text goes in as an empty string, while the app's keywords are
    // handed over whole.
    for (auto it = texts.cbegin(); it != texts.cend(); ++it) {
        const StoreName name = names.value(it.key());
        fields.insert(it.key(), {{QStringLiteral("Name"), name.name},
                                 {QStringLiteral("Subtitle"), name.subtitle},
                                 {QStringLiteral("Promotional text"), it->promo},
                                 {QStringLiteral("Description"), it->description},
                                 {QStringLiteral("What's New"), whatsNew.value(it.key())}});
    }
    return Brain::strays(fields, draft.keywords.value(app));
}

QHash<QString, QList<Brain::Stray>> strayTable(const LocalizationFacts& draft, const LocaleNames& draftNames)
{
    QHash<QString, QList<Brain::Stray>> table;
    // Walks the apps that have draft texts, so an app with keywords alone gets no entry.
    for (auto it = draft.texts.cbegin(); it != draft.texts.cend(); ++it) {
        QList<Brain::Stray> found = listingStrays(it.key(), it.value(), draft, draftNames);
        if (!found.isEmpty())
            table.insert(it.key(), std::move(found));
    }
    return table;
}

DraftRun runOnVersionInPreparation(const DraftRunInputs& in, const QList<Finding>& findings)
{
    DraftRun run;
    CategoriesByApp categories = in.appCategories;
    // Draft categories replace the app's current ones; an app without them is judged on what it
    // has now.
    for (auto it = in.draftCategories.cbegin(); it != in.draftCategories.cend(); ++it)
        categories.insert(it.key(), it.value());
    const RegionCountsByApp& downloads = in.recentCountryDownloads;

    put(run, Brain::suggestSecondaryCategory(categories, in.appNames));
    put(run, Brain::suggestSearchWords(in.appNames, in.draft.keywords, storeInfoOf(in.draftNames), downloads));
    put(run, Brain::suggestSharedKeywords(in.draft.keywords, downloads, in.appNames));
    put(run, Brain::suggestMissingLocalization(downloads, languagesByAppOf(in.draft.languages), in.appNames));
    put(run, Brain::suggestTextLanguage(textsOf(in.draft.texts), downloads, in.appNames, true,
                                        Cld2LanguageRecognizer()));
    putLists(run, Brain::suggestStoreAssets(in.draftAssets, downloads, in.ipadShare, in.appNames));

    LocaleLinks links = in.draftURLs;
    for (auto it = in.liveURLs.cbegin(); it != in.liveURLs.cend(); ++it) {
        // The choice is made per app, not per locale: one draft entry hides all of that app's live
        // links, and the two are never mixed.
        if (!links.contains(it.key()))
            links.insert(it.key(), it.value());
    }
    putLists(run, Brain::suggestLinks(linksByAppOf(links), in.appNames));

    for (const Finding& finding : findings) {
        if (!in.versions.draftVersions.contains(finding.appleID))
            continue;
        // Missing keywords are taken as the sign that no localizations are stored, so all four
        // rules fall back together, including the one that reads the texts.
        if (!in.draft.keywords.contains(finding.appleID))
            standIn(run, finding, localizationRuleKeys());
        if (!in.draftAssets.contains(finding.appleID))
            standIn(run, finding, assetRuleKeys());
    }
    return run;
}

void listingChangeStep(DraftRun& run, const QList<Finding>& findings, const LocaleKeywords& draftKeywords)
{
    for (const Finding& finding : findings) {
        // Apps without a live keyword change are skipped. The others are handled whether or not
        // they have a version in preparation; draftStatusStep passes over those that have none.
        const auto live = std::find_if(finding.suggestions.cbegin(), finding.suggestions.cend(),
                                       [](const Suggestion& s) { return s.key == kListingChange; });
        if (live == finding.suggestions.cend())
            continue;
        const auto keywords = draftKeywords.constFind(finding.appleID);
        // Without keywords in preparation, or without a change to narrow, nothing is settled.
        if (keywords == draftKeywords.cend() || !hasChangedLanguages(*live)) {
            run[finding.appleID].insert(kListingChange, withChangedLocales(*live));
            continue;
        }
        // An empty result means that no language's change still stands. Removing the key is what
        // makes draftStatusStep see the suggestion as settled.
        if (std::optional<Suggestion> narrowed = narrowListingChange(*live, *keywords))
            run[finding.appleID].insert(kListingChange, std::move(*narrowed));
        else
            run[finding.appleID].remove(kListingChange);
    }
}

Finding draftStatusStep(const Finding& finding, const DraftRun& run, const VersionTables& versions)
{
    const auto version = versions.draftVersions.constFind(finding.appleID);
    // The finding is returned as it came, so its suggestions get no draft status from this step.
    if (version == versions.draftVersions.cend() || finding.suggestions.isEmpty())
        return finding;
    const QMap<QString, Suggestion> prepared = run.value(finding.appleID);
    Finding result = finding;
    for (Suggestion& suggestion : result.suggestions) {
        // The run covers listing rules only. Any other suggestion would have no entry in it and be
        // taken for settled.
        if (!listingSuggestionKeys().contains(suggestion.key))
            continue;
        const bool changeRule = suggestion.key == kListingChange;
        const auto found = prepared.constFind(suggestion.key);
        // Turns a missing entry into an empty optional, the form in which the status function is
        // told that the rule has nothing left to say.
        const std::optional<Suggestion> inPreparation =
            found == prepared.cend() ? std::nullopt : std::optional<Suggestion>(*found);
        // The published suggestion keeps its own parts; only the count goes by language.
        suggestion.draft = Brain::draftStatus(changeRule ? withChangedLocales(suggestion) : suggestion, inPreparation,
                                              (*version)->versionString, (*version)->state);
    }
    return result;
}

} // namespace qf
