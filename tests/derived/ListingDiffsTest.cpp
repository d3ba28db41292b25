/*
 * Checks how two states of a store listing become comparable pages and then a VersionDiff, either
 * the draft against the live version or a release against the one before it. Hand-written tables
 * are joined through Tables into a ListingSide for pageSet and versionDiffsOf, while the release
 * test starts from stored rows that NamesHistory and the category history narrow to what was in
 * effect before a day. An empty value is known and gets compared; an absent one is unknown and
 * drops its field from the diff. A dated entry counts once it is two days older than the day asked
 * about.
 */
#include "derived/ListingDiffs.h"

#include <QDate>
#include <QDateTime>
#include <QSet>

#include <gtest/gtest.h>

// The page sets behind the version and release diffs, and which names and categories were in
// effect around a release.

namespace qf {
namespace {

using Brain::VersionDiff;

// Fixes the language of the display names, so that "Japanese" and "German (Germany)" do not depend
// on the machine's own locale.
const icu::Locale kEnglish("en_US");

// Promo and description are built from the locale alone and the what's-new text is constant, so
// two versions in the same locale can differ in nothing but keywords. The release diffs below rely
// on this when they expect both texts to be unchanged.
std::shared_ptr<VersionLocalization> localization(const QString& versionID, const QString& locale,
                                                  const QString& keywords)
{
    return std::make_shared<VersionLocalization>(versionID + locale, versionID, locale, keywords, "New",
                                                 "Promo " + locale, "About " + locale);
}

// The subtitle follows from the name, so a new name changes both. An invalid firstSeen gives an
// invalid QDateTime, which is how the undated snapshot further down is made.
std::shared_ptr<AppInfoSnapshot> snapshot(const QString& locale, const QString& name, QDate firstSeen)
{
    // Noon in California: the day key is the date itself.
    return std::make_shared<AppInfoSnapshot>("1", locale, name, name + " subtitle",
                                             QDateTime(firstSeen, QTime(20, 0), Qt::UTC));
}

// A previousID of std::nullopt marks a release that has no earlier one to be compared with.
ReleaseEvent release(const QString& id, const QString& liveDay, std::optional<QString> previousID)
{
    ReleaseEvent event;
    event.id = id;
    event.appleID = "1";
    event.liveDay = liveDay;
    event.previousID = std::move(previousID);
    return event;
}

// Null means that the diff lists no change under that name, which the category cases use as their
// check. The pointer leads into diff.fields, so it must not outlive the diff it was taken from.
const VersionDiff::Field* fieldOf(const VersionDiff& diff, const QString& name)
{
    for (const VersionDiff::Field& field : diff.fields) {
        if (field.name == name)
            return &field;
    }
    return nullptr;
}

// Holds the tables of one listing state. A table left empty means that nothing was stored, so a
// test fills in just the ones its case needs.
struct Tables
{
    LocaleKeywords keywords;
    LocaleNames names;
    LocaleTexts texts;
    LocaleLinks links;
    LocaleAssets assets;

    ListingSide side() const { return {keywords, names, texts, links, assets}; }
};

TEST(ListingDiffsTest, PageSetsOfTheLiveVersionAndTheVersionInPreparation)
{
    Tables live;
    // de-DE has keywords but no name, text or usable link, and still gets a page. App 2, which has
    // no keywords, gets an empty page set at the end.
    live.keywords = {{"1", {{"en-US", "ledger"}, {"de-DE", "konto"}}}};
    live.names = {{"1", {{"en-US", {"Ledger", "Money"}}}}};
    live.texts = {{"1", {{"en-US", {"About", "Promo"}}}}};
    // The outer key is a version ID, which the map given to linksOf turns into app 1. A list of
    // two texts is read as marketing, then support: en-US is kept, while de-DE with one text and
    // fr-FR with three are dropped.
    const ListingURLs urls{{"live",
                            {{"en-US", {"https://m.example", "https://s.example"}},
                             {"de-DE", {"https://only-one.example"}},
                             {"fr-FR", {"a", "b", "c"}}}}};
    live.links = linksOf({{"live", "1"}}, urls);
    live.assets = assetsOf({{"live", "1"}}, ListingAssets{{"live", {{"en-US", {{"shot:APP_IPHONE_67", 3}}}}}});

    const Brain::PageSet pages = pageSet("1", live.side());
    ASSERT_EQ(pages.keys(), (QStringList{"de-DE", "en-US"}));
    const Brain::Page& english = pages["en-US"];
    EXPECT_EQ(english.name, "Ledger");
    EXPECT_EQ(english.description, "About");
    EXPECT_EQ(english.marketing, "https://m.example");
    EXPECT_EQ(english.support, "https://s.example");
    EXPECT_EQ(english.assets, (QMap<QString, qint64>{{"shot:APP_IPHONE_67", 3}}));
    const Brain::Page& german = pages["de-DE"];
    EXPECT_EQ(german.name, "") << "a language without names has empty ones, not absent ones";
    EXPECT_EQ(german.subtitle, "");
    EXPECT_EQ(german.promo, "");
    EXPECT_FALSE(german.marketing) << "a link entry of one text gives no links";
    EXPECT_EQ(german.assets, (QMap<QString, qint64>{})) << "the version has counts, the language none";

    // Every locale of the other app has a link list of the wrong length.
    EXPECT_FALSE(linksOf({{"other", "2"}}, ListingURLs{{"other", {{"fr-FR", {"a", "b", "c"}}}}}).contains("2"));
    // A cleared table differs from a language missing in it. Here the app has no counts, so the
    // page's assets are absent; de-DE above got an empty map because its app had counts for en-US.
    Tables noAssets = live;
    noAssets.assets.clear();
    EXPECT_FALSE(pageSet("1", noAssets.side())["en-US"].assets);
    EXPECT_TRUE(pageSet("2", live.side()).isEmpty());
}

TEST(ListingDiffsTest, VersionDiffsAndTheirCategories)
{
    Tables live;
    live.keywords = {{"1", {{"en-US", "ledger"}}}, {"2", {{"en-US", "notes"}}}};
    Tables draft;
    // App 1 gains a keyword, app 2 stays the same and still gets a diff, and app 3 has
    // localizations on the draft side alone. App 4 gets a draft version below but no
    // localizations, so the result leaves it out.
    draft.keywords = {{"1", {{"en-US", "ledger,money"}}}, {"2", {{"en-US", "notes"}}}, {"3", {{"ja", "x"}}}};
    VersionTables versions;
    for (const char* app : {"1", "2", "3", "4"})
        versions.draftVersions.insert(app, std::make_shared<AppVersion>("d", app, "2.0", "PREPARE_FOR_SUBMISSION"));

    // Without live categories there is nothing to compare with, so neither category is listed as
    // unchanged. With nothing prepared the live pair holds for the draft too, and both are
    // unchanged. FINANCE to BUSINESS turns the primary category into a changed field, while the
    // secondary one, "" on both sides, stays unchanged.
    const struct {
        const char* name;
        CategoriesByApp appCategories;
        CategoriesByApp draftCategories;
        QStringList unchanged;
        bool primaryChanged;
    } cases[] = {
        {"no live categories", {}, {{"1", {"FINANCE", ""}}}, {"Name", "Subtitle", "Promotional text", "Description"}, false},
        {"nothing prepared", {{"1", {"FINANCE", ""}}}, {},
         {"Name", "Subtitle", "Promotional text", "Description", "Primary category", "Secondary category"}, false},
        {"prepared", {{"1", {"FINANCE", ""}}}, {{"1", {"BUSINESS", ""}}},
         {"Name", "Subtitle", "Promotional text", "Description", "Secondary category"}, true},
    };
    for (const auto& c : cases) {
        const QHash<QString, VersionDiff> diffs =
            versionDiffsOf(versions, live.side(), draft.side(), c.appCategories, c.draftCategories, kEnglish);
        EXPECT_EQ(QSet<QString>(diffs.keyBegin(), diffs.keyEnd()), (QSet<QString>{"1", "2", "3"}))
            << c.name << ": an app needs a version in preparation with localizations";
        // operator[] on a const QHash returns a copy. Binding it to a const reference keeps that
        // copy alive for the loop body, and with it the pointers from fieldOf.
        const VersionDiff& diff = diffs["1"];
        EXPECT_EQ(diff.unchanged, c.unchanged) << c.name;
        EXPECT_EQ(fieldOf(diff, "Primary category") != nullptr, c.primaryChanged) << c.name;
        // Keywords are compared word by word: from "ledger" to "ledger,money" nothing is removed,
        // so the first list is empty, and the second holds the added word.
        EXPECT_EQ(fieldOf(diff, "Keywords")->rows[0].change, VersionDiff::Change::words({}, {"money"})) << c.name;
    }
    const VersionDiff onlyPrepared =
        versionDiffsOf(versions, live.side(), draft.side(), {}, {}, kEnglish)["3"];
    EXPECT_EQ(onlyPrepared.added, QStringList{"Japanese"}) << "a live version without localizations";
    EXPECT_EQ(onlyPrepared.languages, 0);
}

TEST(ListingDiffsTest, NamesAndCategoriesInEffectBeforeADay)
{
    // For 2024-05-10 the snapshot of the 8th counts and that of the 9th does not, so en-US has no
    // name yet. For 2024-06-01 the one of 30 May is exactly two days old, counts, and replaces
    // "Ninth".
    const Rows<AppInfoSnapshot> snapshots{
        snapshot("en-US", "Ninth", QDate(2024, 5, 9)),
        snapshot("de-DE", "Eighth", QDate(2024, 5, 8)),
        snapshot("en-US", "Later", QDate(2024, 5, 30)),
    };
    const NamesHistory history(snapshots);
    EXPECT_EQ(history.namesInEffect("1", "2024-05-10").keys(), QStringList{"de-DE"});
    const QMap<QString, StoreName> june = history.namesInEffect("1", "2024-06-01");
    EXPECT_EQ(june.value("en-US").name, "Later") << "the most recently first seen wins";
    EXPECT_EQ(june.value("de-DE").name, "Eighth");
    EXPECT_TRUE(history.namesInEffect("2", "9999").isEmpty());

    // A usable entry has three texts: day, primary and secondary category. For 2024-05-10 the
    // entry of the 9th is too recent and both of the 7th have the wrong length, so the lookup
    // falls back to 1 May. For 2024-05-11 the 9th is in effect.
    const CategoryHistory categories{{"1",
                                      {{"2024-05-01", "FINANCE", ""},
                                       {"2024-05-07", "BUSINESS"},
                                       {"2024-05-07", "BUSINESS", "", "extra"},
                                       {"2024-05-09", "PRODUCTIVITY", "FINANCE"}}}};
    EXPECT_EQ(categoryHistoryEntry(categories, "1", "2024-05-10"), (QStringList{"FINANCE", ""}))
        << "the entry of the day before does not count; two and four texts are skipped";
    EXPECT_EQ(categoryHistoryEntry(categories, "1", "2024-05-11"), (QStringList{"PRODUCTIVITY", "FINANCE"}));
    EXPECT_FALSE(categoryHistoryEntry(categories, "1", "2024-05-02"));
    // A pair needs an entry in effect for each of its two days. For 2024-05-02 the entry of 1 May
    // is one day old and does not count yet, so the first half is missing.
    EXPECT_FALSE(categoryHistoryPair(categories, "1", "2024-05-02", "2024-06-01"))
        << "a later entry alone makes no pair";
    EXPECT_TRUE(categoryHistoryPair(categories, "1", "2024-05-10", "9999"));
}

TEST(ListingDiffsTest, EntriesWithoutAReadableDayAreNeverInEffect)
{
    // As plain text "2024-13-40" sorts between "2024-05-01" and "9999", and an empty day sorts
    // before them all, so comparing strings alone could let GAMES through. An entry whose day is
    // not a real date has to be passed over.
    const CategoryHistory categories{{"1",
                                      {{"2024-05-01", "FINANCE", ""},
                                       {"2024-13-40", "GAMES", ""},
                                       {"", "GAMES", ""},
                                       {"soon", "GAMES", ""}}}};
    // The second case expects nothing because an entry dated the same day is not in effect yet,
    // and the unreadable ones must not step in for it.
    const struct {
        const char* day;
        std::optional<QStringList> entry;
    } cases[] = {
        {"2024-05-10", QStringList{"FINANCE", ""}},
        {"2024-05-01", std::nullopt},
        {"9999", QStringList{"FINANCE", ""}},
    };
    for (const auto& c : cases)
        EXPECT_EQ(categoryHistoryEntry(categories, "1", c.day), c.entry) << c.day;

    // Both snapshots are for en-US, so the undated one would compete with "Dated" if it counted.
    // On 2024-05-01 the dated one is too recent, and the result is empty.
    const Rows<AppInfoSnapshot> snapshots{snapshot("en-US", "Dated", QDate(2024, 5, 1)),
                                          snapshot("en-US", "Undated", QDate())};
    const NamesHistory history(snapshots);
    EXPECT_EQ(history.namesInEffect("1", "2024-06-01").value("en-US").name, "Dated");
    EXPECT_TRUE(history.namesInEffect("1", "2024-05-01").isEmpty());
}

TEST(ListingDiffsTest, ReleaseDiffs)
{
    // v2 adds the keyword money and the language de-DE; v3 takes the keyword away again and keeps
    // both languages.
    const Rows<VersionLocalization> localizations{
        localization("v1", "en-US", "ledger"),  localization("v2", "en-US", "ledger,money"),
        localization("v3", "en-US", "ledger"),  localization("v2", "de-DE", "konto"),
        localization("v3", "de-DE", "konto"),   localization("v5", "en-US", "x"),
    };
    const Rows<AppInfoSnapshot> snapshots{
        snapshot("en-US", "Ninth", QDate(2024, 5, 9)),
        snapshot("de-DE", "Eighth", QDate(2024, 5, 8)),
    };
    // Two of the four get no diff: v1 has no previous release, and v5 has pages on its own side
    // but none for v4.
    const QList<ReleaseEvent> events{
        release("v3", "2024-06-01", "v2"),
        release("v2", "2024-05-10", "v1"),
        release("v1", "2024-04-01", std::nullopt),
        release("v5", "2024-07-01", "v4"), // v4 has no stored localization
    };
    // The en-US snapshot of 9 May is too close to 10 May to count, so the page has the texts of
    // its localization but no name.
    const Brain::PageSet beforeMay =
        releasePages(localizations, "v1", NamesHistory(snapshots).namesInEffect("1", "2024-05-10"), {}, {});
    EXPECT_FALSE(beforeMay["en-US"].name) << "no snapshot in effect: absent, not empty";
    EXPECT_FALSE(beforeMay["en-US"].subtitle);
    EXPECT_EQ(beforeMay["en-US"].description, "About en-US");

    // The one entry, from March, is in effect on both sides of both releases, so the categories
    // compare as equal.
    const CategoryHistory unchanged{{"1", {{"2024-03-01", "FINANCE", ""}}}};
    const QHash<QString, VersionDiff> diffs =
        releaseDiffsOf(events, localizations, snapshots, {}, {}, unchanged, kEnglish);
    EXPECT_EQ(QSet<QString>(diffs.keyBegin(), diffs.keyEnd()), (QSet<QString>{"v2", "v3"}));

    const VersionDiff& may = diffs["v2"];
    EXPECT_EQ(may.added, QStringList{"German (Germany)"});
    EXPECT_EQ(may.summary(), "keywords in English (United States), 1 new language");
    // en-US has a name on the newer side only, so names are not compared.
    EXPECT_EQ(may.unchanged, (QStringList{"Promotional text", "Description", "Primary category", "Secondary category"}));

    // By 1 June both snapshots are in effect for the older side too, so names can be compared. The
    // single change is the en-US keyword money, gone between v2 and v3.
    const VersionDiff& june = diffs["v3"];
    EXPECT_EQ(june.unchanged,
              (QStringList{"Name", "Subtitle", "Promotional text", "Description", "Primary category",
                           "Secondary category"}))
        << "both sides of June have both names";
    EXPECT_EQ(june.changeCount(), 1);

    // Without a history the categories are left out of the comparison, not taken as equal.
    const QHash<QString, VersionDiff> withoutHistory =
        releaseDiffsOf(events, localizations, snapshots, {}, {}, {}, kEnglish);
    EXPECT_FALSE(withoutHistory["v2"].unchanged.contains("Primary category"));
}

} // namespace
} // namespace qf
