/*
 * Checks how computed values become published ones: dismissals filter and reorder the detected
 * findings, recomputes run in sequence with each building on the last result, and news, attention
 * and analytics states reach observers. Plain value tests come first, then tests that drive a
 * controller whose computation is often replaced by a lambda. That lambda runs while the test goes
 * on, so state shared with it is locked or atomic. Several tests repeat their steps for a demo,
 * which changes its published value in the same way but leaves the stored settings alone.
 */
#include "insight/Formatters.h"
#include "insight/Navigation.h"
#include "store/DayKey.h"
#include "store/Entities.h"
#include "support/ControllerHarness.h"
#include "sync/SyncController.h"

#include <QVariantList>
#include <chrono>
#include <gtest/gtest.h>
#include <mutex>
#include <thread>

namespace qf {
namespace {

using test::ControllerFixture;
using test::Started;

// Sets just the key and the score, which are what the dismissals match on and the findings are
// ordered by.
Suggestion suggestion(const QString& key, double score)
{
    Suggestion s;
    s.key = key;
    s.score = score;
    return s;
}

// Flattens findings to "app|key" strings in their given order, so one list comparison covers the
// order of the apps, the order of suggestions within each and what was dropped.
QStringList shown(const QList<Finding>& findings)
{
    QStringList keys;
    for (const Finding& finding : findings) {
        for (const Suggestion& s : finding.suggestions)
            keys.append(suggestionKey(finding.appleID, s.key));
    }
    return keys;
}

// App 1 sums 0.7, app 2 0.4, app 12 0.1 (its identifier begins with app 1's digits).
QList<Finding> detectedFindings()
{
    return {
        {"1", {suggestion("listing.ipad", 0.5), suggestion("listing.preview", 0.2)}},
        {"2", {suggestion("money.refunds", 0.4)}},
        {"12", {suggestion("listing.supportURL", 0.1)}},
    };
}

// Only the id varies, because the tests tell news items apart by it.
NewsItem news(const QString& id)
{
    return NewsItem{id, NewsItem::Kind::review, "A new review", "1", AppTab::summary};
}

TEST(DerivedTest, ApplyingDismissalsDropsEmptyFindingsAndOrdersBySummedScore)
{
    struct Case
    {
        const char* name;
        QSet<QString> dismissed;
        QStringList expected;
    };
    // With nothing dismissed the sums are 0.7, 0.4 and 0.1. Hiding "1|listing.ipad" takes 0.5 from
    // app 1, and the remaining 0.2 puts it below app 2 but still above app 12. An app with no
    // suggestion left disappears from the findings.
    const Case cases[] = {
        {"none", {}, {"1|listing.ipad", "1|listing.preview", "2|money.refunds", "12|listing.supportURL"}},
        {"app 1 falls below app 2",
         {"1|listing.ipad"},
         {"2|money.refunds", "1|listing.preview", "12|listing.supportURL"}},
        {"a whole app",
         {"2|money.refunds"},
         {"1|listing.ipad", "1|listing.preview", "12|listing.supportURL"}},
        {"equal sums keep their order",
         {"1|listing.ipad", "2|money.refunds", "1|listing.preview"},
         {"12|listing.supportURL"}},
    };
    for (const Case& entry : cases) {
        SCOPED_TRACE(entry.name);
        Derived value;
        value.detected = detectedFindings();
        value.dismissed = entry.dismissed;
        value.applyDismissals();
        EXPECT_EQ(shown(value.findings), entry.expected);
        // The dismissals filter into findings and leave detected whole, so a suggestion can be
        // shown again without computing anew.
        EXPECT_EQ(value.detected.size(), 3);
    }

    // The apps b and a tie at 0.25 and keep the order they were detected in, after c with 0.3.
    // Ordering ties by app would put a before b.
    Derived ties;
    ties.detected = {
        {"b", {suggestion("x", 0.25)}}, {"a", {suggestion("y", 0.25)}}, {"c", {suggestion("z", 0.3)}}};
    ties.applyDismissals();
    EXPECT_EQ(shown(ties.findings), (QStringList{"c|z", "b|x", "a|y"}));
}

TEST(NavigationTest, RawValuesAndEquality)
{
    QStringList raw;
    // Each tab must survive the round trip through its raw value, and the list below pins both the
    // spelling and the order.
    for (AppTab tab : allAppTabs()) {
        raw.append(rawValue(tab));
        EXPECT_EQ(appTabFromRawValue(rawValue(tab)), tab);
    }
    EXPECT_EQ(raw, (QStringList{"Lifetime", "Summary", "Acquisition", "Monetization", "Usage", "Suggestions",
                                "Next version"}));
    // Matching is exact: a different case, a doubled space, an empty string or a trailing space
    // gives no tab.
    for (const char* other : {"next version", "Next  version", "", "Lifetime "})
        EXPECT_EQ(appTabFromRawValue(QString(other)), std::nullopt) << other;

    EXPECT_EQ(SidebarItem::app("100"), SidebarItem::app("100"));
    EXPECT_NE(SidebarItem::app("100"), SidebarItem::app("1000"));
    // The kind of item counts as well as its identifier, so an app with an empty identifier is
    // still not the overview.
    EXPECT_NE(SidebarItem::app(""), SidebarItem::overview());
    EXPECT_EQ(SidebarItem(), SidebarItem::overview());
    EXPECT_EQ((Destination{SidebarItem::app("100"), AppTab::usage}),
              (Destination{SidebarItem::app("100"), AppTab::usage}));
    // Two destinations differ as soon as either part does: here just the tab, below just the
    // sidebar item.
    EXPECT_NE((Destination{SidebarItem::app("100"), AppTab::usage}),
              (Destination{SidebarItem::app("100"), std::nullopt}));
    EXPECT_NE((Destination{SidebarItem::overview(), std::nullopt}),
              (Destination{SidebarItem::app("100"), std::nullopt}));
    EXPECT_EQ(qHash(AppTab::usage), qHash(AppTab::usage));
}

TEST(NewsItemTest, KindsAndTheirNotificationSwitches)
{
    QStringList raw;
    for (NewsItem::Kind kind : allNewsKinds()) {
        raw.append(rawValue(kind));
        EXPECT_EQ(newsKindFromRawValue(rawValue(kind)), kind);
    }
    EXPECT_EQ(raw, (QStringList{"review", "version", "crash", "money", "result", "day"}));
    EXPECT_EQ(newsKindFromRawValue(u"Review"), std::nullopt);
    EXPECT_EQ(notificationSwitch(NewsItem::Kind::crash), "notify.crash");
}

// The empty subclass gives these tests a suite name of their own while the set-up stays that of
// the shared fixture.
class SyncControllerNewsTest : public ControllerFixture
{
};

// Each computation appends a marker to the news of the value it was given, so the published
// news shows which computations saw which earlier result.
TEST_F(SyncControllerNewsTest, RecomputesRunOneAfterAnotherAndPublishInOrder)
{
    std::mutex mutex;
    QStringList log;
    int runs = 0;
    computation = [&](Derived value, ModelContext&, Settings&) {
        int run = 0;
        {
            // The lock is released before the pause. Held throughout, it would make overlapping
            // computations wait for each other and hide the overlap this test looks for.
            const std::lock_guard lock(mutex);
            run = ++runs;
            log.append(QString("start %1").arg(run));
        }
        // The pause gives a second computation time to start if nothing held it back; the log
        // would then show "start 3" before "end 2".
        std::this_thread::sleep_for(std::chrono::milliseconds(30));
        value.news.append(news(QString("run %1").arg(run)));
        const std::lock_guard lock(mutex);
        log.append(QString("end %1").arg(run));
        return value;
    };
    SyncController& c = startController();
    int loadedSignals = 0;
    QObject::connect(&c, &SyncController::loadedChanged, [&] { ++loadedSignals; });
    QStringList published;
    QObject::connect(&c, &SyncController::dChanged, [&] { published.append(c.d().news.last().id); });

    // Run 1 took place while the controller started, so these two calls are runs 2 and 3. The
    // second is requested without waiting for the first.
    const Started first(c.recompute());
    const std::shared_ptr<TaskHandle> firstTask = c.recomputing();
    const Started second(c.recompute());
    const std::shared_ptr<TaskHandle> secondTask = c.recomputing();
    EXPECT_NE(firstTask, secondTask);
    ASSERT_TRUE(second.waitForEnd());
    // Waiting for the second is enough, since it cannot begin until the first has ended.
    EXPECT_TRUE(first.done());

    EXPECT_EQ(log, (QStringList{"start 1", "end 1", "start 2", "end 2", "start 3", "end 3"}));
    // The observer was connected after run 1 had been published, so it hears of the two later runs
    // only.
    EXPECT_EQ(published, (QStringList{"run 2", "run 3"}));
    QStringList ids;
    for (const NewsItem& item : c.d().news)
        ids.append(item.id);
    // Run 3 was given the result of run 2. Had both started from the value of run 1, the list
    // would lack "run 2".
    EXPECT_EQ(ids, (QStringList{"run 1", "run 2", "run 3"}));
    // The handle of the latest recompute stays in place after that recompute has ended.
    EXPECT_EQ(c.recomputing(), secondTask);
    EXPECT_EQ(loadedSignals, 0); // already true after the first
}

TEST_F(SyncControllerNewsTest, LoadedTurnsTrueWithTheFirstPublication)
{
    // The controller is made directly rather than through startController(), which returns one
    // that is already loaded. That way the test sees the false state and connects before the first
    // publication.
    auto made = std::make_unique<SyncController>(container, false);
    EXPECT_FALSE(made->loaded());
    int loadedSignals = 0;
    QObject::connect(made.get(), &SyncController::loadedChanged, [&] { ++loadedSignals; });
    ASSERT_TRUE(test::spinUntil([&] { return made->loaded(); }));
    ASSERT_TRUE(test::runToEnd(made->recompute()));
    // Two values have been published by now, but only the first changed the loaded state.
    EXPECT_EQ(loadedSignals, 1);
    // The controller is destroyed at the end of this test, so it must have no work left by then.
    ASSERT_TRUE(test::spinUntil([&] { return test::idle(*made); }));
}

// The stored dismissal applies to the first value; one made while a computation runs applies
// to what that computation publishes.
TEST_F(SyncControllerNewsTest, DismissalsApplyBeforePublishingEvenWhenMadeMeanwhile)
{
    settings->setValue("dismissedSuggestions", QVariantList{"1|listing.ipad"});
    settings->sync();
    test::Gate gate;
    // Atomic because the test polls it while the computation counts up.
    std::atomic<int> runs = 0;
    computation = [&](Derived value, ModelContext&, Settings&) {
        // Only the second run waits. The first one belongs to startController(), which would not
        // return if it waited for a gate that is opened later.
        if (++runs == 2)
            gate.wait();
        value.detected = detectedFindings();
        return value;
    };
    SyncController& c = startController();
    EXPECT_EQ(shown(c.d().findings),
              (QStringList{"2|money.refunds", "1|listing.preview", "12|listing.supportURL"}));

    const Started running(c.recompute());
    // Once the count is 2 the computation has already been handed its value, with the old
    // dismissals in it, so the change below really comes in the middle of a run.
    ASSERT_TRUE(test::spinUntil([&] { return runs == 2; }));
    // The new set replaces the old one instead of adding to it. "1|listing.ipad" therefore
    // returns, app 1 is back at 0.7 and app 2 is gone.
    c.setDismissed({"2|money.refunds"});
    gate.open();
    ASSERT_TRUE(running.waitForEnd());

    EXPECT_EQ(c.d().dismissed, QSet<QString>{"2|money.refunds"});
    EXPECT_EQ(shown(c.d().findings),
              (QStringList{"1|listing.ipad", "1|listing.preview", "12|listing.supportURL"}));
    EXPECT_EQ(c.d().detected.size(), 3);
}

TEST_F(SyncControllerNewsTest, HidingAndShowingSuggestionsAgain)
{
    computation = [](Derived value, ModelContext&, Settings&) {
        value.detected = detectedFindings();
        return value;
    };
    for (const bool demo : {false, true}) {
        SCOPED_TRACE(demo ? "demo" : "own data");
        // The pass with own data stores its dismissals. Without this removal the demo pass would
        // find them and its check that nothing is stored would fail.
        settings->remove("dismissedSuggestions");
        settings->sync();
        SyncController& c = demo ? startDemo(DemoStart{}) : startController();
        // What observers see when told: the new dismissals with the findings they hide, once.
        QList<QStringList> notified;
        const QMetaObject::Connection observer =
            QObject::connect(&c, &SyncController::dChanged, [&] { notified.append(shown(c.d().findings)); });

        c.setDismissed({"1|listing.ipad", "1|listing.preview", "12|listing.supportURL", "3|money.billing"});
        // A single entry shows that the dismissals and the filtered findings change together, with
        // one signal for both.
        EXPECT_EQ(notified, QList<QStringList>{QStringList{"2|money.refunds"}});
        // The observer writes to a list that lives for this pass only, while the controller is
        // owned elsewhere, so it is cut off here.
        QObject::disconnect(observer);
        EXPECT_EQ(shown(c.d().findings), QStringList{"2|money.refunds"});
        EXPECT_EQ(c.dismissedSuggestions("1"), 2);
        EXPECT_EQ(c.dismissedSuggestions("12"), 1);
        EXPECT_EQ(c.dismissedSuggestions("3"), 0); // no finding, though a key of it is hidden

        // "Show again" for app 1: its own keys only, not those of app 12.
        QSet<QString> rest = c.d().dismissed;
        // The separator belongs to the prefix: "1" alone would also match "12|listing.supportURL".
        rest.removeIf([](const QString& k) { return k.startsWith("1|"); });
        c.setDismissed(rest);
        EXPECT_EQ(shown(c.d().findings),
                  (QStringList{"1|listing.ipad", "1|listing.preview", "2|money.refunds"}));
        EXPECT_EQ(c.dismissedSuggestions("12"), 1);

        Settings reread;
        if (demo) {
            EXPECT_FALSE(reread.contains("dismissedSuggestions"));
        } else {
            QStringList stored;
            for (const QVariant& k : reread.list("dismissedSuggestions").value_or(QVariantList()))
                stored.append(k.toString());
            // The dismissals are a set without a fixed order, so the stored list is sorted before
            // it is compared.
            std::sort(stored.begin(), stored.end());
            EXPECT_EQ(stored, (QStringList{"12|listing.supportURL", "3|money.billing"}));
        }
    }
}

TEST_F(SyncControllerNewsTest, MarkingAttentionSeenRemembersEveryNewsItem)
{
    for (const bool demo : {false, true}) {
        SCOPED_TRACE(demo ? "demo" : "own data");
        settings->setValue("attentionSeen", QVariantList{"old"});
        settings->sync();
        SyncController& c = demo ? startDemo(DemoStart{}) : startController();
        Derived value = c.d();
        // Item a is news but not in the attention list, which lets the check below tell whether
        // all news is remembered or just what was shown for attention.
        value.news = {news("a"), news("b")};
        value.attention = {news("b")};
        c.setD(value);

        c.markAttentionSeen();
        EXPECT_TRUE(c.d().attention.isEmpty());
        QStringList seen;
        for (const QVariant& id : Settings().list("attentionSeen").value_or(QVariantList()))
            seen.append(id.toString());
        std::sort(seen.begin(), seen.end());
        // Earlier ids are kept and both news items are added. A demo clears its attention list too
        // but leaves the stored ids untouched.
        EXPECT_EQ(seen, demo ? QStringList{"old"} : (QStringList{"a", "b", "old"}));
    }
}

TEST_F(SyncControllerNewsTest, AppNamesAndReleaseNotesTakeTheFirstRowAndSkipEmptyNotes)
{
    context->insert(std::make_shared<TrackedApp>("100", "com.example.quill", "Quill"));
    context->insert(std::make_shared<TrackedApp>("200", "com.example.ink", "Ink"));
    context->insert(std::make_shared<ReleaseNote>("v1", "Launch week"));
    context->insert(std::make_shared<ReleaseNote>("v2", ""));
    context->save();
    SyncController& c = startController();
    EXPECT_EQ(c.appNames(), (SyncController::StringMap{{"100", "Quill"}, {"200", "Ink"}}));
    // The empty note of v2 gives no entry at all, rather than an entry with an empty text.
    EXPECT_EQ(c.releaseNotes(), (SyncController::StringMap{{"v1", "Launch week"}}));
}

TEST_F(SyncControllerNewsTest, AnalyticsNotes)
{
    SyncController& c = startController();
    // App 3 is requested without a known day and app 4 with one, so the note must work with and
    // without the date. App 9, asked about below, has no state and gets no note, just like app 2,
    // which is on.
    c.setAnalyticsState({{"1", "off"}, {"2", "on"}, {"3", "requested"}, {"4", "requested"}});
    c.setAnalyticsRequestedOn({{"4", "2025-03-04"}});
    const QString prepares = ". Apple prepares the first reports in 1–2 days.";

    EXPECT_EQ(c.analyticsNote("1"),
              "Store analytics are off for this app, so impressions, page views and sources are missing.");
    EXPECT_EQ(c.analyticsNote("2"), std::nullopt);
    EXPECT_EQ(c.analyticsNote("9"), std::nullopt);
    EXPECT_EQ(c.analyticsNote("3"), "Store analytics requested" + prepares);
    EXPECT_EQ(c.analyticsNote("4"), "Store analytics requested on " + shortDate("2025-03-04") + prepares);
}

TEST_F(SyncControllerNewsTest, AnalyticsStateLoadsFromSettingsAndRequestsUpdateItInMemory)
{
    settings->setValue("analyticsState", QVariantMap{{"100", "off"}, {"200", "on"}});
    settings->setValue("analyticsOffSince", QVariantMap{{"100", "2025-02-01"}});
    settings->sync();
    SyncController& c = startController();
    int state = 0, requestedOn = 0, offSince = 0;
    QObject::connect(&c, &SyncController::analyticsStateChanged, [&] { ++state; });
    QObject::connect(&c, &SyncController::analyticsRequestedOnChanged, [&] { ++requestedOn; });
    QObject::connect(&c, &SyncController::analyticsOffSinceChanged, [&] { ++offSince; });

    // An empty request changes nothing and tells nobody: the counters below are at 1 after both
    // calls.
    c.markRequested({});
    c.markRequested({"100"});
    // A request touches its own app only: 100 goes from off to requested, gets today as its day
    // and loses its "off since" date, while 200 stays on.
    EXPECT_EQ(c.analyticsState(), (SyncController::StringMap{{"100", "requested"}, {"200", "on"}}));
    EXPECT_EQ(c.analyticsRequestedOn(), (SyncController::StringMap{{"100", todayKey(clock.now())}}));
    EXPECT_TRUE(c.analyticsOffSince().isEmpty());
    EXPECT_EQ(std::tuple(state, requestedOn, offSince), std::tuple(1, 1, 1));
    EXPECT_FALSE(Settings().contains("analyticsRequestedOn")); // the callers store requests

    // Loading what is stored replaces the memory; an unchanged dictionary tells nobody.
    c.loadAnalyticsState();
    EXPECT_EQ(c.analyticsState(), (SyncController::StringMap{{"100", "off"}, {"200", "on"}}));
    // Each map changed once more: the state is off again, the request day is gone because none was
    // stored, and the "off since" date is back.
    EXPECT_EQ(std::tuple(state, requestedOn, offSince), std::tuple(2, 2, 2));
    c.loadAnalyticsState();
    EXPECT_EQ(std::tuple(state, requestedOn, offSince), std::tuple(2, 2, 2));

    // One value that is not a string makes the whole map unusable, so the valid entry of app 100
    // is dropped with it.
    settings->setValue("analyticsState", QVariantMap{{"100", "off"}, {"200", 1}});
    settings->sync();
    c.loadAnalyticsState();
    EXPECT_TRUE(c.analyticsState().isEmpty());
}

TEST_F(SyncControllerNewsTest, ADemoKeepsItsAnalyticsStateOnceItHasOne)
{
    SyncController& c = startDemo(DemoStart{});
    c.markRequested({"900000003"});
    // With own data this call would replace the memory by what is stored, as in the test above.
    // Here the request just marked has to survive it.
    c.loadAnalyticsState();
    EXPECT_EQ(c.analyticsState().value("900000003"), "requested");
    EXPECT_TRUE(c.analyticsOffSince().isEmpty());
}

TEST_F(SyncControllerNewsTest, RecomputesCarryTheAnalyticsStateAndTheBaseCurrency)
{
    settings->setValue("baseCurrency", "EUR");
    settings->sync();
    SyncController& c = startController();
    // Both maps are set after the controller has started and name different apps, so the value
    // published next shows that each is carried over separately.
    c.setAnalyticsState({{"100", "on"}});
    c.setAnalyticsOffSince({{"200", "2025-03-01"}});
    ASSERT_TRUE(test::runToEnd(c.recompute()));
    EXPECT_EQ(c.d().base, "EUR");
    EXPECT_EQ(c.d().analyticsState, (QMap<QString, QString>{{"100", "on"}}));
    EXPECT_EQ(c.d().analyticsOffSince, (QMap<QString, QString>{{"200", "2025-03-01"}}));
}

} // namespace
} // namespace qf
