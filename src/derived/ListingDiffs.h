#pragma once

#include "derived/DerivedCaches.h"
#include "derived/ListingFacts.h"
#include "derived/VersionTables.h"
#include "insight/InsightTypes.h"
#include "platform/Locale.h"
#include "rules/ListingPage.h"
#include "rules/VersionDiff.h"
#include "store/Entities.h"

#include <QHash>
#include <QList>
#include <QMap>
#include <QString>
#include <QStringList>

#include <optional>
#include <unicode/locid.h>
#include <utility>

// The store pages of each version as the diffs compare them, and the diffs themselves: the
// version in preparation against the live one, each release against the one before it.

namespace qf {

// One side's listing tables, all keyed by app.
struct ListingSide
{
    const LocaleKeywords& keywords;
    const LocaleNames& names;
    const LocaleTexts& texts;
    const LocaleLinks& links;
    const LocaleAssets& assets;
};

// The app's pages on that side, one per locale of its keywords. A missing name or text is an
// empty text; missing links are absent; assets are absent only when the version has none on record.
Brain::PageSet pageSet(const QString& app, const ListingSide& side);

// An app's store names and subtitles through time, its snapshots oldest first. It points into
// the rows it was made from, which must outlive it.
class NamesHistory
{
public:
    explicit NamesHistory(const Rows<AppInfoSnapshot>& snapshots);

    // The snapshot per locale first seen at least two days before `day`; the latest such wins.
    QMap<QString, StoreName> namesInEffect(const QString& app, const QString& day) const;

private:
    struct Seen
    {
        QString day; // the first-seen day
        const AppInfoSnapshot* snapshot;
    };
    QHash<QString, QList<Seen>> m_byApp;
};

// The newest three-text "categoryHistory" entry of the app dated at least two days before `day`,
// as (primary, secondary).
std::optional<QStringList> categoryHistoryEntry(const CategoryHistory& history, const QString& app,
                                                const QString& day);

// The entries in effect before `day` and before `nextDay`, when both exist.
std::optional<std::pair<QStringList, QStringList>> categoryHistoryPair(const CategoryHistory& history,
                                                                       const QString& app, const QString& day,
                                                                       const QString& nextDay);

// A released version's pages: one per stored localization (the later of one locale wins), with
// the names in effect for it and its links and assets from the caches.
Brain::PageSet releasePages(const Rows<VersionLocalization>& localizations, const QString& versionID,
                            const QMap<QString, StoreName>& names, const ListingURLs& urls,
                            const ListingAssets& assets);

// Per app with a version in preparation that has localizations: that version against the live one.
QHash<QString, Brain::VersionDiff> versionDiffsOf(const VersionTables& versions, const ListingSide& live,
                                                  const ListingSide& draft, const CategoriesByApp& appCategories,
                                                  const CategoriesByApp& draftCategories,
                                                  const icu::Locale& locale = userLocale());

// Per release with a previous version, both with stored localizations: the release against it.
QHash<QString, Brain::VersionDiff> releaseDiffsOf(const QList<ReleaseEvent>& events,
                                                  const Rows<VersionLocalization>& localizations,
                                                  const Rows<AppInfoSnapshot>& snapshots, const ListingURLs& urls,
                                                  const ListingAssets& assets, const CategoryHistory& history,
                                                  const icu::Locale& locale = userLocale());

} // namespace qf
