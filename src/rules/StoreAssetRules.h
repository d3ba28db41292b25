#pragma once

#include "insight/Suggestion.h"
#include "platform/Locale.h"
#include "rules/Findings.h"
#include "rules/StoreAssetCounts.h"

#include <QMap>
#include <QString>
#include <QStringList>
#include <QStringView>

#include <optional>
#include <unicode/locid.h>

namespace qf {

// App identifier → its store pages' asset counts.
using AssetPagesByApp = QMap<QString, AssetPages>;

// Of the locales, the one with the most assets of the kind; the smaller identifier on a tie.
std::optional<QString> mostFrequent(const QStringList& locales, QStringView prefix, const AssetPages& pages);

// The page whose assets of the kind the App Store shows on a page without its own: the page of
// the same language with the most, else the primary page when it has any.
std::optional<QString> assetSource(const QString& locale, QStringView prefix, const AssetPages& pages,
                                   const QString& primary);

// "en-US" when the app has that page, else the page with the most iPhone screenshots (the
// smallest identifier of those tied); nothing for no pages.
std::optional<QString> primaryLocale(const AssetPages& pages);

// One evidence row per page, in page order: most downloads first, then the smaller identifier.
QList<Brain::StoreAssets> storeAssetRows(const QString& appleID, const AssetPages& pages,
                                         const RegionCountsByApp& downloadsByApp,
                                         const icu::Locale& locale = userLocale());

namespace Brain {

// Per app, in this order and each when it fires: "listing.screenshotsLanguage" (pages showing
// another language's screenshots), "listing.ipad" (a real iPad share with few iPad screenshots)
// and "listing.preview" (top stores without the preview video other pages have).
SuggestionTable suggestStoreAssets(const AssetPagesByApp& assetsByApp, const RegionCountsByApp& downloadsByApp,
                                   const QMap<QString, double>& iPadShareByApp,
                                   const QMap<QString, QString>& appNames,
                                   const icu::Locale& locale = userLocale());

} // namespace Brain
} // namespace qf
