#pragma once

#include <QHash>
#include <QMap>
#include <QSet>
#include <QString>
#include <QStringList>
#include <QStringView>

// Counting a store page's screenshots and previews, and ordering pages by their store's downloads.

namespace qf {

// Asset key ("shot:APP_IPHONE_67", "video:IPHONE_65") → how many of that set.
using AssetCounts = QMap<QString, qint64>;
// Store locale identifier → that page's asset counts.
using AssetPages = QMap<QString, AssetCounts>;
// Two-letter region code → a count.
using RegionCounts = QHash<QString, qint64>;
// App identifier → its counts by region.
using RegionCountsByApp = QHash<QString, RegionCounts>;

// The bare language codes an App Store listing can be written in ("no", "zh"); membership is
// exact and case-sensitive.
const QSet<QString>& storeLanguageCodes();

// The sum of the locale's counts whose asset key starts with the prefix; 0 for a locale that is
// not among the pages.
qint64 assetCount(const QString& locale, QStringView prefix, const AssetPages& pages);

// The app's downloads in the region of the locale's store; 0 when the locale has no region or
// nothing is recorded there.
qint64 storeDownloads(const QString& locale, const RegionCountsByApp& downloadsByApp, const QString& appleID);

// Whether locale a comes before b: more downloads first, then the smaller identifier.
bool localeDownloadsOrder(const QString& a, const QString& b, const RegionCountsByApp& downloadsByApp,
                          const QString& appleID);

// The locales in that order (a stable sort).
QStringList sortedByLocaleDownloads(QStringList locales, const RegionCountsByApp& downloadsByApp,
                                    const QString& appleID);

} // namespace qf
