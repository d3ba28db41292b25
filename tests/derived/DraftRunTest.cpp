/*
 * Checks how far a version in preparation settles the suggestions made for the live listing. The
 * first test drives the two steps by hand: listingChangeStep records in a DraftRun what is still
 * open, and draftStatusStep turns that into the status on each live suggestion. The store tests
 * build one of two app histories, atlas() or tides(), add texts, links, assets or categories for
 * the draft version, and look at the whole computation's findings, strays, diffs and moments.
 * Where the derive tool is built, a last test reads the same results from its printed JSON.
 */
#include "DerivedStoreFixture.h"
#include "derived/DerivedCaches.h"
#include "derived/DraftRun.h"

#include <QDate>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QProcess>
#include <QVariantList>
#include <QVariantMap>

#include <gtest/gtest.h>

// The version in preparation: the listing rules run over it again, the draft status each live
// listing suggestion gets from that run, and the strays in its texts.

namespace qf {
namespace {

using test::day;
using test::texts;

// The locale doubles as the display name, since these checks go by the locale.
Brain::ListingChange::Language changedLanguage(const QString& locale, QStringList removed)
{
    Brain::ListingChange::Language language;
    language.locale = locale;
    language.name = locale;
    language.removed = std::move(removed);
    return language;
}

// A live "listing.change" on en-US (lost "hiking") and de-DE (lost "wandern").
Finding changeFinding()
{
    // The suggestion's own `parts` stay empty, and the draft status must not fill them in.
    Suggestion change;
    change.key = "listing.change";
    change.subject = {"US"};
    // The optional has to hold a value before its languages can be assigned through it.
    change.change = Brain::ListingChange{};
    change.change->languages = {changedLanguage("en-US", {"hiking"}), changedLanguage("de-DE", {"wandern"})};
    return Finding{"1", {change}};
}

// A change is undone in a language once the removed word is back in the draft's keywords there.
// With "hiking" back but "wandern" still missing, 1 of 2 is left and de-DE is named as open.
TEST(DraftRunTest, ListingChangeCountsItsLanguagesAndSettlesWhenEveryChangeIsUndone)
{
    VersionTables versions;
    // The draft version gives the status its state in words, "waiting for review" for
    // WAITING_FOR_REVIEW.
    versions.draftVersions.insert("1", std::make_shared<AppVersion>("v2", "1", "1.2", "WAITING_FOR_REVIEW"));
    const Finding live = changeFinding();
    const struct {
        const char* name;
        std::optional<QMap<QString, QString>> keywords; // none: no keywords in preparation
        int left;
        QStringList open;
    } cases[] = {
        {"both undone", QMap<QString, QString>{{"en-US", "maps,hiking"}, {"de-DE", "karten,wandern"}}, 0, {}},
        {"one undone", QMap<QString, QString>{{"en-US", "maps,hiking"}, {"de-DE", "karten"}}, 1, {"de-DE"}},
        {"no keywords in preparation", std::nullopt, 2, {"en-US", "de-DE"}},
    };
    for (const auto& c : cases) {
        // When the case has no keywords the app gets no entry here at all, which is a different
        // input from an entry with empty texts.
        LocaleKeywords draftKeywords;
        if (c.keywords)
            draftKeywords.insert("1", *c.keywords);
        // A new run for each case, so that nothing recorded by the case before is taken for open.
        DraftRun run;
        listingChangeStep(run, {live}, draftKeywords);
        // A settled change is recorded by its absence from the run. That is why the next step can
        // report 0 left of 2 instead of giving no status.
        EXPECT_EQ(run.value("1").contains("listing.change"), c.left > 0) << c.name;
        const Finding result = draftStatusStep(live, run, versions);
        const Suggestion& published = result.suggestions[0];
        ASSERT_TRUE(published.draft) << c.name;
        EXPECT_EQ(published.draft->left, c.left) << c.name;
        EXPECT_EQ(published.draft->of, 2) << c.name;
        EXPECT_EQ(published.draft->open, c.open) << c.name;
        EXPECT_EQ(published.draft->state, "waiting for review") << c.name;
        EXPECT_TRUE(published.parts.isEmpty()) << c.name << ": the published suggestion keeps its empty parts";
    }

    // An app without a version in preparation, and a suggestion that is no listing one.
    Finding reviews{"1", {Suggestion{}}};
    // The app does have a draft version, so the missing status is due to the key: a review problem
    // can't be settled by a listing.
    reviews.suggestions[0].key = "reviews.problem";
    EXPECT_FALSE(draftStatusStep(reviews, {}, versions).suggestions[0].draft);
    // The same live finding with no version in preparation gets no status, not one with everything
    // open.
    EXPECT_FALSE(draftStatusStep(live, {}, VersionTables{}).suggestions[0].draft);
}

class DraftRunStoreTest : public test::DerivedStoreTest
{
protected:
    // Hides the fixture's version of the same name and searches the findings of a whole Derived.
    static std::optional<Suggestion> suggestionOf(const Derived& d, const QString& appleID, const char* key)
    {
        return DerivedStoreTest::suggestionOf(d.findings, appleID, key);
    }

    // Uses EXPECT since ASSERT can't be used in a function that returns a value. If the suggestion
    // or its status is missing, the failure is recorded and an empty status returned, so the
    // caller goes on without touching an empty optional.
    static Brain::DraftStatus draftOf(const Derived& d, const QString& appleID, const char* key)
    {
        const std::optional<Suggestion> suggestion = suggestionOf(d, appleID, key);
        EXPECT_TRUE(suggestion) << "no " << key;
        EXPECT_TRUE(suggestion && suggestion->draft) << "no draft status on " << key;
        return suggestion && suggestion->draft ? *suggestion->draft : Brain::DraftStatus{};
    }

    // The row id is made of the version and the locale, so a test adds one page at most for such a
    // pair.
    void addPage(const QString& versionID, const QString& locale, const QString& keywords,
                 const QString& promo = {}, const QString& description = {})
    {
        context->insert(std::make_shared<VersionLocalization>(versionID + "-" + locale, versionID, locale, keywords,
                                                              QString(), promo, description));
    }

    // A free download row. The offset counts days from the fixture's today, so -1 is 4 March.
    void sale(const QString& appleID, int offset, const QString& version, qint64 units, const QString& country)
    {
        auto row = std::make_shared<SalesRow>(appleID, day(offset), version, "1F", "USD", units, 0.0);
        row->country = country;
        context->insert(row);
    }

    // Atlas: 1.1 dropped search words in en-US and search fell; Germany downloads without a
    // German page; 1.2 is in preparation.
    void atlas(const char* draftState)
    {
        addApp("3", "Atlas");
        // Between 1.0 and 1.1 the en-US page loses hiking, trails and offline, and the en-GB page
        // stays the same. So the listing change is about en-US alone. Version 1.2 gets no page
        // here; a test adds the ones it needs.
        addVersion("v10", "3", "1.0", "REPLACED_WITH_NEW_VERSION", QDate(2024, 12, 1));
        addVersion("v11", "3", "1.1", "READY_FOR_SALE", QDate(2025, 2, 1));
        addVersion("v12", "3", "1.2", draftState, QDate(2025, 3, 1));
        addPage("v10", "en-US", "maps,travel,hiking,trails,offline");
        addPage("v10", "en-GB", "maps,travel");
        addPage("v11", "en-US", "maps,travel");
        addPage("v11", "en-GB", "maps,travel");
        // The live name and subtitle, against which draft titles are compared.
        context->insert(std::make_shared<AppInfoSnapshot>("3", "en-US", "Atlas", "Maps for walkers",
                                                          QDateTime(QDate(2025, 1, 2), QTime(0, 0), Qt::UTC)));
        // Fifty-six days split evenly: -56 to -29 are on 1.0 and -28 to -1 on 1.1, which makes
        // 2025-02-05 the first day of 1.1. Downloads are level throughout and only one engagement
        // count halves, from 100 to 50, so the fall belongs to search and not to sales.
        for (int d = -56; d <= -1; ++d) {
            const QString version = d < -28 ? "1.0" : "1.1";
            sale("3", d, version, 20, "US");
            sale("3", d, version, 5, "GB");
            sale("3", d, version, 5, "DE");
            context->insert(std::make_shared<DailyEngagement>("3", day(d), 400, d < -28 ? 100 : 50, 80));
        }
    }

    // Tides: store assets and links from the caches; Harbor shares its support link.
    void tides(bool withDraftAssets)
    {
        addApp("4", "Tides");
        addVersion("v40", "4", "3.0", "READY_FOR_SALE", QDate(2025, 1, 10));
        addVersion("v41", "4", "3.1", "PREPARE_FOR_SUBMISSION", QDate(2025, 3, 1));
        // The keywords are the same live and in preparation, so what separates the two versions is
        // their links and, where a test sets them, their assets or categories.
        for (const char* locale : {"en-US", "fr-FR", "de-DE"}) {
            addPage("v40", QString::fromLatin1(locale), "tide,tables,surf,moon,harbour,sailing,fishing,coast,waves");
            addPage("v41", QString::fromLatin1(locale), "tide,tables,surf,moon,harbour,sailing,fishing,coast,waves");
        }
        sale("4", -3, "3.0", 100, "US");
        sale("4", -3, "3.0", 20, "FR");
        sale("4", -3, "3.0", 15, "DE");
        addApp("5", "Harbor");
        addVersion("v50", "5", "1.0", "READY_FOR_SALE", QDate(2025, 1, 10));
        // Only en-US has a video, which leaves fr-FR and de-DE open for the preview suggestion.
        const QVariantMap liveAssets{{"en-US", QVariantMap{{"shot:APP_IPHONE_67", 6}, {"video:IPHONE_67", 1}}},
                                     {"fr-FR", QVariantMap{{"shot:APP_IPHONE_67", 6}}},
                                     {"de-DE", QVariantMap{{"shot:APP_IPHONE_67", 6}}}};
        QVariantMap assets{{"v40", liveAssets}};
        // Without this entry the draft has no counts on record, which is different from counts of
        // zero.
        if (withDraftAssets)
            assets.insert("v41", liveAssets);
        store(kListingAssetsKey, assets);
        // Live, fr-FR and de-DE have no marketing link, and the draft fills in fr-FR alone. The
        // live support link is the same as Harbor's, while the draft has one of its own in all
        // three languages.
        store(kListingURLsKey,
              QVariantMap{{"v40", QVariantMap{{"en-US", texts({"https://tides.example", "https://example.com/help"})},
                                              {"fr-FR", texts({"", "https://example.com/help"})},
                                              {"de-DE", texts({"", "https://example.com/help"})}}},
                          {"v41", QVariantMap{{"en-US", texts({"https://tides.example", "https://tides.example/help"})},
                                              {"fr-FR", texts({"https://tides.example/fr", "https://tides.example/help"})},
                                              {"de-DE", texts({"", "https://tides.example/help"})}}},
                          {"v50", QVariantMap{{"en-US", texts({"https://harbor.example", "https://example.com/help"})}}}});
        // The second category of Tides is empty, which raises the suggestion for one. Harbor has
        // no stored categories.
        store(kAppCategoriesKey, QVariantMap{{"4", texts({"WEATHER", ""})}});
    }
};

// A draft with no stored pages can't show that it fixes anything, so each rule stays as open as it
// is live. The three keys in the loop and "listing.change" are the four suggestions the moment's
// text counts, with 0 addressed.
TEST_F(DraftRunStoreTest, AVersionWithoutStoredTextsSettlesNoneOfTheRulesThatReadThem)
{
    atlas("WAITING_FOR_REVIEW");
    const Derived d = compute();
    for (const char* key : {"listing.searchWords", "localization.missing", "listing.sharedKeywords"}) {
        const Brain::DraftStatus status = draftOf(d, "3", key);
        EXPECT_EQ(status.left, status.of) << key;
        EXPECT_EQ(status.version, "1.2");
    }
    const Brain::DraftStatus change = draftOf(d, "3", "listing.change");
    // One language lost words between 1.0 and 1.1, so 1 is left.
    EXPECT_EQ(change.left, 1);
    EXPECT_EQ(change.open, QStringList{"en-US"});
    EXPECT_TRUE(suggestionOf(d, "3", "listing.change")->parts.isEmpty());
    EXPECT_FALSE(d.strays.contains("3")) << "no texts in preparation, no strays";
    EXPECT_FALSE(d.versionDiffs.contains("3")) << "nothing stored to compare yet";

    // Stops the test here if the list is empty, as the next lines index into it.
    ASSERT_FALSE(d.versionMoments.isEmpty());
    EXPECT_EQ(d.versionMoments[0].id, "v12|WAITING_FOR_REVIEW");
    EXPECT_EQ(d.versionMoments[0].text,
              "Atlas 1.2 was submitted for review. It addresses 0 of 4 of Quillfen's listing suggestions.");
}

TEST_F(DraftRunStoreTest, TextsInPreparationAreJudgedByTheRulesAgain)
{
    atlas("IN_REVIEW");
    // The removed words back, no search word idle, and a German page for Germany.
    const QString english = "travel,hiking,trails,offline,compass,summit,valleys,forests,meadows,rivers,lakes,ridges,canyons";
    // These keywords leave out "maps", and the change still settles: only the words lost between
    // 1.0 and 1.1 have to come back.
    addPage("v12", "en-US", english);
    addPage("v12", "en-GB", english);
    // Germany downloads the app and has no live page in German; this page is what settles
    // "localization.missing". It comes without a name or subtitle.
    addPage("v12", "de-DE",
            "karten,reisen,wandern,pfade,gipfel,kompass,seen,fluesse,waelder,wiesen,schluchten,grate,taeler,berge");
    // The trailing space in the subtitle is deliberate, as it is the stray to be found. Only en-US
    // has titles in preparation.
    store(kDraftTitlesKey,
          QVariantMap{{"3", QVariantMap{{"en-US", texts({"Atlas", "Maps for walkers and ramblers "})}}}});

    const Derived d = compute();
    EXPECT_EQ(draftOf(d, "3", "listing.change").left, 0) << "the removed words are back";
    EXPECT_EQ(draftOf(d, "3", "localization.missing").left, 0) << "Germany gets a German page";
    EXPECT_EQ(draftOf(d, "3", "listing.searchWords").left, 0) << "no search word left idle";

    ASSERT_TRUE(d.strays.contains("3"));
    QStringList sentences;
    // Sentences are made for a fixed locale, so the expected text doesn't hang on the machine's
    // language.
    for (const Brain::Stray& stray : d.strays["3"])
        sentences.append(stray.sentence(icu::Locale("en_US")));
    EXPECT_TRUE(sentences.contains("Subtitle in English (United States) ends with a space.")) << sentences.join('|').toStdString();
    EXPECT_FALSE(sentences.join(' ').contains("German")) << "a language without names has no name strays";

    ASSERT_TRUE(d.versionDiffs.contains("3"));
    // The diff runs from the live 1.1 to the draft 1.2. English exists in both, so German is the
    // one added.
    EXPECT_EQ(d.versionDiffs["3"].added, QStringList{"German (Germany)"});
    // Checks the start only; how many suggestions are addressed is left open here.
    EXPECT_TRUE(d.versionMoments[0].text.startsWith("Atlas 1.2 is in review. It addresses "));
}

TEST_F(DraftRunStoreTest, AssetsLinksAndCategoriesInPreparation)
{
    tides(false);
    // Set for Harbor and not for Tides, to show that one app's draft categories don't count for
    // another.
    store(kDraftCategoriesKey, QVariantMap{{"5", texts({"TRAVEL", "NAVIGATION"})}});
    const Derived withoutAssets = compute();
    const Brain::DraftStatus preview = draftOf(withoutAssets, "4", "listing.preview");
    EXPECT_EQ(preview.left, preview.of) << "no counts on record for the version in preparation";
    const Brain::DraftStatus marketing = draftOf(withoutAssets, "4", "listing.marketingURL");
    // The live version lacks the link in fr-FR and de-DE, hence 2. The draft supplies the French
    // one, so 1 is left and de-DE is named.
    EXPECT_EQ(marketing.of, 2);
    EXPECT_EQ(marketing.left, 1);
    EXPECT_EQ(marketing.open, QStringList{"de-DE"});
    EXPECT_EQ(draftOf(withoutAssets, "4", "listing.supportURL").left, 0)
        << "its own support link in preparation against Harbor's live one";
    EXPECT_EQ(draftOf(withoutAssets, "4", "listing.secondaryCategory").left, 1)
        << "no categories in preparation for Tides: the live ones count";
    EXPECT_FALSE(suggestionOf(withoutAssets, "5", "listing.supportURL")->draft) << "Harbor prepares no version";
}

TEST_F(DraftRunStoreTest, CategoriesAndAssetsInPreparationSettleTheirSuggestions)
{
    tides(true);
    // TRAVEL fills the second place that is empty in the live categories, so nothing is left of
    // that suggestion.
    store(kDraftCategoriesKey, QVariantMap{{"4", texts({"WEATHER", "TRAVEL"})}});
    const Derived d = compute();
    EXPECT_EQ(draftOf(d, "4", "listing.secondaryCategory").left, 0);
    // The draft now has counts on record, but still no video for fr-FR and de-DE, so every open
    // language stays open.
    const Brain::DraftStatus preview = draftOf(d, "4", "listing.preview");
    EXPECT_EQ(preview.left, preview.of) << "the same counts in preparation leave it as open as live";
}

// The draft repeats the live keywords and has no titles of its own, so there is nothing to report.
// It is also still being prepared, while the Atlas tests get their moment from a draft that was
// submitted or in review.
TEST_F(DraftRunStoreTest, CleanTextsInPreparationGiveNoStrayEntry)
{
    tides(true);
    const Derived d = compute();
    EXPECT_FALSE(d.strays.contains("4"));
    EXPECT_TRUE(d.versionMoments.isEmpty()) << "a draft is no moment";
}

#ifdef QF_DERIVE_TOOL
// Runs the tool as a process of its own, which can't see the clock set by the fixture; the instant
// is therefore passed along, with the locale. It reads the home from disk, so the caller must save
// first. If it fails or prints no JSON, the result is an empty object and the caller's checks
// fail.
QJsonObject printedValue(const QString& home, const QDateTime& now)
{
    QProcess child;
    child.start(QStringLiteral(QF_DERIVE_TOOL), {"--home", home, "--now", now.toString(Qt::ISODate), "--locale", "en-US"});
    EXPECT_TRUE(child.waitForFinished(120'000)) << "qf-derive did not finish";
    EXPECT_EQ(child.exitCode(), 0) << child.readAllStandardError().toStdString();
    return QJsonDocument::fromJson(child.readAllStandardOutput()).object();
}

TEST_F(DraftRunStoreTest, DeriveToolPrintsStraysDraftStatusesMomentsAndDiffs)
{
    atlas("WAITING_FOR_REVIEW");
    // One English page is all the draft gets. The United Kingdom page of 1.1 has no match in 1.2,
    // so the diff lists it as removed.
    addPage("v12", "en-US", "maps,travel,hiking");
    store(kDraftTitlesKey, QVariantMap{{"3", QVariantMap{{"en-US", texts({"Atlas", "Maps for walkers "})}}}});
    // The other tests leave saving to compute(), which is not called here.
    context->save();

    const QJsonObject out = printedValue(home.path(), now);
    EXPECT_EQ(out["strays"]["3"].toArray(), QJsonArray{"Subtitle in English (United States) ends with a space."});
    // Looks for the draft version on any suggestion, without fixing which finding carries it.
    bool drafted = false;
    for (const QJsonValue& finding : out["findings"].toArray()) {
        for (const QJsonValue& suggestion : finding["suggestions"].toArray())
            drafted = drafted || suggestion["draft"]["version"].toString() == "1.2";
    }
    EXPECT_TRUE(drafted);
    EXPECT_TRUE(out["versionMoments"][0]["text"].toString().startsWith(
        "Atlas 1.2 was submitted for review. It addresses "));
    // The trailing space alone makes the subtitle differ from the live one.
    EXPECT_EQ(out["versionDiffs"]["3"]["summary"].toString(),
              "subtitle in English (United States), keywords in English (United States), "
              "English (United Kingdom) removed");
    // From 1.0 to 1.1 just the en-US keywords changed, so the count is 1.
    EXPECT_EQ(out["releaseDiffs"]["v11"]["summary"].toString(), "keywords in English (United States)");
    EXPECT_EQ(out["releaseDiffs"]["v11"]["changeCount"].toInt(), 1);
    EXPECT_EQ(out["usage"]["size"].toInt(), 2);

    // Ten days after 1.1 went live, with nine after-window days by then: its first week is told.
    const QJsonObject later = printedValue(home.path(), QDateTime(QDate(2025, 2, 15), QTime(20, 0), Qt::UTC));
    bool week = false;
    for (const QJsonValue& moment : later["versionMoments"].toArray())
        week = week || moment["id"].toString() == "v11|week";
    EXPECT_TRUE(week) << QJsonDocument(later["versionMoments"].toArray()).toJson().toStdString();
}
#endif

} // namespace
} // namespace qf
