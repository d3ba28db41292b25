/*
 * Turns the sync's cached settings values into typed tables. Each reader fetches one value by key
 * and runs it through nested shape checks, one per level of the table, and an empty table replaces
 * a failed check. Nothing is kept between calls, so every call reads the settings again.
 */
#include "derived/DerivedCaches.h"

#include "platform/Settings.h"
#include "platform/VariantShapes.h"

#include <QVariant>

#include <optional>

namespace qf {

namespace {

// An empty optional means the shape was wrong, which callers can tell apart from a valid empty
// list.
std::optional<QList<QStringList>> stringLists(const QVariant& value)
{
    return shapes::list(value, shapes::strings);
}

std::optional<QMap<QString, QStringList>> stringsByKey(const QVariant& value)
{
    return shapes::map(value, shapes::strings);
}

QVariant stored(const Settings& settings, const char* key)
{
    return settings.value(QString::fromLatin1(key));
}

// The shape checks yield ordered maps while the price tables are hashes, so key order is lost
// here.
template <class T>
QHash<QString, QHash<QString, T>> toHash(const QMap<QString, QMap<QString, T>>& nested)
{
    QHash<QString, QHash<QString, T>> result;
    result.reserve(nested.size());
    for (auto outer = nested.cbegin(); outer != nested.cend(); ++outer) {
        // Indexing creates the inner hash, so a product without territories still keeps its key.
        // The reference is taken afresh on each pass because a later insertion may move the
        // entries.
        QHash<QString, T>& inner = result[outer.key()];
        inner.reserve(outer->size());
        for (auto it = outer->cbegin(); it != outer->cend(); ++it)
            inner.insert(it.key(), it.value());
    }
    return result;
}

} // namespace

PriceHistory readIAPPrices(const Settings& settings)
{
    // Checks run from the inside out: a list of entries per territory, then territories per
    // product.
    const auto byTerritory = [](const QVariant& value) { return shapes::map(value, stringLists); };
    return toHash(shapes::map(stored(settings, kIAPPricesKey), byTerritory).value_or(QMap<QString, QMap<QString, QList<QStringList>>>{}));
}

NextPrices readIAPPricesNext(const Settings& settings)
{
    // Each territory holds a single entry here, so this is one list level shallower than
    // readIAPPrices.
    return toHash(shapes::map(stored(settings, kIAPPricesNextKey), stringsByKey).value_or(QMap<QString, QMap<QString, QStringList>>{}));
}

ListingURLs readListingURLs(const Settings& settings)
{
    return shapes::map(stored(settings, kListingURLsKey), stringsByKey).value_or(ListingURLs{});
}

ListingAssets readListingAssets(const Settings& settings)
{
    const auto byLocale = [](const QVariant& value) {
        return shapes::map(value, [](const QVariant& counts) { return shapes::map(counts, shapes::integer); });
    };
    return shapes::map(stored(settings, kListingAssetsKey), byLocale).value_or(ListingAssets{});
}

CategoriesByApp readAppCategories(const Settings& settings)
{
    // The table is itself a map from app to strings, so the helper checks the whole value without
    // an outer map.
    return stringsByKey(stored(settings, kAppCategoriesKey)).value_or(CategoriesByApp{});
}

CategoriesByApp readDraftCategories(const Settings& settings)
{
    return stringsByKey(stored(settings, kDraftCategoriesKey)).value_or(CategoriesByApp{});
}

CategoryHistory readCategoryHistory(const Settings& settings)
{
    return shapes::map(stored(settings, kCategoryHistoryKey), stringLists).value_or(CategoryHistory{});
}

DraftTitles readDraftTitles(const Settings& settings)
{
    return shapes::map(stored(settings, kDraftTitlesKey), stringsByKey).value_or(DraftTitles{});
}

ReferrerNames readReferrerNames(const Settings& settings)
{
    const auto text = [](const QVariant& value) -> std::optional<QString> {
        // The type is tested first because toString would also convert other types, turning the
        // number 5 into "5". An empty string passes and stays in the table.
        if (value.typeId() != QMetaType::QString)
            return std::nullopt;
        return value.toString();
    };
    return shapes::map(stored(settings, kReferrerNamesKey), text).value_or(ReferrerNames{});
}

ListingCaches readListingCaches(const Settings& settings)
{
    // Values are matched to fields by position. The two category tables share a type, so swapping
    // them would still compile.
    return ListingCaches{readIAPPrices(settings),     readIAPPricesNext(settings), readListingURLs(settings),
                         readListingAssets(settings), readAppCategories(settings), readDraftCategories(settings),
                         readDraftTitles(settings)};
}

} // namespace qf
