/*
 * Turns the screenshots and preview videos on an app's store pages into evidence rows and up to
 * three suggestions. primaryLocale picks the app's main page, and pageRows then works out for each
 * page whether its assets are its own, borrowed or missing. suggestStoreAssets gives these results
 * to screenshotsLanguage, ipadScreenshots and previewVideo, while storeAssetRows returns the rows
 * alone. Rows are in order of downloads, most first, so the first page a rule picks out is the one
 * with the most downloads, and the texts start with it.
 */
#include "rules/StoreAssetRules.h"

#include "insight/Formatters.h"
#include "insight/LanguageTexts.h"
#include "rules/StoreLocales.h"

#include <utility>

namespace qf {

namespace {

// Used as key prefixes, so one constant covers every size of a device: "shot:APP_IPHONE_67"
// matches the first. None of the three is a prefix of another, so no asset is counted twice.
const QString kIPhone = QStringLiteral("shot:APP_IPHONE");
const QString kIPad = QStringLiteral("shot:APP_IPAD");
const QString kVideo = QStringLiteral("video:");

// A page in page order, with its evidence row.
struct PageRow {
    // The identifier stays beside the assets because the rules need it to count assets and find
    // regions, which the display name doesn't allow.
    QString locale;
    Brain::StoreAssets assets;
};

// One screenshot of its own is enough for a page to count as owning the set. Otherwise assetSource
// says where the pictures come from, and without a source the set is missing.
Brain::AssetState screenshotState(const QString& page, const QString& prefix, const AssetPages& pages,
                                  const QString& primary, const icu::Locale& locale)
{
    if (assetCount(page, prefix, pages) >= 1)
        return Brain::AssetState::owned();
    const std::optional<QString> source = assetSource(page, prefix, pages, primary);
    if (!source)
        return Brain::AssetState::missing();
    // The flag separates harmless borrowing from the kind screenshotsLanguage reports: fr-CA
    // showing the pictures of fr-FR has the same language, de-DE showing those of en-US has not.
    return Brain::AssetState::borrowedFrom(localeName(*source, locale),
                                           languageCodeOfLocale(*source) == languageCodeOfLocale(page));
}

// The pages in page order (most downloads first, then identifier) with their states.
QList<PageRow> pageRows(const QString& appleID, const AssetPages& pages, const QString& primary,
                        const RegionCountsByApp& downloadsByApp, const icu::Locale& locale)
{
    QList<PageRow> rows;
    for (const QString& page : sortedByLocaleDownloads(pages.keys(), downloadsByApp, appleID)) {
        // Screenshots can be borrowed from another page, but a video is either there or missing.
        Brain::StoreAssets assets{
            localeName(page, locale), storeDownloads(page, downloadsByApp, appleID),
            screenshotState(page, kIPhone, pages, primary, locale), screenshotState(page, kIPad, pages, primary, locale),
            assetCount(page, kVideo, pages) >= 1 ? Brain::AssetState::owned() : Brain::AssetState::missing()};
        rows.append({page, std::move(assets)});
    }
    return rows;
}

// The evidence rows whose page is one of the locales, by display name.
QList<Brain::StoreAssets> rowsNamed(const QList<PageRow>& rows, const QStringList& locales, const icu::Locale& locale)
{
    // Matches by display name, so locales that share a name match together. The result follows the
    // order of the rows, and a locale passed in twice still gives one row.
    const QStringList names = localeNamesInOrder(locales, locale);
    QList<Brain::StoreAssets> result;
    for (const PageRow& row : rows) {
        if (names.contains(row.assets.name))
            result.append(row.assets);
    }
    return result;
}

// Sets the fields the three rules have in common; each rule adds its own texts, score and
// evidence.
Suggestion listingSuggestion(const QString& key)
{
    Suggestion suggestion;
    suggestion.kind = Suggestion::Kind::listing;
    suggestion.key = key;
    suggestion.bestPractice = true;
    return suggestion;
}

// Reports the pages whose iPhone screenshots come from a page in another language; iPad sets are
// not looked at here.
std::optional<Suggestion> screenshotsLanguage(const QList<PageRow>& rows, const QString& primary, const QString& path,
                                              const icu::Locale& locale)
{
    QStringList listed;
    for (const PageRow& row : rows) {
        // Pages with their own screenshots, with none to show, or with borrowed ones in their own
        // language are left out.
        if (row.assets.iphone.kind == Brain::AssetState::Kind::borrowed && !row.assets.iphone.sameLanguage)
            listed.append(row.locale);
    }
    if (listed.isEmpty())
        return std::nullopt;
    const QString first = localeName(listed.first(), locale);
    // assetSource turns to the primary page when no page of the same language has screenshots, so
    // the foreign pictures are described by the primary page's language.
    const QString language = languageName(languageCodeOfLocale(primary), locale);

    Suggestion suggestion = listingSuggestion(QStringLiteral("listing.screenshotsLanguage"));
    suggestion.title = listed.size() == 1
                           ? QStringLiteral("Your ") + first + QStringLiteral(" page shows your screenshots in ") + language
                           : QString::number(listed.size()) + QStringLiteral(" of your pages show your screenshots in ")
                                 + language;
    suggestion.detail = QStringLiteral("When a language has no screenshots of its own, the App Store shows your ")
                        + language
                        + QStringLiteral(" ones. Screenshots are what people look at first; text they can't read "
                                         "makes the app look like it isn't for them.");
    suggestion.next = QStringLiteral("Add screenshots with ") + first + QStringLiteral(" text.");
    QStringList steps{
        QStringLiteral("Open ") + path + QStringLiteral(" › ") + first + QStringLiteral(" › App Previews and Screenshots."),
        QStringLiteral("Add screenshots with ") + first
            + QStringLiteral(" text: the same pictures with translated captions are enough."),
    };
    // The first page already has its own steps, so the names here start at index 1.
    if (listed.size() >= 2) {
        steps.append(QStringLiteral("Do the same for ") + andListText(localeNamesOfSlice(listed, 1, -1, locale), locale)
                     + QStringLiteral(", most downloads first."));
    }
    steps.append(QStringLiteral("Submit the version; they go live with it."));
    suggestion.steps = steps;
    suggestion.score = 1.0;
    suggestion.subject = regionsOfLocales(listed);
    // The primary page is added so that the evidence also shows where the pictures come from.
    suggestion.stores = rowsNamed(rows, listed + QStringList{primary}, locale);
    return suggestion;
}

// Applies when at least a tenth of the downloads are on iPad and the primary page has fewer than 5
// iPad screenshots. An unknown share gives no suggestion, and the negated comparison also turns
// away a share that is not a number.
std::optional<Suggestion> ipadScreenshots(const std::optional<double>& share, const AssetPages& pages,
                                          const QString& primary, const QString& path, const icu::Locale& locale)
{
    // The exact share: 10% shown may be 9.6%.
    if (!share || !(*share >= 0.1))
        return std::nullopt;
    const qint64 count = assetCount(primary, kIPad, pages);
    // Goes with the "at least 5" in the texts below; the two have to change together.
    if (count > 4)
        return std::nullopt;
    const QString pageName = localeName(primary, locale);
    const QString percent = wholePercent(*share, locale);

    Suggestion suggestion = listingSuggestion(QStringLiteral("listing.ipad"));
    suggestion.title = percent + QStringLiteral(" of your downloads are on iPad, with ")
                       + (count >= 1 ? QStringLiteral("only ") + QString::number(count) + QStringLiteral(" iPad screenshots")
                                     : QStringLiteral("no iPad screenshots"));
    suggestion.detail = QStringLiteral("People on iPad see your iPad screenshots first. With none, the App Store shows "
                                       "iPhone ones; with a few, the page looks thin next to apps that show the iPad "
                                       "layout.");
    suggestion.next = QStringLiteral("Add at least 5 iPad screenshots.");
    suggestion.steps = QStringList{
        QStringLiteral("Open ") + path + QStringLiteral(" › ") + pageName
            + QStringLiteral(" › App Previews and Screenshots › iPad."),
        QStringLiteral("Add at least 5 screenshots that show the app on iPad."),
        QStringLiteral("Submit the version; they go live with it."),
    };
    // Grows with the share: 0.1 gives 0.9 and 0.35 gives 1.15. Above a share of 0.2 it passes the
    // fixed 1.0 of the screenshot language rule.
    suggestion.score = *share + 0.8;
    suggestion.facts = QList<Brain::Fact>{
        {QStringLiteral("Downloads on iPad (90 days)"), percent, false},
        {QStringLiteral("iPad screenshots in ") + pageName, count == 0 ? QStringLiteral("none") : QString::number(count),
         false},
    };
    return suggestion;
}

// Suggests copying an existing preview video to those of the app's top stores that have none.
std::optional<Suggestion> previewVideo(const QList<PageRow>& rows, const AssetPages& pages, const QString& path,
                                       const icu::Locale& locale)
{
    QStringList top;
    QStringList missing;
    std::optional<QString> source;
    // The loop goes through all rows even when top is full, because the only video may be on a
    // page further down. With downloads of 500, 80, 40 and 5 and a video on the last page alone,
    // top and missing hold the first three and source is the fourth.
    for (const PageRow& row : rows) {
        const bool hasVideo = assetCount(row.locale, kVideo, pages) >= 1;
        // Keeps the first page with a video, which is the one with the most downloads among them.
        if (hasVideo && !source)
            source = row.locale;
        // A top store is one of the first three with 10 or more downloads; an app with fewer in
        // every store has none and gets no suggestion.
        if (top.size() < 3 && row.assets.downloads >= 10) {
            top.append(row.locale);
            if (!hasVideo)
                missing.append(row.locale);
        }
    }
    // Without a video anywhere there is nothing to copy.
    if (!source || missing.isEmpty())
        return std::nullopt;
    const QString first = localeName(missing.first(), locale);
    const QString sourceName = localeName(*source, locale);

    Suggestion suggestion = listingSuggestion(QStringLiteral("listing.preview"));
    suggestion.title = missing.size() == 1
                           ? QStringLiteral("No preview video on your ") + first
                                 + QStringLiteral(" page, one of your top stores")
                           : QStringLiteral("No preview video on ") + QString::number(missing.size())
                                 + QStringLiteral(" of your top store pages");
    suggestion.detail = QStringLiteral("A preview video plays on its own in search results and on your page, so people "
                                       "see the app moving before they read anything. You already have one in ")
                        + sourceName + QLatin1Char('.');
    suggestion.next = QStringLiteral("Add your ") + sourceName + QStringLiteral(" preview video to ") + first
                      + QLatin1Char('.');
    QStringList steps{
        QStringLiteral("Open ") + path + QStringLiteral(" › ") + first + QStringLiteral(" › App Previews and Screenshots."),
        QStringLiteral("Add the preview video you use in ") + sourceName
            + QStringLiteral(", with translated captions if it has text."),
    };
    if (missing.size() >= 2) {
        steps.append(QStringLiteral("Do the same for ") + andListText(localeNamesOfSlice(missing, 1, -1, locale), locale)
                     + QLatin1Char('.'));
    }
    steps.append(QStringLiteral("Submit the version; it goes live with it."));
    suggestion.steps = steps;
    suggestion.score = 0.9;
    suggestion.subject = regionsOfLocales(missing);
    // The source may already be among the top stores; rowsNamed still lists it once.
    suggestion.stores = rowsNamed(rows, top + QStringList{*source}, locale);
    return suggestion;
}

} // namespace

// Picks the locale with the largest count, and the smaller identifier on a tie, whatever the order
// of the list. An empty list gives nothing, but a list of locales that all count 0 still gives one
// of them.
std::optional<QString> mostFrequent(const QStringList& locales, QStringView prefix, const AssetPages& pages)
{
    std::optional<QString> best;
    qint64 bestCount = 0;
    for (const QString& locale : locales) {
        const qint64 count = assetCount(locale, prefix, pages);
        // The first locale is taken without comparing counts, so best is set before it is read in
        // the tie test.
        if (!best || count > bestCount || (count == bestCount && locale < *best)) {
            best = locale;
            bestCount = count;
        }
    }
    return best;
}

// A page of the same language comes first, even when the primary page has more assets: fr-FR with
// 2 screenshots is chosen for fr-CA over en-US with 10.
std::optional<QString> assetSource(const QString& locale, QStringView prefix, const AssetPages& pages,
                                   const QString& primary)
{
    const QStringList sameLanguage = sameLanguageLocalesWithAssets(pages, locale, prefix);
    if (!sameLanguage.isEmpty())
        return mostFrequent(sameLanguage, prefix, pages);
    // A primary page without such assets is no source, so a primary page that has none doesn't
    // borrow from itself.
    if (assetCount(primary, prefix, pages) >= 1)
        return primary;
    return std::nullopt;
}

std::optional<QString> primaryLocale(const AssetPages& pages)
{
    const QString us = QStringLiteral("en-US");
    // en-US wins whenever it is among the pages, even without screenshots. The count below decides
    // for the other apps, and the result is empty only when there are no pages.
    if (pages.contains(us))
        return us;
    std::optional<QString> primary;
    qint64 most = 0;
    // Ascending identifiers: a tie keeps the smallest.
    for (auto page = pages.cbegin(); page != pages.cend(); ++page) {
        const qint64 count = assetCount(page.key(), kIPhone, pages);
        // The first page is taken even with a count of 0, so an app without iPhone screenshots
        // still gets a primary page.
        if (!primary || count > most) {
            primary = page.key();
            most = count;
        }
    }
    return primary;
}

// Gives the same rows the suggestions are based on, without the identifiers.
QList<Brain::StoreAssets> storeAssetRows(const QString& appleID, const AssetPages& pages,
                                         const RegionCountsByApp& downloadsByApp, const icu::Locale& locale)
{
    const std::optional<QString> primary = primaryLocale(pages);
    if (!primary)
        return {};
    QList<Brain::StoreAssets> result;
    // The list from pageRows lives as long as the loop and belongs to nobody else, so its assets
    // can be moved out.
    for (PageRow& row : pageRows(appleID, pages, *primary, downloadsByApp, locale))
        result.append(std::move(row.assets));
    return result;
}

namespace Brain {

// Runs the three rules for each app and collects what they return, in the order of the calls below
// and not by score.
SuggestionTable suggestStoreAssets(const AssetPagesByApp& assetsByApp, const RegionCountsByApp& downloadsByApp,
                                   const QMap<QString, double>& iPadShareByApp,
                                   const QMap<QString, QString>& appNames, const icu::Locale& locale)
{
    SuggestionTable result;
    for (auto app = assetsByApp.cbegin(); app != assetsByApp.cend(); ++app) {
        const AssetPages& pages = app.value();
        const std::optional<QString> primary = primaryLocale(pages);
        // Happens for an app without any pages, which gets no entry.
        if (!primary)
            continue;
        // Built once and read by two of the rules, so both see the same states and order.
        const QList<PageRow> rows = pageRows(app.key(), pages, *primary, downloadsByApp, locale);
        const QString path = QStringLiteral("App Store Connect › ")
                              + appNames.value(app.key(), QStringLiteral("your app"))
                              + QStringLiteral(" › your next version");
        const auto share = iPadShareByApp.constFind(app.key());

        QList<Suggestion> suggestions;
        if (auto suggestion = screenshotsLanguage(rows, *primary, path, locale))
            suggestions.append(std::move(*suggestion));
        // The iterator is read only when the app was found; an app without a recorded share passes
        // on an empty value, which ends the rule at once.
        if (auto suggestion = ipadScreenshots(share == iPadShareByApp.cend() ? std::nullopt : std::optional(*share),
                                              pages, *primary, path, locale))
            suggestions.append(std::move(*suggestion));
        if (auto suggestion = previewVideo(rows, pages, path, locale))
            suggestions.append(std::move(*suggestion));
        // An app that no rule applies to is left out rather than stored with an empty list.
        if (!suggestions.isEmpty())
            result.insert(app.key(), std::move(suggestions));
    }
    return result;
}

} // namespace Brain
} // namespace qf
