/*
 * Builds per-app lookup tables from stored rows and cached entries, mostly with the store locale
 * as the inner key. Functions that take `versionApps` use it as both filter and translation: a
 * version id it lacks is skipped, and the app it maps to becomes the outer key. Nothing is kept
 * between calls, so the live listing and the one in preparation can go through the same functions.
 */
#include "derived/ListingFacts.h"

#include <unicode/locid.h>

#include <algorithm>
#include <vector>

namespace qf {

std::optional<QString> localeLanguageCode(const QString& locale)
{
    UErrorCode status = U_ZERO_ERROR;
    const icu::Locale parsed = icu::Locale::forLanguageTag(locale.toStdString(), status);
    // A malformed tag can show up as an error status or as a bogus locale, so both are tested.
    if (U_FAILURE(status) || parsed.isBogus())
        return std::nullopt;
    const QString language = QString::fromLatin1(parsed.getLanguage());
    // A tag such as "und" parses well but carries no language; returning nothing keeps an empty
    // code out of the language sets.
    if (language.isEmpty())
        return std::nullopt;
    return language;
}

LocalizationFacts localizationFacts(const Rows<VersionLocalization>& localizations,
                                    const QHash<QString, QString>& versionApps, bool withWhatsNew)
{
    LocalizationFacts facts;
    if (versionApps.isEmpty())
        return facts;
    for (const auto& localization : localizations) {
        const auto app = versionApps.constFind(localization->versionID);
        if (app == versionApps.cend())
            continue;
        // The app's set is created only once a code was found, so an app can have keywords and
        // texts here but no languages.
        if (const std::optional<QString> language = localeLanguageCode(localization->locale))
            facts.languages[*app].insert(*language);
        if (withWhatsNew)
            facts.whatsNew[*app].insert(localization->locale, localization->whatsNew);
        facts.keywords[*app].insert(localization->locale, localization->keywords);
        facts.texts[*app].insert(localization->locale,
                                 ListingText{localization->appDescription, localization->promotionalText});
    }
    return facts;
}

QMap<QString, double> ipadShares(const Rows<DailyBreakdown>& breakdowns, const QString& since)
{
    struct Counts
    {
        qint64 total = 0;
        qint64 ipad = 0;
    };
    QHash<QString, Counts> byApp;
    for (const auto& row : breakdowns) {
        // Strictly after `since`: rows of that day itself do not count.
        if (row->metric != u"downloads.device" || !(row->day > since))
            continue;
        Counts& counts = byApp[row->appleID];
        counts.total += row->count;
        if (row->key == u"iPad")
            counts.ipad += row->count;
    }
    QMap<QString, double> shares;
    for (auto it = byApp.cbegin(); it != byApp.cend(); ++it) {
        // Counts that sum to zero would divide by zero, so such an app is left out. With 30 iPad
        // downloads of 120 the share is 0.25.
        if (it->total >= 1)
            shares.insert(it.key(), double(it->ipad) / double(it->total));
    }
    return shares;
}

LocaleNames liveStoreNames(const Rows<AppInfoSnapshot>& snapshots)
{
    std::vector<const AppInfoSnapshot*> sorted;
    sorted.reserve(snapshots.size());
    for (const auto& snapshot : snapshots)
        sorted.push_back(snapshot.get());
    // Oldest first, so that the inserts below overwrite older names with newer ones. Snapshots
    // first seen at the same time keep their fetch order, and the later of them wins.
    std::stable_sort(sorted.begin(), sorted.end(),
                     [](const AppInfoSnapshot* a, const AppInfoSnapshot* b) { return a->firstSeen < b->firstSeen; });
    LocaleNames names;
    for (const AppInfoSnapshot* snapshot : sorted)
        names[snapshot->appleID].insert(snapshot->locale, StoreName{snapshot->name, snapshot->subtitle});
    return names;
}

LocaleNames draftStoreNames(const LocaleNames& live, const DraftTitles& draftTitles)
{
    LocaleNames names = live;
    for (auto app = draftTitles.cbegin(); app != draftTitles.cend(); ++app) {
        for (auto locale = app->cbegin(); locale != app->cend(); ++locale) {
            // The size is tested before `names[...]` is touched, so malformed entries alone do not
            // add an app. A valid one replaces name and subtitle together.
            if (locale->size() == 2)
                names[app.key()].insert(locale.key(), StoreName{locale->at(0), locale->at(1)});
        }
    }
    return names;
}

LocaleLinks linksOf(const QHash<QString, QString>& versionApps, const ListingURLs& urls)
{
    LocaleLinks links;
    for (auto version = versionApps.cbegin(); version != versionApps.cend(); ++version) {
        const auto entry = urls.constFind(version.key());
        if (entry == urls.cend())
            continue;
        for (auto locale = entry->cbegin(); locale != entry->cend(); ++locale) {
            if (locale->size() == 2)
                links[version.value()].insert(locale.key(), ListingLinks{locale->at(0), locale->at(1)});
        }
    }
    return links;
}

LocaleAssets assetsOf(const QHash<QString, QString>& versionApps, const ListingAssets& assets)
{
    LocaleAssets result;
    for (auto version = versionApps.cbegin(); version != versionApps.cend(); ++version) {
        const auto entry = assets.constFind(version.key());
        if (entry != assets.cend())
            result.insert(version.value(), *entry);
    }
    return result;
}

} // namespace qf
