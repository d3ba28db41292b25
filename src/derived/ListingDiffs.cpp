/*
 * Builds comparable page sets, one page per locale, and diffs them in two ways: the version in
 * preparation against the live one, and each release against its predecessor. The first reads the
 * tables of the two sides directly. The second has to work out which names and categories applied
 * at each release, from snapshots and history entries that carry only the day they were first
 * seen. Both histories use the same day test, so names and categories switch at the same point.
 */
#include "derived/ListingDiffs.h"

#include "insight/DaySeries.h"
#include "insight/RowGroups.h"
#include "store/DayKey.h"

#include <algorithm>

namespace qf {

namespace {

// A day counts as "before" `day` when the day after it is still earlier: a change seen on the
// eve of a release may belong to it. A day that isn't a day key is never in effect.
bool settledBefore(const QString& seenDay, const QString& day)
{
    // Worked through: for a release on day 12, something seen on day 10 counts as before it, since
    // 11 is less than 12. Something seen on day 11 does not, since 12 is not less than 12. The
    // comparison is on text and relies on day keys sorting in day order.
    const std::optional<qint64> seen = canonicalDayNumber(seenDay);
    return seen && dayKeyText(*seen + 1) < day;
}

std::optional<QStringList> categoriesOf(const CategoriesByApp& table, const QString& app)
{
    const auto it = table.constFind(app);
    // Keeps an app without an entry apart from one whose category list is empty.
    return it == table.cend() ? std::nullopt : std::optional<QStringList>(*it);
}

} // namespace

Brain::PageSet pageSet(const QString& app, const ListingSide& side)
{
    Brain::PageSet pages;
    const auto keywords = side.keywords.constFind(app);
    // Keywords decide which locales exist: without them the set is empty, even when names or texts
    // are stored.
    if (keywords == side.keywords.cend())
        return pages;
    const QMap<QString, StoreName> names = side.names.value(app);
    const QMap<QString, ListingText> texts = side.texts.value(app);
    const QMap<QString, ListingLinks> links = side.links.value(app);
    const auto assets = side.assets.constFind(app);
    for (auto it = keywords->cbegin(); it != keywords->cend(); ++it) {
        const QString& locale = it.key();
        Brain::Page page;
        const StoreName name = names.value(locale);
        page.name = name.name;
        page.subtitle = name.subtitle;
        page.keywords = it.value();
        const ListingText text = texts.value(locale);
        page.description = text.description;
        page.promo = text.promo;
        // Looked up with a find so that a locale without links leaves both fields unset; a default
        // value would look like links that are present but empty.
        const auto link = links.constFind(locale);
        if (link != links.cend()) {
            page.marketing = link->marketing;
            page.support = link->support;
        }
        // An app with counts on record but none for this locale gets a default value here, which
        // differs from leaving the field unset.
        if (assets != side.assets.cend())
            page.assets = assets->value(locale);
        pages.insert(locale, page);
    }
    return pages;
}

NamesHistory::NamesHistory(const Rows<AppInfoSnapshot>& snapshots)
{
    Rows<AppInfoSnapshot> sorted = snapshots;
    // The sort is stable, so snapshots first seen at the same moment keep their row order and the
    // later row wins in namesInEffect.
    std::stable_sort(sorted.begin(), sorted.end(),
                     [](const auto& a, const auto& b) { return a->firstSeen < b->firstSeen; });
    // Stores a bare pointer. The sorted list is gone after the constructor, and the snapshots live
    // on through the caller's rows.
    for (const auto& snapshot : sorted)
        m_byApp[snapshot->appleID].append(Seen{dayFormatter().format(snapshot->firstSeen), snapshot.get()});
}

QMap<QString, StoreName> NamesHistory::namesInEffect(const QString& app, const QString& day) const
{
    QMap<QString, StoreName> names;
    // Runs from oldest to newest and overwrites per locale, so the last snapshot that passes the
    // day test remains. A locale whose snapshots are all too recent has no entry.
    for (const Seen& seen : m_byApp.value(app)) {
        if (settledBefore(seen.day, day))
            names.insert(seen.snapshot->locale, StoreName{seen.snapshot->name, seen.snapshot->subtitle});
    }
    return names;
}

std::optional<QStringList> categoryHistoryEntry(const CategoryHistory& history, const QString& app,
                                                const QString& day)
{
    const QList<QStringList> entries = history.value(app);
    // Reads from the end because the newest entry is stored last. Entries of another length or too
    // recent a day are passed over, and the search goes on to older ones.
    for (auto it = entries.crbegin(); it != entries.crend(); ++it) {
        if (it->size() == 3 && settledBefore(it->at(0), day))
            return it->mid(1);
    }
    return std::nullopt;
}

std::optional<std::pair<QStringList, QStringList>> categoryHistoryPair(const CategoryHistory& history,
                                                                       const QString& app, const QString& day,
                                                                       const QString& nextDay)
{
    std::optional<QStringList> before = categoryHistoryEntry(history, app, day);
    std::optional<QStringList> after = categoryHistoryEntry(history, app, nextDay);
    // Half a pair is no use: one known side against an unknown one would show as a category
    // change. Both sides may be the same entry, which means that nothing changed.
    if (!before || !after)
        return std::nullopt;
    return std::make_pair(std::move(*before), std::move(*after));
}

Brain::PageSet releasePages(const Rows<VersionLocalization>& localizations, const QString& versionID,
                            const QMap<QString, StoreName>& names, const ListingURLs& urls,
                            const ListingAssets& assets)
{
    Brain::PageSet pages;
    const QMap<QString, QStringList> links = urls.value(versionID);
    const auto versionAssets = assets.constFind(versionID);
    for (const auto& localization : localizations) {
        // The filter lets callers pass rows of several versions, although releaseDiffsOf passes
        // rows already grouped by version.
        if (localization->versionID != versionID)
            continue;
        const QString& locale = localization->locale;
        Brain::Page page;
        page.keywords = localization->keywords;
        page.description = localization->appDescription;
        page.promo = localization->promotionalText;
        const auto name = names.constFind(locale);
        if (name != names.cend()) {
            page.name = name->name;
            page.subtitle = name->subtitle;
        }
        const QStringList link = links.value(locale);
        // Position 0 is the marketing link and position 1 the support link. A list of another
        // length, including the empty one for an unknown locale, leaves both unset.
        if (link.size() == 2) {
            page.marketing = link.at(0);
            page.support = link.at(1);
        }
        if (versionAssets != assets.cend())
            page.assets = versionAssets->value(locale);
        pages.insert(locale, page);
    }
    return pages;
}

QHash<QString, Brain::VersionDiff> versionDiffsOf(const VersionTables& versions, const ListingSide& live,
                                                  const ListingSide& draft, const CategoriesByApp& appCategories,
                                                  const CategoriesByApp& draftCategories, const icu::Locale& locale)
{
    QHash<QString, Brain::VersionDiff> diffs;
    for (auto it = versions.draftVersions.cbegin(); it != versions.draftVersions.cend(); ++it) {
        const QString& app = it.key();
        // Without draft keywords the new page set would be empty, and every live page would look
        // removed.
        if (!draft.keywords.contains(app))
            continue;
        std::optional<QStringList> older = categoriesOf(appCategories, app);
        std::optional<QStringList> newer;
        // Draft categories count only when the current ones are known. If the draft has none, the
        // current ones stand on both sides and no category change shows.
        if (older) {
            newer = categoriesOf(draftCategories, app);
            if (!newer)
                newer = older;
        }
        diffs.insert(app, Brain::versionDiff(pageSet(app, live), pageSet(app, draft), older, newer, locale));
    }
    return diffs;
}

QHash<QString, Brain::VersionDiff> releaseDiffsOf(const QList<ReleaseEvent>& events,
                                                  const Rows<VersionLocalization>& localizations,
                                                  const Rows<AppInfoSnapshot>& snapshots, const ListingURLs& urls,
                                                  const ListingAssets& assets, const CategoryHistory& history,
                                                  const icu::Locale& locale)
{
    QHash<QString, Brain::VersionDiff> diffs;
    const QHash<QString, Rows<VersionLocalization>> byVersion = localizationsByVersion(localizations);
    const NamesHistory names(snapshots);
    const QHash<QString, QList<ReleaseEvent>> byApp = eventsByApp(events);
    for (auto app = byApp.cbegin(); app != byApp.cend(); ++app) {
        QList<ReleaseEvent> releases = app.value();
        // Sorting by live day makes the next element the release that ends this one's period. The
        // predecessor to diff against comes from previousID, not from the position in the list.
        std::stable_sort(releases.begin(), releases.end(),
                         [](const ReleaseEvent& a, const ReleaseEvent& b) { return a.liveDay < b.liveDay; });
        for (qsizetype i = 0; i < releases.size(); ++i) {
            const ReleaseEvent& event = releases.at(i);
            // A skipped release stays in the list, so its live day still ends the period of the
            // one before it.
            if (!event.previousID || !byVersion.contains(*event.previousID) || !byVersion.contains(event.id))
                continue;
            const QString nextDay =
                i + 1 < releases.size() ? releases.at(i + 1).liveDay : QStringLiteral("9999");
            std::optional<QStringList> older;
            std::optional<QStringList> newer;
            // With this release on day 10 and the next on day 20, the older side takes what was
            // seen up to day 8 and the newer side what was seen up to day 18. A change seen on day
            // 9 thus belongs to this release. The names below follow the same two bounds.
            if (auto pair = categoryHistoryPair(history, app.key(), event.liveDay, nextDay)) {
                older = std::move(pair->first);
                newer = std::move(pair->second);
            }
            const Brain::PageSet olderPages = releasePages(byVersion.value(*event.previousID), *event.previousID,
                                                           names.namesInEffect(app.key(), event.liveDay), urls, assets);
            const Brain::PageSet newerPages = releasePages(byVersion.value(event.id), event.id,
                                                           names.namesInEffect(app.key(), nextDay), urls, assets);
            diffs.insert(event.id, Brain::versionDiff(olderPages, newerPages, older, newer, locale));
        }
    }
    return diffs;
}

} // namespace qf
