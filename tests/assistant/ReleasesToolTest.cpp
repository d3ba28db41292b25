/*
 * Checks the JSON that the "releases" tool returns: which releases it lists and in what order, how
 * a row is worded and rounded, and what it says about store page changes and versions in
 * preparation. Each test first puts events, differences and saved notes in place through the
 * fixture, then calls the tool and compares the answer. Events and notes are tied together by the
 * event's id, which the rows themselves don't show. Many checks compare whole objects, so a new or
 * missing member fails them as well as a wrong value.
 */
#include "DerivedToolHarness.h"

namespace qf {
namespace {

using namespace test;

// Builds the smallest event a test needs and leaves the other fields at their defaults. The
// version is made from the id, so event("a", "100", ...) gives "v-a" and "App 100", and releaseIDs
// can get the id back from a row.
ReleaseEvent event(const QString& id, const QString& appleID, const QString& liveDay)
{
    ReleaseEvent e;
    e.id = id;
    e.appleID = appleID;
    e.appName = "App " + appleID;
    e.version = "v-" + id;
    e.liveDay = liveDay;
    e.change = "No listing change";
    return e;
}

using Diff = Brain::VersionDiff;

class ReleasesToolTest : public DerivedToolFixture
{
protected:
    // Reduces an answer to event ids in the order of its rows. It cuts the two characters "v-"
    // that event() put before the id, so "v-old11" gives "old11"; events with another version text
    // don't work here.
    QStringList releaseIDs(const QJsonObject& arguments = {})
    {
        QStringList ids;
        for (const QJsonValue& row : call("releases", arguments).value("releases").toArray())
            ids << row.toObject().value("version").toString().mid(2);
        return ids;
    }
};

TEST_F(ReleasesToolTest, TheLimitAndTheOrder)
{
    d.events = {event("a", "100", "2024-03-01"), event("b", "200", "2024-05-01"), event("c", "100", "2024-05-01")};
    // Twelve more events from 2023-01-10 to 2023-01-21, fifteen in all. They are appended oldest
    // first, so the tool has to sort them: old11 is the newest of them.
    for (int i = 0; i < 12; ++i)
        d.events.append(event(QString("old%1").arg(i), "300", QString("2023-01-%1").arg(10 + i)));
    // Limits below 1 become 1. A whole number counts even when written as 3.0. A missing limit,
    // 3.5 and the text "3" all give the default of 10, and 100 gives all fifteen, so it is no
    // error to ask for too many.
    const struct
    {
        QJsonValue limit;
        qsizetype count;
    } cases[] = {{0, 1}, {-5, 1}, {1, 1}, {3, 3}, {3.0, 3}, {QJsonValue::Undefined, 10}, {3.5, 10}, {"3", 10}, {100, 15}};
    for (const auto& c : cases) {
        QJsonObject arguments;
        // Undefined stands for a call that has no limit member at all.
        if (!c.limit.isUndefined())
            arguments.insert("limit", c.limit);
        EXPECT_EQ(releaseIDs(arguments).size(), c.count) << c.limit.toVariant().toString().toStdString();
    }
    // Newest first; one day's events in the derived value's order, whatever the app.
    EXPECT_EQ(releaseIDs({{"limit", 4}}), (QStringList{"b", "c", "a", "old11"}));
    addApp("100", "Quill");
    // Only c and a belong to app 100, so a limit of 3 gives two rows.
    EXPECT_EQ(releaseIDs({{"limit", 3}, {"app", "100"}}), (QStringList{"c", "a"}));
}

TEST_F(ReleasesToolTest, AReleaseRow)
{
    ReleaseEvent e = event("v9", "100", "2024-05-01");
    // The two verdicts differ so that a mix-up of downloads and money would show.
    e.verdict = Verdict::improved;
    e.money = Verdict::tooEarly;
    e.windowDays = 14;
    e.afterDays = 9;
    // These values need rounding to two decimals: 10.126 becomes 10.13, 3.3333 becomes 3.33 and
    // 100.555 becomes 100.56. The conversion is rounded the same way as a fraction, so 0.0345
    // becomes 0.03.
    e.beforePerDay = 10.126;
    e.afterPerDay = 12;
    e.conversion = BeforeAfter<double>{0.0345, 0.05};
    e.search = BeforeAfter<double>{100.555, 120};
    e.proceeds = BeforeAfter<double>{3.3333, 4};
    e.note = "1.3 went live on 2024-05-04.";
    e.unconverted = {"ARS"};
    ReleaseEvent bare = event("v8", "100", "2024-04-01");
    d.events = {e, bare};
    // The note is stored under the event's id, v9, not under the version text v-v9.
    context->insert(std::make_shared<ReleaseNote>("v9", "Changed the icon."));
    context->save();

    const QJsonArray releases = call("releases").value("releases").toArray();
    EXPECT_EQ(releases[0].toObject(), (QJsonObject{
                                          {"app_id", "100"},
                                          {"name", "App 100"},
                                          {"version", "v-v9"},
                                          {"live_day", "2024-05-01"},
                                          {"change", "No listing change"},
                                          {"verdict", "Increase observed"},
                                          {"window_days", 14},
                                          {"days_live_in_window", 9},
                                          {"downloads_per_day", QJsonObject{{"before", 10.13}, {"after", 12}}},
                                          {"money_verdict", "Too early"},
                                          {"proceeds_per_day", QJsonObject{{"before", 3.33}, {"after", 4}}},
                                          {"search_impressions_per_day", QJsonObject{{"before", 100.56}, {"after", 120}}},
                                          {"conversion", QJsonObject{{"before", 0.03}, {"after", 0.05}}},
                                          {"other_versions_in_window", "1.3 went live on 2024-05-04."},
                                          {"unconverted_currencies", QJsonArray{"ARS"}},
                                          {"your_note", "Changed the icon."},
                                      }));
    // The bare event shows which members are left out when there is nothing to tell: proceeds,
    // search, conversion, other versions, currencies and the note. They are absent, not null. The
    // downloads and both verdicts stay. keys() returns sorted names, hence the order here.
    EXPECT_EQ(releases[1].toObject().keys(),
              (QStringList{"app_id", "change", "days_live_in_window", "downloads_per_day", "live_day", "money_verdict",
                           "name", "verdict", "version", "window_days"}));
}

TEST_F(ReleasesToolTest, NoBeforeWhereTheSalesDataStarts)
{
    // Already on sale on the first stored day: the days before it are unknown, not days without downloads.
    ReleaseEvent start = event("s1", "100", "2024-01-01");
    // The default for beforePerDay is left alone on purpose: the launch row reports it as 0, and
    // this flag must turn the same value into null.
    start.dataStart = true;
    start.verdict = Verdict::notEnoughData;
    start.windowDays = 28;
    start.afterDays = 28;
    start.afterPerDay = 7.66;
    start.proceeds = BeforeAfter<double>{0, 2.5};
    start.search = BeforeAfter<double>{40, 44};
    // A copy that differs only in id and flag, so a difference between the two rows can come from
    // nothing else.
    ReleaseEvent launch = start;
    launch.id = "s2";
    launch.dataStart = false;
    d.events = {start, launch};

    // Both events have the same day, so the rows keep the order of the list: 0 is the data start,
    // 1 the launch.
    const struct
    {
        int index;
        QJsonValue before;
    } cases[] = {{0, QJsonValue::Null}, {1, 0}};
    const QJsonArray releases = call("releases").value("releases").toArray();
    ASSERT_EQ(releases.size(), 2);
    for (const auto& c : cases) {
        const QJsonObject row = releases[c.index].toObject();
        EXPECT_EQ(row.value("downloads_per_day"), (QJsonObject{{"before", c.before}, {"after", 7.66}})) << c.index;
        EXPECT_EQ(row.value("proceeds_per_day"), (QJsonObject{{"before", c.before}, {"after", 2.5}})) << c.index;
        // Store analytics keep their own days and still have a before.
        EXPECT_EQ(row.value("search_impressions_per_day"), (QJsonObject{{"before", 40}, {"after", 44}})) << c.index;
        EXPECT_EQ(row.value("verdict"), "Not enough data");
    }
}

TEST_F(ReleasesToolTest, StorePageChanges)
{
    Diff changed;
    changed.added = {"German"};
    changed.unchanged = {"Name"};
    changed.languages = 2;
    // One field for each kind of change. Words and lines come out as removed and added lists, a
    // value as before and after. An empty language list is shown as "Whole app", and the last
    // flag, when true, adds "emptied"; when false the member is left out.
    changed.fields = {
        Diff::Field{"Keywords", {Diff::Row{{"English (U.S.)"}, Diff::Change::words({"old"}, {"new", "fresh"}), false}}},
        Diff::Field{"Primary category", {Diff::Row{{}, Diff::Change::value("Games", "Education"), false}}},
        Diff::Field{"Promotional text", {Diff::Row{{"English (U.S.)", "French"}, Diff::Change::lines({"Gone"}, {}), true}}},
    };
    d.events = {event("r1", "100", "2024-05-01"), event("r2", "100", "2024-04-01")};
    // Release differences are looked up by event id.
    d.releaseDiffs["r1"] = changed;
    // Filled by position: no added languages and no changes, then the unchanged fields and the
    // number of languages compared.
    d.releaseDiffs["r2"] = Diff{{}, {}, {}, {"Name", "Subtitle"}, 3};

    const QJsonArray releases = call("releases").value("releases").toArray();
    EXPECT_EQ(releases[0].toObject().value("store_page_changes").toObject(),
              (QJsonObject{
                  {"summary", changed.summary()},
                  {"languages_compared", 2},
                  {"languages_added", QJsonArray{"German"}},
                  {"unchanged", QJsonArray{"Name"}},
                  {"changes", QJsonArray{
                                  QJsonObject{{"field", "Keywords"}, {"languages", QJsonArray{"English (U.S.)"}},
                                              {"removed", QJsonArray{"old"}}, {"added", QJsonArray{"new", "fresh"}}},
                                  QJsonObject{{"field", "Primary category"}, {"languages", QJsonArray{"Whole app"}},
                                              {"before", "Games"}, {"after", "Education"}},
                                  QJsonObject{{"field", "Promotional text"}, {"languages", QJsonArray{"English (U.S.)", "French"}},
                                              {"removed", QJsonArray{"Gone"}}, {"added", QJsonArray()}, {"emptied", true}},
                              }},
                  {"not_compared", "What's New, prices and what's inside screenshots; fields not known for both "
                                   "versions are in neither changes nor unchanged."},
              }));
    // The summary above is compared with the same function's result, which would also match if
    // both were empty.
    EXPECT_FALSE(changed.summary().isEmpty());
    // A comparison that found nothing is still reported. Its changes are an empty array, so a
    // reader can tell it from a release with no comparison, but empty language lists are left out.
    const QJsonObject unchanged = releases[1].toObject().value("store_page_changes").toObject();
    EXPECT_EQ(unchanged.value("summary"), "no change");
    EXPECT_EQ(unchanged.value("changes"), QJsonArray());
    EXPECT_EQ(unchanged.value("languages_compared"), 3);
    EXPECT_TRUE(unchanged.contains("not_compared"));
    EXPECT_FALSE(unchanged.contains("languages_added"));
    EXPECT_FALSE(unchanged.contains("languages_removed"));
}

TEST_F(ReleasesToolTest, VersionsInPreparationByAppStoreID)
{
    addApp("200", "Ink");
    // Set before 200 but expected after it, so the rows follow the App Store ID and not the order
    // of insertion. With no stored name, the ID stands in for the name.
    d.nextVersion["300"] = NextVersion{"3.1", "WAITING_FOR_REVIEW", "n3"}; // no stored name
    d.nextVersion["200"] = NextVersion{"2.1", "PREPARE_FOR_SUBMISSION", "n2"};
    // Keyed by app ID, unlike the release differences, which go by event id.
    d.versionDiffs["200"] = Diff{{"French"}, {}, {}, {}, 1};
    // The key is the third value of the NextVersion, n2 for app 200.
    context->insert(std::make_shared<ReleaseNote>("n2", "New onboarding."));
    context->insert(std::make_shared<ReleaseNote>("n3", "")); // empty: no note
    context->save();

    const QJsonArray next = call("releases").value("next_version").toArray();
    ASSERT_EQ(next.size(), 2);
    EXPECT_EQ(next[0].toObject().value("app_id"), "200");
    EXPECT_EQ(next[0].toObject().value("name"), "Ink");
    EXPECT_EQ(next[0].toObject().value("your_note"), "New onboarding.");
    EXPECT_EQ(next[0].toObject().value("store_page_changes").toObject().value("languages_added"), QJsonArray{"French"});
    // Comparing the whole object shows that the empty note and the missing difference add no
    // members.
    EXPECT_EQ(next[1].toObject(), (QJsonObject{{"app_id", "300"}, {"name", "300"}, {"version", "3.1"},
                                               {"state", "WAITING_FOR_REVIEW"}}));
    // The app filter covers versions in preparation too, and it accepts a name as well as an ID.
    EXPECT_EQ(call("releases", {{"app", "Ink"}}).value("next_version").toArray().size(), 1);
}

} // namespace
} // namespace qf
