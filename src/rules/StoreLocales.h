#pragma once

#include "platform/Locale.h"
#include "rules/StoreAssetCounts.h"

#include <QMap>
#include <QSet>
#include <QString>
#include <QStringList>
#include <QStringView>

#include <optional>
#include <unicode/locid.h>

// Reading the store locale identifiers App Store Connect gives ("en-US", "zh-Hans", "ja") as BCP 47
// tags: their language, the country whose store they serve, and their names in the user's language.

namespace qf {

// "en" for en-US, "zh" for zh-Hans; the identifier unchanged when it has no language.
QString languageCodeOfLocale(const QString& identifier);

// The identifier's own region, else the likely region of its language and script (ja gives JP,
// zh-Hant TW); nothing when neither gives one.
std::optional<QString> regionOfLocale(const QString& identifier);

// The regions of the identifiers that have one, in order.
QStringList regionsOfLocales(const QStringList& identifiers);

// Whether the identifier's region is that of its bare language (en-US, ja, zh-Hans; not en-GB);
// true when neither has a region.
bool isHomeRegionLocale(const QString& identifier);

// Language code → the identifiers of that language, in the order given.
QMap<QString, QStringList> groupByLanguage(const QStringList& identifiers);

template <class Value>
QMap<QString, QStringList> groupByLanguage(const QMap<QString, Value>& table)
{
    return groupByLanguage(table.keys());
}

// The other pages of the locale's language that have at least one asset whose key starts with
// the prefix.
QStringList sameLanguageLocalesWithAssets(const AssetPages& pages, const QString& identifier, QStringView prefix);

// The likely language of a region ("CH" gives de, "NO" nb); nothing when ICU has none.
std::optional<QString> languageOfRegion(const QString& region);

// The App Store listing language of a region: nb and nn are "no", a language the store has no
// listings in is "en"; nothing when the region has no likely language.
std::optional<QString> storeLanguageOfRegion(const QString& region);

// The identifier's name in the display locale ("English (United Kingdom)"); the identifier itself
// when its language has no name.
QString localeName(const QString& identifier, const icu::Locale& locale = userLocale());

// The names of the set's identifiers, in ascending order of identifier.
QStringList localeNames(const QSet<QString>& identifiers, const icu::Locale& locale = userLocale());

QStringList localeNamesInOrder(const QStringList& identifiers, const icu::Locale& locale = userLocale());

// The names of `length` identifiers from `start` on (to the end for -1).
QStringList localeNamesOfSlice(const QStringList& identifiers, qsizetype start, qsizetype length = -1,
                               const icu::Locale& locale = userLocale());

} // namespace qf
