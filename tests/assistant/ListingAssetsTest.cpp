/*
 * Checks how screenshots and previews are counted for the languages of an App Store version,
 * against a fake App Store Connect server. Small builders make the JSON of asset sets, two target
 * functions spell the exact request paths, and serve ties both to the server. The earlier tests
 * call the counting code directly through counts; the later ones go through the listing tool, with
 * versions and localizations put in the store first. The server's record of requests matters as
 * much as the results, since it shows the order of reads and which ones were skipped.
 */
#include "StoreListingHarness.h"

#include "assistant/ListingAssets.h"
#include "connect/ASCClient.h"
#include "connect/ASCError.h"

namespace qf {
namespace {

using namespace test;

// The optional count has three cases: nullopt leaves out the relationships altogether, 0 gives an
// empty data array, and a number gives that many links. With id "a" and 4 the links are a-0 to
// a-3.
QJsonObject assetSet(const QString& type, const QString& id, const QJsonObject& attributes, const QString& link,
                     const std::optional<int>& linked)
{
    QJsonObject set{{"type", type}, {"id", id}, {"attributes", attributes}};
    if (linked) {
        QJsonArray data;
        for (int i = 0; i < *linked; ++i)
            data.append(QJsonObject{{"type", link}, {"id", QString("%1-%2").arg(id).arg(i)}});
        set.insert("relationships", QJsonObject{{link, QJsonObject{{"data", data}}}});
    }
    return set;
}

// An Undefined display type leaves the attribute out. Any other value goes in as it is, so a test
// can pass a number where a string belongs.
QJsonObject shots(const QString& id, const QJsonValue& displayType, std::optional<int> linked)
{
    QJsonObject attributes;
    if (!displayType.isUndefined())
        attributes.insert("screenshotDisplayType", displayType);
    return assetSet("appScreenshotSets", id, attributes, "appScreenshots", linked);
}

QJsonObject previews(const QString& id, const QJsonValue& previewType, std::optional<int> linked)
{
    QJsonObject attributes;
    if (!previewType.isUndefined())
        attributes.insert("previewType", previewType);
    return assetSet("appPreviewSets", id, attributes, "appPreviews", linked);
}

// The ID is inserted unchanged, so a caller must pass it already percent-encoded. The path is
// joined with + because QString::arg would take the %5 of an encoded bracket for a place marker.
QString shotsTarget(const QString& localizationID)
{
    return "/v1/appStoreVersionLocalizations/" + localizationID
           + "/appScreenshotSets?include=appScreenshots&limit%5BappScreenshots%5D=10";
}

QString previewsTarget(const QString& localizationID)
{
    return "/v1/appStoreVersionLocalizations/" + localizationID + "/appPreviewSets?include=appPreviews&limit%5BappPreviews%5D=3";
}

class ListingAssetsTest : public StoreListingFixture
{
protected:
    // The counts of one localization, or the sentence of what the read threw.
    QJsonObject counts(const QString& localizationID)
    {
        // Clearing the record first makes targets(server) afterwards describe this read alone.
        server.clearRequests();
        // The lambda needs a name: its coroutine reaches the captured variables through the
        // closure object, which therefore has to live until finish has run the task to its end.
        const auto task = [&]() -> QCoro::Task<QJsonObject> {
            try {
                QCoro::Task<QJsonObject> reading =
                    MCP::listingAssets(localizationID, ASCClient::fromCredentials(server.credentials()));
                co_return co_await reading;
            } catch (const ASCError& error) {
                // The code is the HTTP status in the cases below, such as 404. Exceptions of other
                // types are not turned into an object here.
                co_return QJsonObject{{"status", error.code}};
            }
        };
        return finish(task());
    }

    void serve(const QString& localizationID, const QJsonArray& shotSets, const QJsonArray& previewSets)
    {
        server.on(shotsTarget(localizationID)).reply(200, server.document(shotSets));
        server.on(previewsTarget(localizationID)).reply(200, server.document(previewSets));
    }

    FakeAppStoreConnect server;
};

TEST_F(ListingAssetsTest, CountsEachSetUnderItsType)
{
    serve("loc%201%2Fx", // the ID "loc 1/x", encoded as one path segment
          {shots("a", "APP_IPHONE_67", 4), shots("b", "APP_IPAD_PRO_129", 0), shots("c", 7, 2)},
          {previews("p", QJsonValue::Undefined, 1), previews("q", "IPHONE_65", std::nullopt)});
    // A type that is a number (7) or missing adds nothing to the key, which then ends in its
    // space: "screenshots " and "previews ". Set q has no relationships and still appears, with a
    // count of 0.
    EXPECT_EQ(counts("loc 1/x"), (QJsonObject{{"screenshots APP_IPHONE_67", 4},
                                              {"screenshots APP_IPAD_PRO_129", 0},
                                              {"screenshots ", 2},
                                              {"previews ", 1},
                                              {"previews IPHONE_65", 0}}));
    // Screenshots are requested before previews, and the ID is encoded in both paths.
    EXPECT_EQ(targets(server), (QStringList{shotsTarget("loc%201%2Fx"), previewsTarget("loc%201%2Fx")}));
}

TEST_F(ListingAssetsTest, TheLaterOfTwoEqualKeysWinsAndNoSetsGiveNothing)
{
    // Both sets produce the same key, so the 5 replaces the 3; the counts are not added up to 8.
    serve("l1", {shots("a", "APP_IPHONE_67", 3), shots("b", "APP_IPHONE_67", 5)}, {});
    EXPECT_EQ(counts("l1"), (QJsonObject{{"screenshots APP_IPHONE_67", 5}}));
    serve("l2", {}, {});
    EXPECT_EQ(counts("l2"), QJsonObject());
}

TEST_F(ListingAssetsTest, RelationshipCountReadsOnlyArraysOfObjects)
{
    // A single element that isn't an object voids the whole count: the third case gives 0, not 1.
    // Data or relationships of the wrong shape count as 0 too, without an error.
    const struct
    {
        const char* json;
        qint64 count;
    } cases[] = {
        {R"({"relationships":{"appScreenshots":{"data":[{"id":"1"},{"id":"2"}]}}})", 2},
        {R"({"relationships":{"appScreenshots":{"data":[]}}})", 0},
        {R"({"relationships":{"appScreenshots":{"data":[{"id":"1"},"2"]}}})", 0},
        {R"({"relationships":{"appScreenshots":{"data":{"id":"1"}}}})", 0},
        {R"({"relationships":{"appScreenshots":[]}})", 0},
        {R"({"relationships":[]})", 0},
        {R"({})", 0},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(MCP::relationshipCount(QJsonDocument::fromJson(c.json).object(), u"appScreenshots"), c.count)
            << c.json;
    }
}

TEST_F(ListingAssetsTest, AFailedReadEndsTheCount)
{
    // Screenshots not found: no preview request.
    server.on(previewsTarget("gone")).reply(200, server.document({previews("p", "IPHONE_65", 1)}));
    // No screenshot answer was registered for this ID, so the server answers 404. The preview
    // answer is registered so that a wrongly sent request would succeed and show up in the
    // targets.
    EXPECT_EQ(counts("gone"), (QJsonObject{{"status", 404}}));
    EXPECT_EQ(targets(server), QStringList{shotsTarget("gone")});

    // Screenshots fine, previews failing: the error alone.
    server.on(shotsTarget("half")).reply(200, server.document({shots("a", "APP_IPHONE_67", 4)}));
    server.on(previewsTarget("half")).reply(403, FakeAppStoreConnect::errorDocument(403, "FORBIDDEN", "No."));
    // The 4 screenshots already counted are lost when the second read fails; there is no partial
    // result.
    EXPECT_EQ(counts("half"), (QJsonObject{{"status", 403}}));
    EXPECT_EQ(targets(server), (QStringList{shotsTarget("half"), previewsTarget("half")}));
}

TEST_F(ListingAssetsTest, TheToolCountsTheChosenVersionsLanguagesOneByOne)
{
    // The tool takes its key from the stored credentials, unlike counts, which passes them in
    // directly.
    server.credentials().save();
    version("v1", "2.0", "READY_FOR_SALE", at(1));
    version("v2", "2.1", "PREPARE_FOR_SUBMISSION", at(2)); // the live version is chosen
    localization("v1", "en-US");
    localization("v2", "en-US");
    localization("v1", "de-DE");
    localization("v1", "fr-FR");
    localization("v1", "ja");
    serve("v1-en-US", {shots("a", "APP_IPHONE_67", 3)}, {previews("p", "IPHONE_67", 1)});
    // A failed language gets an error text in its own entry, and the languages after it are still
    // read.
    server.on(shotsTarget("v1-de-DE")).reply(403, FakeAppStoreConnect::errorDocument(403, "FORBIDDEN", "Not for this key."));
    serve("v1-fr-FR", {}, {});
    // Status 200 with a body that isn't JSON ends in the same kind of entry, with the text for a
    // format error.
    server.on(shotsTarget("v1-ja")).reply(200, "not json");

    QJsonObject assets = listing({{"assets", true}}).value("assets").toObject();
    EXPECT_EQ(assets.value("version"), "2.0");
    EXPECT_EQ(assets.value("by_language").toObject(),
              (QJsonObject{
                  {"en-US", QJsonObject{{"screenshots APP_IPHONE_67", 3}, {"previews IPHONE_67", 1}}},
                  {"de-DE", QJsonObject{{"error", "This key's role can't read that. Quillfen's key usually has Sales and "
                                                  "Reports + Developer access."}}},
                  {"fr-FR", QJsonObject()},
                  {"ja", QJsonObject{{"error", userMessage(ResponseFormatError())}}},
              }));
    // Each language is finished before the next begins, and en-US comes first although de-DE sorts
    // ahead of it. de-DE and ja have one request each, because their failed screenshot read stops
    // the preview read.
    EXPECT_EQ(targets(server), (QStringList{shotsTarget("v1-en-US"), previewsTarget("v1-en-US"), shotsTarget("v1-de-DE"),
                                            shotsTarget("v1-fr-FR"), previewsTarget("v1-fr-FR"), shotsTarget("v1-ja")}));

    // With a language filter only that language is read; one that matches nothing reads none.
    server.clearRequests();
    // The filter ignores case, while the key in the answer keeps the stored spelling "en-US".
    assets = listing({{"assets", true}, {"locale", "EN-us"}}).value("assets").toObject();
    EXPECT_EQ(assets.value("by_language").toObject().keys(), QStringList{"en-US"});
    EXPECT_EQ(targets(server).size(), 2);
    server.clearRequests();
    assets = listing({{"assets", true}, {"locale", "pt-BR"}}).value("assets").toObject();
    // A filter without a match still names the version, with an empty object for the languages.
    EXPECT_EQ(assets, (QJsonObject{{"version", "2.0"}, {"by_language", QJsonObject()}}));
    EXPECT_TRUE(server.requests().isEmpty());

    // Only the boolean true asks for them.
    EXPECT_FALSE(listing({{"assets", "true"}}).contains("assets"));
}

TEST_F(ListingAssetsTest, WithoutAVersionDemoOrKeyNothingIsRead)
{
    // No version: no key at all.
    version("v0", "0.9", "REPLACED_WITH_NEW_VERSION", at(1));
    // With a key saved, the absence of "assets" below can only come from the missing version.
    server.credentials().save();
    EXPECT_FALSE(listing({{"assets", true}}).contains("assets"));

    version("v1", "1.0", "WAITING_FOR_REVIEW", at(2)); // only a prepared version: chosen
    localization("v1", "en-US");
    serve("v1-en-US", {}, {});
    EXPECT_EQ(listing({{"assets", true}}).value("assets").toObject().value("version"), "1.0");

    server.clearRequests();
    Credentials::remove();
    QJsonObject result = listing({{"assets", true}});
    // Without a key the field holds a sentence instead of an object. The second comparison pins
    // the wording itself, which the first would let change unnoticed.
    EXPECT_EQ(result.value("assets"), MCP::notConnectedKeyText());
    EXPECT_EQ(result.value("assets"), "Quillfen isn't connected to App Store Connect. Connect a key in Quillfen first.");

    // The key is back before the restart, so demo mode alone is the reason for the next answer.
    server.credentials().save();
    context->save();
    startController(true);
    result = listing({{"assets", true}});
    EXPECT_EQ(result.value("assets"), MCP::demoModeText());
    EXPECT_EQ(locales(result.value("prepared")), QStringList{"en-US"}) << "the rest comes from the store";
    // The record was last cleared before the key was removed, so this covers both the call without
    // a key and the one in demo mode.
    EXPECT_TRUE(server.requests().isEmpty());
}

} // namespace
} // namespace qf
