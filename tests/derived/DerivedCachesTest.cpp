/*
 * Checks how listing caches are read out of the settings and regrouped from versions to apps. The
 * fixture tests write values under the cache keys and read them back through the typed readers,
 * which take a cache whole or give an empty one. The plain tests below them hand typed tables to
 * linksOf and assetsOf, with pairs of version and app ids that choose whose entry each app gets.
 */
#include "derived/DerivedCaches.h"
#include "derived/ListingFacts.h"
#include "platform/Settings.h"
#include "support/TempHome.h"

#include <QVariantList>
#include <QVariantMap>

#include <gtest/gtest.h>

namespace qf {
namespace {

// Gives the settings' shape of a list of texts; an empty list stays a valid one.
QVariantList texts(const QStringList& list)
{
    return QVariantList(list.cbegin(), list.cend());
}

class DerivedCachesTest : public ::testing::Test
{
protected:
    // Each call opens, syncs and closes a Settings of its own, so the reader under test starts
    // from a fresh one.
    void store(const char* key, const QVariant& value)
    {
        Settings settings;
        settings.setValue(QString::fromLatin1(key), value);
        settings.sync();
    }

    // Built with the fixture before a test body opens its first Settings, and destroyed after the
    // last of them is gone.
    test::TempHome home;
};

// The caches differ in depth. A price history is a list of entries per country, while the next
// price is a single entry per country, one level less.
TEST_F(DerivedCachesTest, ReadsEveryCacheOfTheRightShape)
{
    store(kIAPPricesKey, QVariantMap{{"pro", QVariantMap{{"US", QVariantList{texts({"2024-01-01", "4.99", "USD", "3.49"}),
                                                                              texts({})}}}}});
    store(kIAPPricesNextKey, QVariantMap{{"pro", QVariantMap{{"US", texts({"2024-09-01", "5.99"})}}}});
    store(kListingURLsKey, QVariantMap{{"v1", QVariantMap{{"en-US", texts({"https://a", ""})}}}});
    store(kListingAssetsKey, QVariantMap{{"v1", QVariantMap{{"en-US", QVariantMap{{"shot:APP_IPHONE_67", 5}}}}}});
    store(kAppCategoriesKey, QVariantMap{{"1", texts({"GAMES", ""})}});
    store(kDraftCategoriesKey, QVariantMap{{"1", texts({"BOOKS", "GAMES"})}});
    store(kDraftTitlesKey, QVariantMap{{"1", QVariantMap{{"en-US", texts({"Tally", "Count"})}}}});
    store(kCategoryHistoryKey, QVariantMap{{"1", QVariantList{texts({"2024-01-01", "GAMES", ""})}}});
    store(kReferrerNamesKey, QVariantMap{{"com.example.maps", "Maps"}});

    const Settings settings;
    const ListingCaches caches = readListingCaches(settings);
    // An entry without texts is still read; it counts for nothing later.
    EXPECT_EQ(caches.iapPrices.value("pro").value("US"),
              (QList<QStringList>{{"2024-01-01", "4.99", "USD", "3.49"}, {}}));
    EXPECT_EQ(caches.iapPricesNext.value("pro").value("US"), (QStringList{"2024-09-01", "5.99"}));
    EXPECT_EQ(caches.listingURLs.value("v1").value("en-US"), (QStringList{"https://a", ""}));
    EXPECT_EQ(caches.listingAssets.value("v1").value("en-US").value("shot:APP_IPHONE_67"), 5);
    EXPECT_EQ(caches.appCategories.value("1"), (QStringList{"GAMES", ""}));
    EXPECT_EQ(caches.draftCategories.value("1"), (QStringList{"BOOKS", "GAMES"}));
    EXPECT_EQ(caches.draftTitles.value("1").value("en-US"), (QStringList{"Tally", "Count"}));
    // The category history and the referrer names have readers of their own and are no part of
    // ListingCaches.
    EXPECT_EQ(readCategoryHistory(settings).value("1"), (QList<QStringList>{{"2024-01-01", "GAMES", ""}}));
    EXPECT_EQ(readReferrerNames(settings).value("com.example.maps"), "Maps");
}

// One wrong part anywhere inside a value makes the whole cache empty.
TEST_F(DerivedCachesTest, ReadsAValueOfAnotherShapeAsEmpty)
{
    // A list at the top, where a map by product is expected.
    store(kIAPPricesKey, QVariantList{texts({"2024-01-01", "4.99", "USD", "3.49"})});
    // Right down to the innermost list, whose items are numbers and not texts.
    store(kIAPPricesNextKey, QVariantMap{{"pro", QVariantMap{{"US", QVariantList{1, 2}}}}});
    // v1 is well formed and v2 has a count of 2.5, which is no whole number. v1 is lost with it:
    // the reader doesn't keep the good half.
    store(kListingAssetsKey, QVariantMap{{"v1", QVariantMap{{"en-US", QVariantMap{{"shot:APP_IPHONE_67", 5}}}}},
                                         {"v2", QVariantMap{{"en-US", QVariantMap{{"shot:APP_IPAD_PRO_129", 2.5}}}}}});
    // A bare text is not taken for a list of one.
    store(kAppCategoriesKey, QVariantMap{{"1", "GAMES"}});
    // The level of locales is missing between the app and its texts.
    store(kDraftTitlesKey, QVariantMap{{"1", texts({"Tally", "Count"})}});
    // One entry instead of a list of entries, so its texts stand where lists should be.
    store(kCategoryHistoryKey, QVariantMap{{"1", texts({"2024-01-01", "GAMES", ""})}});
    // The number is not turned into the text "3", though QVariant could convert it.
    store(kReferrerNamesKey, QVariantMap{{"com.example.maps", 3}});

    const Settings settings;
    const ListingCaches caches = readListingCaches(settings);
    EXPECT_TRUE(caches.iapPrices.isEmpty());
    EXPECT_TRUE(caches.iapPricesNext.isEmpty());
    EXPECT_TRUE(caches.listingURLs.isEmpty()); // missing
    EXPECT_TRUE(caches.listingAssets.isEmpty());
    EXPECT_TRUE(caches.appCategories.isEmpty());
    EXPECT_TRUE(caches.draftTitles.isEmpty());
    EXPECT_TRUE(readCategoryHistory(settings).isEmpty());
    EXPECT_TRUE(readReferrerNames(settings).isEmpty());
}

// For "live", en-US has two texts and stays; de-DE with three and fr-FR with one are dropped. The
// only locale of "odd" has three, so app 2 is left with nothing, and "none" has no entry to start
// from.
TEST(ListingLinksTest, KeepsOnlyLocalesWithExactlyTwoTexts)
{
    const ListingURLs urls{
        {"live", {{"en-US", {"https://m", "https://s"}}, {"de-DE", {"https://m", "https://s", "x"}}, {"fr-FR", {"x"}}}},
        {"odd", {{"en-US", {"https://m", "https://s", "https://t"}}}},
    };
    // The first argument pairs a version id with its app id, and the result is keyed by the app.
    const LocaleLinks links = linksOf({{"live", "1"}, {"odd", "2"}, {"none", "3"}}, urls);
    EXPECT_EQ(links.value("1"), (QMap<QString, ListingLinks>{{"en-US", {"https://m", "https://s"}}}));
    EXPECT_FALSE(links.contains("2")) << "an app without one usable locale has no entry";
    EXPECT_FALSE(links.contains("3"));
}

// Unlike links, assets aren't filtered by locale: the empty de-DE entry must come through too. The
// version "draft" has no stored assets, so its app gets no entry instead of an empty one.
TEST(ListingAssetsTest, TakesEachVersionsEntryWhole)
{
    const ListingAssets assets{{"live", {{"en-US", {{"shot:APP_IPHONE_67", 5}}}, {"de-DE", {}}}}};
    const LocaleAssets result = assetsOf({{"live", "1"}, {"draft", "2"}}, assets);
    EXPECT_EQ(result.value("1"), assets.value("live"));
    EXPECT_FALSE(result.contains("2"));
}

} // namespace
} // namespace qf
