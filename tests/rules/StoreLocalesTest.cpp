/*
 * Checks how store locale identifiers are read and used. An identifier is split into language and
 * region, with ICU filling in a likely region where it has none. The other functions build on
 * that: they name locales, group them by language, look up downloads by region and sort pages.
 * Text that isn't a language tag must pass through all of them without an error, so it appears in
 * several tests.
 */
#include "platform/Locale.h"
#include "rules/StoreAssetCounts.h"
#include "rules/StoreLocales.h"

#include <gtest/gtest.h>

namespace qf {
namespace {

const icu::Locale kUS("en_US");
const icu::Locale kGermany("de_DE");

TEST(StoreLocalesTest, ReadsStoreLocaleIdentifiers)
{
    const struct {
        const char* identifier;
        const char* language;
        std::optional<QString> region;
        // Whether the locale's region is the likely one of its bare language. zh-Hans leads to CN
        // like zh itself, while zh-Hant leads to TW and is not home. Identifiers that aren't tags
        // have no region on either side and count as home.
        bool home;
        const char* name;
    } cases[] = {
        {"en-US", "en", "US", true, "English (United States)"},
        {"en-GB", "en", "GB", false, "English (United Kingdom)"},
        {"ja", "ja", "JP", true, "Japanese"},
        {"zh-Hans", "zh", "CN", true, "Chinese (Simplified)"},
        {"zh-Hant", "zh", "TW", false, "Chinese (Traditional)"},
        {"no", "no", "NO", true, "Norwegian"},
        // An unknown language has no likely region, so its own region has nothing to match.
        {"xx-YY", "xx", "YY", false, "xx-YY"},
        // Not a tag: ICU would expand an empty language to en_Latn_US.
        {"!!", "!!", std::nullopt, true, "!!"},
        {"", "", std::nullopt, true, ""},
        {"en_US", "en_US", std::nullopt, true, "en_US"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.identifier);
        const QString identifier = QString::fromUtf8(c.identifier);
        EXPECT_EQ(languageCodeOfLocale(identifier), QString::fromUtf8(c.language));
        EXPECT_EQ(regionOfLocale(identifier), c.region);
        EXPECT_EQ(isHomeRegionLocale(identifier), c.home);
        EXPECT_EQ(localeName(identifier, kUS), QString::fromUtf8(c.name));
    }
}

TEST(StoreLocalesTest, NamesFollowTheDisplayLocaleAndFallBackToCodes)
{
    EXPECT_EQ(localeName(QStringLiteral("de-DE"), kGermany), QStringLiteral("Deutsch (Deutschland)"));
    // A region ICU has no name for is shown by its code, inside a locale name as well as alone.
    EXPECT_EQ(localeName(QStringLiteral("en-AA"), kUS), QStringLiteral("English (AA)"));
    EXPECT_EQ(regionName(QStringLiteral("AA"), kUS), QStringLiteral("AA"));

    EXPECT_EQ(localeNamesInOrder({"fr-FR", "xx", "ja"}, kUS), (QStringList{"French (France)", "xx", "Japanese"}));
    // A QSet has no order of its own, so the names come out by identifier: de, en-US, ja. Sorting
    // by name would put English first.
    EXPECT_EQ(localeNames(QSet<QString>{"ja", "de", "en-US"}, kUS), (QStringList{"German", "English (United States)", "Japanese"}));
    EXPECT_EQ(localeNamesOfSlice({"de", "fr", "ja", "ko"}, 1, 2, kUS), (QStringList{"French", "Japanese"}));
}

TEST(StoreLocalesTest, GroupsAndRegionLists)
{
    // Only the keys matter, so the values are plain zeros. The script doesn't split a language:
    // zh-Hans and zh-Hant share a group.
    const QMap<QString, QStringList> groups = groupByLanguage(QMap<QString, int>{
        {"!!", 0}, {"en-GB", 0}, {"en-US", 0}, {"zh-Hans", 0}, {"zh-Hant", 0}, {"pt-BR", 0}});
    const QMap<QString, QStringList> expected{{"!!", {"!!"}},
                                              {"en", {"en-GB", "en-US"}},
                                              {"pt", {"pt-BR"}},
                                              {"zh", {"zh-Hans", "zh-Hant"}}};
    EXPECT_EQ(groups, expected);

    // "de" gets its likely region, "!!" and "xx" have none and are dropped, and the numeric region
    // 419 is kept as it is.
    EXPECT_EQ(regionsOfLocales({"de", "!!", "en-GB", "xx", "es-419"}), (QStringList{"DE", "GB", "419"}));
}

// A page counts only with a total above 0 under the prefix. en-AU has just iPad screenshots and a
// video, and en-CA has the key with a count of 0, so neither is listed.
TEST(StoreLocalesTest, SameLanguagePagesWithScreenshots)
{
    const AssetPages pages{
        {"en-US", {{"shot:APP_IPHONE_67", 5}}},
        {"en-GB", {{"shot:APP_IPHONE_65", 2}, {"shot:APP_IPHONE_67", 1}}},
        {"en-AU", {{"shot:APP_IPAD_PRO_129", 4}, {"video:IPHONE_65", 1}}},
        {"en-CA", {{"shot:APP_IPHONE_67", 0}}},
        {"fr-FR", {{"shot:APP_IPHONE_67", 3}}},
    };
    const QString prefix = QStringLiteral("shot:APP_IPHONE");
    // The page asked about is left out of its own result.
    EXPECT_EQ(sameLanguageLocalesWithAssets(pages, QStringLiteral("en-US"), prefix), (QStringList{"en-GB"}));
    // The order is by identifier and not by count: en-GB has 3 and en-US has 5.
    EXPECT_EQ(sameLanguageLocalesWithAssets(pages, QStringLiteral("en-AU"), prefix), (QStringList{"en-GB", "en-US"}));
    // The locale asked about doesn't need to be among the pages.
    EXPECT_EQ(sameLanguageLocalesWithAssets(pages, QStringLiteral("fr-CA"), prefix), (QStringList{"fr-FR"}));
    EXPECT_TRUE(sameLanguageLocalesWithAssets(pages, QStringLiteral("fr-FR"), prefix).isEmpty());
    EXPECT_TRUE(sameLanguageLocalesWithAssets(pages, QStringLiteral("de-DE"), prefix).isEmpty());

    // Both iPhone sizes fall under the prefix: 2 + 1 = 3.
    EXPECT_EQ(assetCount(QStringLiteral("en-GB"), prefix, pages), 3);
    EXPECT_EQ(assetCount(QStringLiteral("en-AU"), QStringLiteral("shot:APP_IPAD"), pages), 4);
    EXPECT_EQ(assetCount(QStringLiteral("en-AU"), QStringLiteral("video:"), pages), 1);
    // The prefix is case-sensitive.
    EXPECT_EQ(assetCount(QStringLiteral("en-AU"), QStringLiteral("Shot:"), pages), 0);
    EXPECT_EQ(assetCount(QStringLiteral("it-IT"), prefix, pages), 0);
}

TEST(StoreLocalesTest, StoreDownloadsAndPageOrder)
{
    // App "2" is known but has no counts, and app "3" used below isn't there at all; both read as
    // 0.
    const RegionCountsByApp downloads{{"1", {{"US", 40}, {"GB", 40}, {"DE", 90}, {"JP", 5}}}, {"2", {}}};
    const QString app = QStringLiteral("1");
    EXPECT_EQ(storeDownloads(QStringLiteral("de"), downloads, app), 90);
    EXPECT_EQ(storeDownloads(QStringLiteral("!!"), downloads, app), 0);
    EXPECT_EQ(storeDownloads(QStringLiteral("fr-FR"), downloads, app), 0);
    EXPECT_EQ(storeDownloads(QStringLiteral("en-US"), downloads, QStringLiteral("2")), 0);
    EXPECT_EQ(storeDownloads(QStringLiteral("en-US"), downloads, QStringLiteral("3")), 0);

    // US and GB tie at 40, so the identifier decides. The order is strict, as sorting needs: just
    // one of the two directions is true.
    EXPECT_TRUE(localeDownloadsOrder(QStringLiteral("en-GB"), QStringLiteral("en-US"), downloads, app));
    EXPECT_FALSE(localeDownloadsOrder(QStringLiteral("en-US"), QStringLiteral("en-GB"), downloads, app));
    // "!!" and fr-FR both have 0 and follow by identifier, where "!" sorts before letters.
    EXPECT_EQ(sortedByLocaleDownloads({"fr-FR", "en-US", "!!", "ja", "de-DE", "en-GB"}, downloads, app),
              (QStringList{"de-DE", "en-GB", "en-US", "ja", "!!", "fr-FR"}));
}

TEST(StoreLocalesTest, StoreLanguageCodesAreExact)
{
    // Pins the size, so adding or removing a language means changing this number too.
    EXPECT_EQ(storeLanguageCodes().size(), 43);
    for (const char* code : {"no", "zh", "pt", "en", "vi"})
        EXPECT_TRUE(storeLanguageCodes().contains(QString::fromLatin1(code))) << code;
    // Codes are compared exactly: Norwegian is "no" and not "nb", in lower case, without script or
    // region.
    for (const char* code : {"nb", "NO", "zh-Hans", "en-US", "", "EN"})
        EXPECT_FALSE(storeLanguageCodes().contains(QString::fromLatin1(code))) << code;
}

} // namespace
} // namespace qf
