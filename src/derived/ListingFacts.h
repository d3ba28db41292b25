#pragma once

#include "derived/DerivedCaches.h"
#include "insight/InsightTypes.h"
#include "store/Entities.h"
#include "store/ReportEntities.h"

#include <QHash>
#include <QMap>
#include <QSet>
#include <QString>

#include <optional>

// What the listing rules look at, per app and store locale, for the live version and for the
// version in preparation. An app is present in a table only with at least one entry.

namespace qf {

struct ListingText
{
    QString description;
    QString promo;

    friend bool operator==(const ListingText&, const ListingText&) = default;
};

struct StoreName
{
    QString name;
    QString subtitle;

    friend bool operator==(const StoreName&, const StoreName&) = default;
};

struct ListingLinks
{
    QString marketing;
    QString support;

    friend bool operator==(const ListingLinks&, const ListingLinks&) = default;
};

using LocaleKeywords = QMap<QString, QMap<QString, QString>>;    // app → locale → keyword text
using LocaleTexts = QMap<QString, QMap<QString, ListingText>>;   // app → locale → texts
using AppLanguages = QMap<QString, QSet<QString>>;               // app → language codes
using LocaleNames = QMap<QString, QMap<QString, StoreName>>;     // app → locale → name and subtitle
using LocaleLinks = QMap<QString, QMap<QString, ListingLinks>>;  // app → locale → links
using LocaleAssets = QMap<QString, QMap<QString, QMap<QString, qint64>>>; // app → locale → asset key → count

// One version's side of the listing, from its stored localizations.
struct LocalizationFacts
{
    LocaleKeywords keywords;
    LocaleTexts texts;
    AppLanguages languages;
    QMap<QString, QMap<QString, QString>> whatsNew; // filled for the version in preparation only
};

// The localizations whose versionID is a key of `versionApps` (versionID → app), in fetch order;
// of two with one locale the later wins. `withWhatsNew` for the version in preparation.
LocalizationFacts localizationFacts(const Rows<VersionLocalization>& localizations,
                                    const QHash<QString, QString>& versionApps, bool withWhatsNew);

// The language code of a store locale identifier ("en" for "en-US"); nothing when it has none.
std::optional<QString> localeLanguageCode(const QString& locale);

// The iPad share of each app's "downloads.device" counts on the days after `since`; apps
// without a count have no entry.
QMap<QString, double> ipadShares(const Rows<DailyBreakdown>& breakdowns, const QString& since);

// Each app's latest name and subtitle per locale: the snapshot first seen last wins.
LocaleNames liveStoreNames(const Rows<AppInfoSnapshot>& snapshots);

// `live` with the names in preparation laid over it; only two-text entries count.
LocaleNames draftStoreNames(const LocaleNames& live, const DraftTitles& draftTitles);

// Each version's links from "listingURLs", keyed by its app; only two-text entries count.
LocaleLinks linksOf(const QHash<QString, QString>& versionApps, const ListingURLs& urls);
// Each version's whole "listingAssets" entry, keyed by its app.
LocaleAssets assetsOf(const QHash<QString, QString>& versionApps, const ListingAssets& assets);

} // namespace qf
