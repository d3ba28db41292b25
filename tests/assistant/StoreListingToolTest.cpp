/*
 * Checks which versions, languages and texts the store_listing tool reports for an app. Each test
 * inserts versions first, ties localizations to them by version ID and snapshots by locale alone,
 * then reads the "live" and "prepared" blocks of the result. Between them the tests fix how a
 * version is chosen for each block, how languages are filtered and sorted, where name and subtitle
 * come from, and how text length is counted. The last one starts the controller first and also
 * covers a call that names no app.
 */
#include "StoreListingHarness.h"

namespace qf {
namespace {

using namespace test;

using StoreListingToolTest = StoreListingFixture;

TEST_F(StoreListingToolTest, ShowsTheLiveAndThePreparedVersion)
{
    version("v1", "1.0", "READY_FOR_SALE", at(1));
    version("v2", "1.1", "PREPARE_FOR_SUBMISSION", at(2));
    // Newer than v1 and in the same state, so it would take the live place if versions were not
    // limited to app 100.
    version("other", "9.0", "READY_FOR_SALE", at(9), "200"); // another app's
    localization("v1", "en-US", "notes,ink");
    localization("v2", "de-DE");
    localization("other", "en-US");
    const QJsonObject result = listing();
    EXPECT_EQ(result.value("note").toString(),
              "As of Quillfen's last sync. Name and subtitle are the newest Quillfen has seen per language.");
    EXPECT_FALSE(result.contains("assets"));
    const QJsonObject live = result.value("live").toObject();
    EXPECT_EQ(live.value("version"), "1.0");
    EXPECT_EQ(live.value("state"), "READY_FOR_SALE");
    // Compares the whole array, so an extra language or field fails too. No snapshot exists here,
    // hence no name or subtitle is expected. "notes,ink" gives length 9.
    EXPECT_EQ(live.value("languages").toArray(),
              (QJsonArray{QJsonObject{
                  {"locale", "en-US"},
                  {"keywords", QJsonObject{{"text", "notes,ink"}, {"length", 9}, {"limit", 100}}},
                  {"promotional_text", QJsonObject{{"text", "Promo"}, {"length", 5}, {"limit", 170}}},
                  {"description", QJsonObject{{"text", "About"}, {"length", 5}, {"limit", 4000}}},
                  {"whats_new", QJsonObject{{"text", "What's new"}, {"length", 10}, {"limit", 4000}}},
              }}));
    EXPECT_EQ(result.value("prepared").toObject().value("version"), "1.1");
    EXPECT_EQ(locales(result.value("prepared")), QStringList{"de-DE"});
}

// Within a block the latest date wins: prepared versions dated 1, 4 and 2 give v1, the second row.
// A replaced version fills neither block, even when the app has no other.
TEST_F(StoreListingToolTest, WhichVersionsCountAsLiveAndPrepared)
{
    const struct
    {
        const char* name;
        std::vector<std::pair<const char*, std::optional<QDateTime>>> versions; // state, date; IDs v0, v1, …
        const char* live;     // the version ID, or "" for null
        const char* prepared;
    } cases[] = {
        {"newest rejected is prepared", {{"READY_FOR_SALE", at(1)}, {"REJECTED", at(2)}}, "v0", "v1"},
        {"only replaced", {{"REPLACED_WITH_NEW_VERSION", at(1)}, {"REPLACED_WITH_NEW_VERSION", at(2)}}, "", ""},
        {"equal dates: the first returned", {{"READY_FOR_SALE", at(3)}, {"READY_FOR_DISTRIBUTION", at(3)}}, "v0", ""},
        {"undated loses to dated", {{"READY_FOR_SALE", std::nullopt}, {"READY_FOR_SALE", at(1)}}, "v1", ""},
        {"dated stays before undated", {{"READY_FOR_SALE", at(1)}, {"READY_FOR_SALE", std::nullopt}}, "v0", ""},
        {"both undated: the first", {{"WAITING_FOR_REVIEW", std::nullopt}, {"IN_REVIEW", std::nullopt}}, "", "v0"},
        {"the newest prepared", {{"PREPARE_FOR_SUBMISSION", at(1)}, {"WAITING_FOR_REVIEW", at(4)}, {"IN_REVIEW", at(2)}},
         "", "v1"},
    };
    for (const auto& c : cases) {
        // Clears the previous case's versions, since every case numbers its IDs from v0 again.
        context->deleteAll(Query<AppVersion>());
        for (size_t i = 0; i < c.versions.size(); ++i)
            version(QString("v%1").arg(i), QString("1.%1").arg(i), c.versions[i].first, c.versions[i].second);
        const QJsonObject result = listing();
        // Turns a block back into a version ID: "1.1" loses its first two characters and becomes
        // "v1". An explicit null gives an empty string, which equals the table's "". A missing key
        // is not null and would give "v", so it fails the comparison.
        const auto shown = [&](const char* key) {
            const QJsonValue block = result.value(key);
            return block.isNull() ? QString() : "v" + block.toObject().value("version").toString().mid(2);
        };
        EXPECT_EQ(shown("live"), c.live) << c.name;
        EXPECT_EQ(shown("prepared"), c.prepared) << c.name;
    }
}

TEST_F(StoreListingToolTest, TheLocaleFilterComparesWholeLowerCasedStrings)
{
    version("v1", "1.0", "READY_FOR_SALE", at(1));
    localization("v1", "en-US");
    localization("v1", "de-DE");
    // Inserted last but listed first when unfiltered, because upper-case E sorts before lower-case
    // d and e.
    localization("v1", "EN-GB");
    const struct
    {
        // A JSON value rather than a string, so that a row can also hold 42, which is passed on as
        // a number and filters nothing.
        QJsonValue locale;
        QStringList shown;
    } cases[] = {
        {"EN-us", {"en-US"}},
        {"en-gb", {"EN-GB"}},
        {"en", {}},
        {"", {"EN-GB", "de-DE", "en-US"}}, // sorted by plain string order
        {QJsonValue::Null, {"EN-GB", "de-DE", "en-US"}},
        {42, {"EN-GB", "de-DE", "en-US"}},
    };
    for (const auto& c : cases) {
        QJsonObject arguments;
        // A null row leaves the argument out of the call altogether.
        if (!c.locale.isNull())
            arguments.insert("locale", c.locale);
        EXPECT_EQ(locales(listing(arguments).value("live")), c.shown) << c.locale.toVariant().toString().toStdString();
    }
}

TEST_F(StoreListingToolTest, NameAndSubtitleFromTheNewestSnapshotOfTheExactLocale)
{
    version("v1", "1.0", "READY_FOR_SALE", at(1));
    localization("v1", "en-US");
    localization("v1", "de-DE");
    localization("v1", "fr-FR");
    snapshot("en-US", "Quill Old", at(1));
    snapshot("en-US", "Quill New", at(5), "Write");
    // Inserted after the day 5 snapshot but dated day 3, so picking the last inserted row would
    // give the wrong name.
    snapshot("en-US", "Quill Older", at(3));
    snapshot("de-DE", "Feder Erst", at(4));
    snapshot("de-DE", "Feder Zweit", at(4)); // the same date: the first fetched stays
    snapshot("FR-fr", "Plume", at(4));       // another case: not this locale's

    const QJsonArray languages = listing().value("live").toObject().value("languages").toArray();
    // Stops the test here if a language is missing, before the fixed indexes below are used. They
    // follow the sorted order de-DE, en-US, fr-FR, not the order of insertion.
    ASSERT_EQ(languages.size(), 3);
    const QJsonObject german = languages[0].toObject();
    const QJsonObject english = languages[1].toObject();
    const QJsonObject french = languages[2].toObject();
    EXPECT_EQ(english.value("name").toObject(), (QJsonObject{{"text", "Quill New"}, {"length", 9}, {"limit", 30}}));
    EXPECT_EQ(english.value("subtitle").toObject(), (QJsonObject{{"text", "Write"}, {"length", 5}, {"limit", 30}}));
    EXPECT_EQ(german.value("name").toObject().value("text"), "Feder Erst");
    // Without a matching snapshot both keys are left out, not set to null or to empty text.
    EXPECT_FALSE(french.contains("name"));
    EXPECT_FALSE(french.contains("subtitle"));
}

TEST_F(StoreListingToolTest, LengthsCountUserPerceivedCharacters)
{
    version("v1", "1.0", "READY_FOR_SALE", at(1));
    QString emoji;
    // Even steps add a flag and odd steps a thumb with a skin tone. Each takes four UTF-16 units,
    // so the string's size() is 400 while the expected length is 100, exactly the keyword limit.
    for (int i = 0; i < 100; ++i)
        emoji += i % 2 ? QString::fromUtf8("👍🏽") : QString::fromUtf8("🇩🇪");
    localization("v1", "en-US", emoji);
    localization("v1", "fr-FR", QString::fromUtf8("e\u0301te\u0301")); // letters with combining accents
    // Five characters over the name limit of 30, with an empty subtitle.
    snapshot("en-US", QString(35, 'n'), at(1), QString());
    const QJsonArray languages = listing().value("live").toObject().value("languages").toArray();
    const QJsonObject english = languages[0].toObject();
    EXPECT_EQ(english.value("keywords").toObject().value("length"), 100);
    EXPECT_EQ(english.value("keywords").toObject().value("text"), emoji) << "over or under, the text stays whole";
    EXPECT_EQ(english.value("name").toObject(), (QJsonObject{{"text", QString(35, 'n')}, {"length", 35}, {"limit", 30}}));
    // The snapshot exists, so its empty subtitle is still reported, with length 0. This differs
    // from a locale without a snapshot, where the key is absent.
    EXPECT_EQ(english.value("subtitle").toObject().value("length"), 0);
    // Five code points, e, accent, t, e, accent, count as three characters.
    EXPECT_EQ(languages[1].toObject().value("keywords").toObject().value("length"), 3);
}

TEST_F(StoreListingToolTest, ReachedThroughTheRouterEvenInDemoMode)
{
    version("v1", "1.0", "READY_FOR_SALE", at(1));
    context->save();
    startController(true);
    EXPECT_EQ(listing().value("live").toObject().value("version"), "1.0");
    // Uses call() directly because listing() always adds the app argument. The error text names
    // the app that SetUp() inserted.
    const ToolOutcome withoutApp = call("store_listing");
    EXPECT_TRUE(withoutApp.error);
    EXPECT_EQ(withoutApp.text, "Pass app: store_listing is about one app. Apps: Quill.");
}

} // namespace
} // namespace qf
