/*
 * Checks the suggestions tool's JSON, which has a list of apps with their suggestions and a list
 * of results of earlier suggestions. A test fills findings, progress and results, and the
 * fixture's helper publishes them before it calls the tool with an optional app and an optional
 * key. The first test follows single rows and the fields that appear or stay out. The second
 * follows how the app and the key narrow both lists, and in which order the entries come.
 */
#include "DerivedToolHarness.h"

#include "insight/FixResults.h"

namespace qf {
namespace {

using namespace test;

// The title, evidence and next step contain the key, so a mix-up between rows would show in the
// compared text. The score has four decimals to make the rounding visible: 12.3456 is expected as
// 12.35.
Suggestion suggestion(const QString& key, Suggestion::Kind kind = Suggestion::Kind::listing)
{
    Suggestion s;
    s.kind = kind;
    s.key = key;
    s.title = "Title of " + key;
    s.detail = "Evidence of " + key;
    s.next = "Next of " + key;
    s.score = 12.3456;
    return s;
}

// Version, line and landing day are left unset here; a test that needs them sets them on the
// returned value.
Brain::FixResult fixResult(const QString& title, Brain::Resolution how)
{
    Brain::FixResult result;
    result.title = title;
    result.day = "2024-05-01";
    result.how = how;
    return result;
}

class SuggestionsToolTest : public DerivedToolFixture
{
protected:
    // Publishing on each call lets a test change its data between two calls. Without a key the
    // tool answers with whole findings, and without an app it covers all of them.
    QJsonObject suggestions(const std::optional<QString>& app = std::nullopt, const std::optional<QString>& key = std::nullopt)
    {
        publish();
        return MCP::suggestionsTool(app, key, *controller);
    }
};

TEST_F(SuggestionsToolTest, RowsCarryTheirOptionalPartsOnlyWhenPresent)
{
    addApp("100", "Quill");
    // This one has no optional part set, so its row shows the smallest set of fields plus its
    // progress.
    Suggestion plain = suggestion("reviews.unanswered", Suggestion::Kind::reviews);
    Suggestion full = suggestion("listing.searchWords", Suggestion::Kind::listingChange);
    full.bestPractice = true;
    full.steps = QStringList{"One", "Two"};
    full.alternative = "Or this";
    full.options = Brain::Options{"38%", "of downloads", {{"a", "Shorter", "fits small", std::nullopt}, {"b", "Longer", "fits big", "like so"}}};
    full.subject = {"DE", "FR"};
    Suggestion emptySteps = suggestion("money.price", Suggestion::Kind::money);
    // An empty list of steps is not the same as no steps: it still replaces the next step in the
    // answer.
    emptySteps.steps = QStringList{};
    emptySteps.options = Brain::Options{"12", std::nullopt, {}};
    // A caption without a number: the options are written, but no figure is.
    Suggestion noNumber = suggestion("listing.secondaryCategory", Suggestion::Kind::monetize);
    noNumber.options = Brain::Options{std::nullopt, "caption alone", {}};
    d.findings = {Finding{"100", {full, plain, emptySteps, noNumber}}};
    // Progress is looked up by the App Store ID and the suggestion key joined with a bar.
    d.progress["100|listing.searchWords"] = {Suggestion::Progress::open, {}};
    d.progress["100|reviews.unanswered"] = {Suggestion::Progress::improving, {}};
    // App 100 has a suggestion with this same key, so its row would gain a progress field if the
    // app ID were ignored.
    d.progress["200|money.price"] = {Suggestion::Progress::new_, {}}; // another app's

    const QJsonObject result = suggestions();
    EXPECT_EQ(result.value("currency"), "USD");
    const QJsonObject app = result.value("apps").toArray().first().toObject();
    EXPECT_EQ(app.value("app_id"), "100");
    EXPECT_EQ(app.value("name"), "Quill");
    const QJsonArray rows = app.value("suggestions").toArray();
    // The rows keep the order in which the finding lists them.
    ASSERT_EQ(rows.size(), 4);
    // The comparison covers the whole object, so next_step must be absent when there are steps.
    // The figure joins number and caption, "38%" and "of downloads", and an option has "how" only
    // when it was set.
    EXPECT_EQ(rows[0].toObject(), (QJsonObject{
                                      {"key", "listing.searchWords"},
                                      {"kind", "listingChange"},
                                      {"title", "Title of listing.searchWords"},
                                      {"evidence", "Evidence of listing.searchWords"},
                                      {"score", 12.35},
                                      {"best_practice", true},
                                      {"steps", QJsonArray{"One", "Two"}},
                                      {"alternative", "Or this"},
                                      {"options", QJsonArray{QJsonObject{{"title", "Shorter"}, {"fits", "fits small"}},
                                                             QJsonObject{{"title", "Longer"}, {"fits", "fits big"}, {"how", "like so"}}}},
                                      {"figure", "38% of downloads"},
                                      {"countries", QJsonArray{"DE", "FR"}},
                                      {"progress", "Still open"},
                                  }));
    // best_practice is written even when false, while steps, alternative, options, figure and
    // countries are left out altogether.
    EXPECT_EQ(rows[1].toObject(), (QJsonObject{
                                      {"key", "reviews.unanswered"},
                                      {"kind", "reviews"},
                                      {"title", "Title of reviews.unanswered"},
                                      {"evidence", "Evidence of reviews.unanswered"},
                                      {"score", 12.35},
                                      {"best_practice", false},
                                      {"next_step", "Next of reviews.unanswered"},
                                      {"progress", "Improving"},
                                  }));
    const QJsonObject empty = rows[2].toObject();
    EXPECT_EQ(empty.value("steps"), QJsonArray());
    EXPECT_FALSE(empty.contains("next_step"));
    // With no caption the figure is the number alone, without a trailing space.
    EXPECT_EQ(empty.value("figure"), "12");
    EXPECT_EQ(empty.value("options"), QJsonArray());
    // No progress is stored for this app and key, so the field is left out instead of being
    // written as null.
    EXPECT_FALSE(empty.contains("progress"));
    EXPECT_EQ(rows[3].toObject().value("kind"), "monetize");
    EXPECT_TRUE(rows[3].toObject().contains("options"));
    EXPECT_FALSE(rows[3].toObject().contains("figure"));
}

TEST_F(SuggestionsToolTest, AppsKeysAndResults)
{
    addApp("100", "Quill");
    addApp("200", "Ink");
    // App 200 is put first on purpose, so that the order of the findings differs from the order of
    // the IDs.
    d.findings = {Finding{"200", {suggestion("a.one")}}, Finding{"100", {suggestion("b.two"), suggestion("b.three")}}};
    d.results["300"] = {fixResult("Gone app's", Brain::Resolution::onItsOwn)}; // no longer stored
    Brain::FixResult measured = fixResult("Keywords", Brain::Resolution::afterRelease);
    measured.version = "1.4";
    measured.line = "Downloads rose 12%.";
    measured.lands = "2024-05-08";
    d.results["100"] = {measured, fixResult("Reply", Brain::Resolution::addressed)};
    d.results["200"] = {fixResult("Ink's", Brain::Resolution::onItsOwn)};

    // Without an app: the findings' order, and every app's results by App Store ID.
    QJsonObject result = suggestions();
    // The two lists are ordered differently: apps follow the findings, 200 before 100, while
    // results run through the IDs 100, 200 and 300.
    EXPECT_EQ(fieldTexts(result.value("apps"), "app_id"), (QStringList{"200", "100"}));
    const QJsonArray results = result.value("results").toArray();
    EXPECT_EQ(fieldTexts(results, "title"), (QStringList{"Keywords", "Reply", "Ink's", "Gone app's"}));
    // This result has every optional part, which gives the complete shape: line is written as
    // "result" and lands as "comparable_on".
    EXPECT_EQ(results[0].toObject(), (QJsonObject{{"app_id", "100"},
                                                  {"name", "Quill"},
                                                  {"title", "Keywords"},
                                                  {"day", "2024-05-01"},
                                                  {"version", "1.4"},
                                                  {"how", "afterRelease"},
                                                  {"result", "Downloads rose 12%."},
                                                  {"comparable_on", "2024-05-08"}}));
    EXPECT_EQ(results[1].toObject().value("how"), "addressed");
    // Unlike the optional parts of a suggestion, these are expected as an explicit null. Reading
    // an absent field would give Undefined, which does not equal Null, so the check tells the two
    // apart.
    EXPECT_EQ(results[1].toObject().value("version"), QJsonValue::Null);
    EXPECT_EQ(results[1].toObject().value("result"), QJsonValue::Null);
    EXPECT_EQ(results[1].toObject().value("comparable_on"), QJsonValue::Null);
    // An app that is not stored has no name to show, so its ID takes that place and the result is
    // still listed.
    EXPECT_EQ(results[3].toObject().value("name"), "300");
    EXPECT_EQ(results[3].toObject().value("how"), "onItsOwn");

    // One app: its finding and its results only.
    result = suggestions("100");
    EXPECT_EQ(fieldTexts(result.value("apps"), "app_id"), QStringList{"100"});
    EXPECT_EQ(fieldTexts(result.value("results"), "title"), (QStringList{"Keywords", "Reply"}));

    // A key: one app, one suggestion, no results.
    result = suggestions("100", "b.three");
    const QJsonArray apps = result.value("apps").toArray();
    ASSERT_EQ(apps.size(), 1);
    EXPECT_EQ(fieldTexts(apps[0].toObject().value("suggestions"), "key"), QStringList{"b.three"});
    EXPECT_EQ(result.value("results"), QJsonArray());

    // An app without findings.
    addApp("400", "Empty");
    // A stored app without a finding gives an empty list, not an entry with no suggestions.
    EXPECT_EQ(suggestions("400").value("apps"), QJsonArray());
}

} // namespace
} // namespace qf
