#pragma once

#include "insight/MarketsTable.h"

#include <QMap>
#include <QString>
#include <QStringList>

#include <functional>

// The caches the sync keeps in the settings for the derived computation: their keys, shapes and
// readers. The sync's writers use the same keys and shapes. Every reader gives an empty table when
// the key is missing or its value has another shape anywhere inside.

namespace qf {

class Settings;

inline constexpr char kIAPPricesKey[] = "iapPrices";             // product → territory → entries
inline constexpr char kIAPPricesNextKey[] = "iapPricesNext";     // product → territory → entry
inline constexpr char kListingURLsKey[] = "listingURLs";         // version id → locale → (marketing, support)
inline constexpr char kListingAssetsKey[] = "listingAssets";     // version id → locale → asset key → count
inline constexpr char kAppCategoriesKey[] = "appCategories";     // app → (primary id, secondary id)
inline constexpr char kDraftCategoriesKey[] = "draftCategories"; // app → (primary id, secondary id)
inline constexpr char kDraftTitlesKey[] = "draftTitles";         // app → locale → (name, subtitle)
inline constexpr char kCategoryHistoryKey[] = "categoryHistory"; // app → [(day, primary, secondary)], oldest first
inline constexpr char kReferrerNamesKey[] = "referrerNames";     // bundle identifier → app name

using ListingURLs = QMap<QString, QMap<QString, QStringList>>;
// Asset keys: "shot:" + screenshot display type, "video:" + preview type.
using ListingAssets = QMap<QString, QMap<QString, QMap<QString, qint64>>>;
// (primary category id, secondary category id); an absent category is "".
using CategoryPair = QStringList;
using CategoriesByApp = QMap<QString, CategoryPair>;
using CategoryHistory = QMap<QString, QList<QStringList>>;
using DraftTitles = QMap<QString, QMap<QString, QStringList>>;
// Bundle identifier of a referring app → its App Store name; empty when the lookup found none.
using ReferrerNames = QMap<QString, QString>;

// A price entry is [day, customer price, currency, proceeds], amounts as decimal text.
PriceHistory readIAPPrices(const Settings& settings);
NextPrices readIAPPricesNext(const Settings& settings);
ListingURLs readListingURLs(const Settings& settings);
ListingAssets readListingAssets(const Settings& settings);
CategoriesByApp readAppCategories(const Settings& settings);
CategoriesByApp readDraftCategories(const Settings& settings);
CategoryHistory readCategoryHistory(const Settings& settings);
DraftTitles readDraftTitles(const Settings& settings);
ReferrerNames readReferrerNames(const Settings& settings);

// The seven caches that a demo run takes from its own tables instead of the settings.
struct ListingCaches
{
    PriceHistory iapPrices;
    NextPrices iapPricesNext;
    ListingURLs listingURLs;
    ListingAssets listingAssets;
    CategoriesByApp appCategories;
    CategoriesByApp draftCategories;
    DraftTitles draftTitles;
};

ListingCaches readListingCaches(const Settings& settings);

// Where a demo run's seven tables come from; none gives seven empty tables.
using DemoCacheSource = std::function<ListingCaches()>;

} // namespace qf
