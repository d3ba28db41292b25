#include "sync/Listings.h"

#include "ListingTestSupport.h"

#include "connect/ASCError.h"
#include "store/Entities.h"

#include <QJsonArray>

#include <gtest/gtest.h>

namespace qf {
namespace {

using test::appStoreVersion;
using test::resource;
using test::versionLocalization;

const QString kApp = QStringLiteral("1001");

QJsonObject screenshotSet(const QString& displayType, int shots)
{
    QJsonArray linked;
    for (int i = 0; i < shots; ++i)
        linked.append(QJsonObject{{"type", "appScreenshots"}, {"id", displayType + QString::number(i)}});
    QJsonObject attributes;
    if (!displayType.isEmpty())
        attributes.insert("screenshotDisplayType", displayType);
    return resource("appScreenshotSets", "set-" + displayType, attributes,
                    {{"appScreenshots", QJsonObject{{"data", linked}}}});
}

QJsonObject previewSet(const QString& previewType, int previews)
{
    QJsonArray linked;
    for (int i = 0; i < previews; ++i)
        linked.append(QJsonObject{{"type", "appPreviews"}, {"id", previewType + QString::number(i)}});
    return resource("appPreviewSets", "preview-" + previewType, {{"previewType", previewType}},
                    {{"appPreviews", QJsonObject{{"data", linked}}}});
}

QVariantMap counts(std::initializer_list<std::pair<const char*, qint64>> entries)
{
    QVariantMap map;
    for (const auto& [key, count] : entries)
        map.insert(QString::fromLatin1(key), count);
    return map;
}

TEST(ChooseVersionsTest, PicksTheLiveVersionAndTheOneInPreparation)
{
    const struct {
        const char* name;
        QList<QJsonObject> versions;
        std::optional<qsizetype> live;
        std::optional<qsizetype> inPreparation;
    } cases[] = {
        {"later live version wins",
         {appStoreVersion("a", "READY_FOR_SALE", "2024-01-01T00:00:00Z"),
          appStoreVersion("b", "READY_FOR_DISTRIBUTION", "2024-02-01T00:00:00Z")},
         1, std::nullopt},
        {"equal keys: the first wins",
         {appStoreVersion("a", "PREPARE_FOR_SUBMISSION", "2024-03-01T00:00:00Z"),
          appStoreVersion("b", "READY_FOR_SALE", "2024-02-01T00:00:00Z"),
          appStoreVersion("c", "READY_FOR_SALE", "2024-02-01T00:00:00Z"),
          appStoreVersion("d", "WAITING_FOR_REVIEW", "2024-03-01T00:00:00Z")},
         1, 0},
        {"no live version: the newest unfinished one with a date",
         {appStoreVersion("a", "PREPARE_FOR_SUBMISSION", "2024-01-01T00:00:00Z"),
          appStoreVersion("b", "PREPARE_FOR_SUBMISSION", ""),
          appStoreVersion("c", "WAITING_FOR_REVIEW", "2024-02-01T00:00:00Z"),
          appStoreVersion("d", "DEVELOPER_REJECTED", "2024-05-01T00:00:00Z")},
         std::nullopt, 2},
        {"unfinished but not newer than the live version",
         {appStoreVersion("a", "READY_FOR_SALE", "2024-02-01T00:00:00Z"),
          appStoreVersion("b", "PREPARE_FOR_SUBMISSION", "2024-02-01T00:00:00Z"),
          appStoreVersion("c", "PREPARE_FOR_SUBMISSION", "2024-01-01T00:00:00Z")},
         0, std::nullopt},
        {"finished states are never in preparation",
         {appStoreVersion("a", "READY_FOR_SALE", "2024-01-01T00:00:00Z"),
          appStoreVersion("b", "REPLACED_WITH_NEW_VERSION", "2024-02-01T00:00:00Z"),
          appStoreVersion("c", "INVALID_BINARY", "2024-03-01T00:00:00Z")},
         0, std::nullopt},
        {"dates compare as text, not as instants",
         {appStoreVersion("a", "READY_FOR_SALE", "2024-01-01T10:00:00+09:00"),
          appStoreVersion("b", "READY_FOR_SALE", "2024-01-01T09:00:00Z")},
         0, std::nullopt},
        {"nothing at all", {}, std::nullopt, std::nullopt},
    };
    for (const auto& c : cases) {
        const ChosenVersions chosen = chooseVersions(c.versions);
        EXPECT_EQ(chosen.live, c.live) << c.name;
        EXPECT_EQ(chosen.inPreparation, c.inPreparation) << c.name;
    }
}

class ListingsTest : public test::PipelineTest
{
protected:
    void SetUp() override
    {
        PipelineTest::SetUp();
        reply(test::appInfosPath(kApp), {});
    }

    // Older live version, live version, version in preparation, rejected newer one.
    QList<QJsonObject> severalVersions() const
    {
        return {appStoreVersion("v-old", "READY_FOR_SALE", "2023-05-01T10:00:00Z", "1.0"),
                appStoreVersion("v-live", "READY_FOR_SALE", "2024-01-10T10:00:00Z", "1.1"),
                appStoreVersion("v-next", "PREPARE_FOR_SUBMISSION", "2024-03-02T08:30:00-08:00", "1.2"),
                appStoreVersion("v-rejected", "DEVELOPER_REJECTED", "2024-04-01T10:00:00Z", "1.3")};
    }

    void routeLocalizations()
    {
        reply(test::versionLocalizationsPath("v-old"), {versionLocalization("loc-old", "en-US")});
        reply(test::versionLocalizationsPath("v-live"),
              {versionLocalization("loc-live-en", "en-US", "https://example.com", "https://example.com/help"),
               versionLocalization("loc-live-de", "de-DE")});
        reply(test::versionLocalizationsPath("v-next"), {versionLocalization("loc-next-en", "en-US", "", "https://s")});
        reply(test::versionLocalizationsPath("v-rejected"), {versionLocalization("loc-rejected", "en-US")});
    }

    QStringList localizationIDs()
    {
        QStringList ids;
        for (const auto& row : context->fetch(Query<VersionLocalization>().orderBy(&VersionLocalization::localizationID)))
            ids.append(row->localizationID);
        return ids;
    }
};

TEST_F(ListingsTest, ReadsTheChosenVersionsWithTheirLinksAndAssets)
{
    routeLocalizations();
    reply(test::screenshotSetsPath("loc-live-en"),
          {screenshotSet("APP_IPHONE_67", 2), screenshotSet("APP_IPAD_PRO_129", 5), screenshotSet("APP_IPHONE_67", 7),
           screenshotSet("", 1)});
    reply(test::previewSetsPath("loc-live-en"), {previewSet("IPHONE_65", 3)});
    // A linked list with something other than resources in it counts nothing.
    QJsonObject malformed = screenshotSet("APP_IPHONE_55", 0);
    malformed["relationships"] = QJsonObject{{"appScreenshots", QJsonObject{{"data", QJsonArray{1, 2}}}}};
    reply(test::screenshotSetsPath("loc-live-de"), {malformed});
    reply(test::previewSetsPath("loc-live-de"), {});
    reply(test::screenshotSetsPath("loc-next-en"), {resource("appScreenshotSets", "bare", {{"screenshotDisplayType", "APP_IPHONE_61"}})});
    reply(test::previewSetsPath("loc-next-en"), {});

    fetchListings(kApp, severalVersions(), client(), *context, settings, true, true);

    // Every version becomes a row, with its state and its date.
    const auto versions = context->fetch(Query<AppVersion>().orderBy(&AppVersion::versionString));
    ASSERT_EQ(versions.size(), 4u);
    EXPECT_EQ(versions[2]->versionID, "v-next");
    EXPECT_EQ(versions[2]->appleID, kApp);
    EXPECT_EQ(versions[2]->state, "PREPARE_FOR_SUBMISSION");
    EXPECT_EQ(versions[2]->createdDate, QDateTime(QDate(2024, 3, 2), QTime(16, 30), Qt::UTC));

    // Only the live version and the one in preparation were read, brackets percent-encoded.
    EXPECT_EQ(localizationIDs(), (QStringList{"loc-live-de", "loc-live-en", "loc-next-en"}));
    EXPECT_TRUE(server.requests(test::versionLocalizationsPath("v-old")).isEmpty());
    EXPECT_TRUE(server.requests(test::versionLocalizationsPath("v-rejected")).isEmpty());
    EXPECT_EQ(server.requests(test::screenshotSetsPath("loc-live-en")).size(), 1);
    for (const QString& target : targets())
        EXPECT_FALSE(target.contains(u'[')) << qPrintable(target);

    const auto english = context->fetchFirst(
        Query<VersionLocalization>().where(&VersionLocalization::localizationID, QStringLiteral("loc-live-en")));
    ASSERT_TRUE(english);
    EXPECT_EQ(english->versionID, "v-live");
    EXPECT_EQ(english->locale, "en-US");
    EXPECT_EQ(english->keywords, "words,en-US");
    EXPECT_EQ(english->whatsNew, "new in en-US");
    EXPECT_EQ(english->promotionalText, "promo en-US");
    EXPECT_EQ(english->appDescription, "about en-US");

    const QVariantMap urls{
        {"v-live",
         QVariantMap{{"en-US", QVariantList{"https://example.com", "https://example.com/help"}},
                     {"de-DE", QVariantList{"", ""}}}},
        {"v-next", QVariantMap{{"en-US", QVariantList{"", "https://s"}}}},
    };
    EXPECT_EQ(stored(kListingURLsKey), urls);

    const QVariantMap assets{
        {"v-live",
         QVariantMap{{"en-US", counts({{"shot:APP_IPHONE_67", 7}, {"shot:APP_IPAD_PRO_129", 5}, {"shot:", 1},
                                       {"video:IPHONE_65", 3}})},
                     {"de-DE", counts({{"shot:APP_IPHONE_55", 0}})}}},
        {"v-next", QVariantMap{{"en-US", counts({{"shot:APP_IPHONE_61", 0}})}}},
    };
    EXPECT_EQ(stored(kListingAssetsKey), assets);
}

TEST_F(ListingsTest, FailedAssetRequestsKeepOrReplaceTheLocaleCounts)
{
    const struct {
        const char* name;
        int shotsStatus;
        int previewsStatus;
        QVariantMap expected; // the en-US entry afterwards
    } cases[] = {
        {"screenshots fail", 500, 200, counts({{"video:IPHONE_65", 2}})},
        {"previews fail", 200, 403, counts({{"shot:APP_IPHONE_67", 4}})},
        {"both fail: the former entry stays", 404, 500, counts({{"shot:OLD", 9}})},
    };
    reply(test::versionLocalizationsPath("v-live"), {versionLocalization("loc", "en-US")});
    for (const auto& c : cases) {
        auto context = container->makeContext();
        server.on(test::screenshotSetsPath("loc"))
            .reply(c.shotsStatus, c.shotsStatus == 200 ? server.document({screenshotSet("APP_IPHONE_67", 4)}) : QByteArray());
        server.on(test::previewSetsPath("loc"))
            .reply(c.previewsStatus, c.previewsStatus == 200 ? server.document({previewSet("IPHONE_65", 2)}) : QByteArray());
        const QVariantMap before{
            {"v-live", QVariantMap{{"en-US", counts({{"shot:OLD", 9}})}, {"fr-FR", counts({{"shot:KEPT", 1}})}}},
            {"v-gone", QVariantMap{{"en-US", counts({{"shot:GONE", 3}})}}},
        };
        settings.setValue(kListingAssetsKey, before);

        fetchListings(kApp, {appStoreVersion("v-live", "READY_FOR_SALE", "2024-01-01T00:00:00Z")},
                      client(), *context, settings, true, true);

        QVariantMap expected = before;
        QVariantMap live = expected["v-live"].toMap();
        live["en-US"] = c.expected;
        expected["v-live"] = live;
        EXPECT_EQ(Settings().value(kListingAssetsKey), expected) << c.name;
        // The store page itself is still recorded.
        EXPECT_EQ(context->count(Query<VersionLocalization>()), 1) << c.name;
    }
}

TEST_F(ListingsTest, AllVersionsReadsEveryStorePageButCountsOnlyTheChosenOnes)
{
    routeLocalizations();
    server.setDefaultReply(test::Reply{200, server.document({screenshotSet("APP_IPHONE_67", 1)})});

    fetchListings(kApp, severalVersions(), client(), *context, settings, false, true);

    EXPECT_EQ(localizationIDs(),
              (QStringList{"loc-live-de", "loc-live-en", "loc-next-en", "loc-old", "loc-rejected"}));
    EXPECT_EQ(readListingURLs(Settings()).keys(), (QStringList{"v-live", "v-next", "v-old", "v-rejected"}));
    EXPECT_EQ(readListingAssets(Settings()).keys(), (QStringList{"v-live", "v-next"}));
    EXPECT_TRUE(server.requests(test::screenshotSetsPath("loc-old")).isEmpty());
}

TEST_F(ListingsTest, WithoutAssetsTheCountsAreLeftAsTheyWere)
{
    routeLocalizations();
    const QVariantMap before{{"v-live", QVariantMap{{"en-US", counts({{"shot:APP_IPHONE_67", 3}})}}}};
    settings.setValue(kListingAssetsKey, before);

    fetchListings(kApp, severalVersions(), client(), *context, settings, true, false);

    EXPECT_EQ(stored(kListingAssetsKey), before);
    for (const QString& target : targets())
        EXPECT_FALSE(target.contains("Sets?")) << qPrintable(target);
}

TEST_F(ListingsTest, AFailedLocalizationsPageWritesTheCachesThenThrows)
{
    const QList<QJsonObject> versions{appStoreVersion("v-live", "READY_FOR_SALE", "2024-01-01T00:00:00Z"),
                                      appStoreVersion("v-next", "PREPARE_FOR_SUBMISSION", "2024-02-01T00:00:00Z")};
    reply(test::versionLocalizationsPath("v-live"), {versionLocalization("loc-live", "en-US", "https://m", "")});
    server.on(test::versionLocalizationsPath("v-next")).reply(403);
    // A cache of another shape starts over empty.
    settings.setValue(kListingURLsKey, QStringLiteral("not a dictionary"));

    try {
        fetchListings(kApp, versions, client(), *context, settings, true, false);
        FAIL() << "expected the 403";
    } catch (const ASCError& error) {
        EXPECT_EQ(error.code, 403);
    }

    const QVariantMap urls{{"v-live", QVariantMap{{"en-US", QVariantList{"https://m", ""}}}}};
    EXPECT_EQ(stored(kListingURLsKey), urls);
    EXPECT_EQ(stored(kListingAssetsKey), QVariantMap{});
    // Rows made before the failure stay in the context for the caller to save or drop.
    EXPECT_EQ(context->count(Query<AppVersion>()), 2);
    EXPECT_EQ(context->count(Query<VersionLocalization>()), 1);
    // The app-info phase never ran.
    EXPECT_TRUE(server.requests(test::appInfosPath(kApp)).isEmpty());
}

TEST_F(ListingsTest, AnEmptyVersionsPageGoesStraightToTheAppInfos)
{
    fetchListings(kApp, {}, client(), *context, settings, false, true);

    EXPECT_EQ(targets(), QStringList{test::appInfosPath(kApp)});
    EXPECT_EQ(context->count(Query<AppVersion>()), 0);
}

} // namespace
} // namespace qf
