/*
 * Drives turn-on views and their state through whole checks and verifies which widgets show and
 * what the owner is told. Most tests tell a fake App Store Connect server which apps exist, build
 * a view through the fixture, start a check and let it end before they look up widgets by object
 * name. A check sees what the server was last told, so the apps must be served before the check
 * that should find them. Demo views get a ready list of off apps and no client. Each test's owner
 * counts reports and finishes across all views of that test.
 */
#include "LiveApps.h"

#include "connect/ASCClient.h"
#include "setup/AnalyticsCommand.h"
#include "setup/TurnOnAnalyticsView.h"
#include "setup/TurnOnState.h"
#include "support/ControllerHarness.h"
#include "support/TempHome.h"
#include "ui/widgets/HoverButton.h"
#include "ui/widgets/PlainLabel.h"
#include "setup/StartBlocks.h"

#include <QClipboard>
#include <QElapsedTimer>
#include <QGuiApplication>
#include <QTest>

#include <gtest/gtest.h>

#include <memory>

namespace qf {
namespace {

using test::FakeAppStoreConnect;
using test::LiveApp;
using test::runToEnd;
using test::serveLiveApps;

const QString kIssuer = QStringLiteral("57246542-96fe-1a63-e053-0824d011072a");

// What the owner of a turn-on view was told.
struct Owner
{
    // Holds one list per report, so its size counts the reports and an index picks the ids of a
    // single recheck.
    QList<QStringList> turnedOn;
    int finished = 0;

    // The callback keeps a pointer to this Owner, so the Owner must outlive any view or running
    // check that can still call it.
    TurnOnState::TurnedOn onTurnedOn()
    {
        return [this](const QStringList& ids) { turnedOn.append(ids); };
    }
    std::function<void()> onFinish()
    {
        return [this] { ++finished; };
    }
};

class TurnOnStateTest : public ::testing::Test
{
protected:
    // The sleeper is replaced for the whole process with one that returns at once, so waits the
    // client makes through it cost no time. TearDown passes an empty function so that the
    // replacement does not reach other tests.
    void SetUp() override { ASCClient::setSleeperForTesting([](std::chrono::milliseconds, std::stop_token) {}); }
    void TearDown() override { ASCClient::setSleeperForTesting({}); }

    // Without demoOff the view gets a client for the fake server. With it the view gets no client,
    // and even an empty list counts as a demo, which is why the parameter is an optional and not
    // just a list.
    std::unique_ptr<TurnOnAnalyticsView> view(bool finishIfNone, std::optional<QList<OffApp>> demoOff = std::nullopt)
    {
        std::optional<ASCClient> api;
        if (!demoOff)
            api = ASCClient::fromCredentials(server.credentials());
        return std::make_unique<TurnOnAnalyticsView>(api, demoOff.value_or(QList<OffApp>()), kIssuer,
                                                     QStringLiteral("Skip for now"), finishIfNone,
                                                     owner.onTurnedOn(), owner.onFinish());
    }

    // isVisibleTo asks whether the child would show if the view did, so tests need not put the
    // view on screen. A child that does not exist counts as not shown.
    static bool shows(const TurnOnAnalyticsView& view, const char* name)
    {
        const auto* child = view.findChild<QWidget*>(QString::fromLatin1(name));
        return child && child->isVisibleTo(&view);
    }
    // Messages live in two kinds of widget, so a QLabel is tried first and then a StartProblem.
    // The marker text keeps an absent widget apart from one whose text is empty.
    static QString text(const TurnOnAnalyticsView& view, const char* name)
    {
        if (const auto* label = view.findChild<QLabel*>(QString::fromLatin1(name)))
            return label->text();
        if (const auto* problem = view.findChild<StartProblem*>(QString::fromLatin1(name)))
            return problem->text();
        return QStringLiteral("<missing>");
    }

    // Declared first, so it exists before the server and the owner and is destroyed after them.
    test::TempHome home;
    FakeAppStoreConnect server;
    Owner owner;
};

// The third field of a LiveApp says that its analytics are on. It is left out here, so all three
// count as off.
const QList<LiveApp> kThreeOff = {{QStringLiteral("101"), QStringLiteral("Alpha")},
                                  {QStringLiteral("102"), QStringLiteral("Beta")},
                                  {QStringLiteral("103"), QStringLiteral("Gamma")}};

TEST_F(TurnOnStateTest, FirstCheckWithNothingOffFinishesOrShowsTheAllOnCard)
{
    serveLiveApps(server, {{QStringLiteral("101"), QStringLiteral("Alpha"), true}});

    auto finishing = view(true);
    ASSERT_TRUE(runToEnd(finishing->state().firstCheck()));
    EXPECT_EQ(owner.finished, 1);
    // With every app on, off() has no value at all, not an empty list.
    EXPECT_FALSE(finishing->state().off());
    EXPECT_FALSE(shows(*finishing, "finishedLayout"));

    auto staying = view(false);
    ASSERT_TRUE(runToEnd(staying->state().firstCheck()));
    // Still 1 from the first view, as both views share one owner. This view waits for the click on
    // its button, which makes it 2.
    EXPECT_EQ(owner.finished, 1);
    EXPECT_TRUE(shows(*staying, "finishedLayout"));
    EXPECT_EQ(text(*staying, "finishedTitle"), QStringLiteral("Store analytics are already on for every app."));
    // The detail line is hidden because nothing was turned on here. It does show when a recheck
    // completes the job.
    EXPECT_FALSE(shows(*staying, "finishedDetail"));
    EXPECT_TRUE(shows(*staying, "continueButton"));
    staying->findChild<HoverButton*>(QStringLiteral("continueButton"))->click();
    EXPECT_EQ(owner.finished, 2);
}

TEST_F(TurnOnStateTest, TheHintNamesOneAppOrCountsThem)
{
    // The first case serves two apps but one is already on, so a single app is left and is named.
    // Three off apps are counted instead.
    const struct
    {
        QList<LiveApp> apps;
        QString hint;
    } cases[] = {
        {{{QStringLiteral("101"), QStringLiteral("Trail Notes")}, {QStringLiteral("102"), QStringLiteral("On"), true}},
         QStringLiteral("Off for Trail Notes")},
        {kThreeOff, QStringLiteral("Off for 3 apps")},
    };
    for (const auto& c : cases) {
        serveLiveApps(server, c.apps);
        auto v = view(true);
        ASSERT_TRUE(runToEnd(v->state().firstCheck()));
        EXPECT_TRUE(shows(*v, "offLayout"));
        EXPECT_TRUE(shows(*v, "startRow"));
        EXPECT_FALSE(shows(*v, "settingUpLayout"));
        EXPECT_EQ(text(*v, "offHint"), c.hint);
    }
}

// A recheck reports the ids that were off before and are not off now, then replaces the old list
// with the new one. The three rechecks below each start from the list the one before left behind.
TEST_F(TurnOnStateTest, ARecheckReportsTheAppsTurnedOnAndNamesThoseStillOff)
{
    serveLiveApps(server, kThreeOff);
    auto v = view(true);
    TurnOnState& state = v->state();
    ASSERT_TRUE(runToEnd(state.firstCheck()));
    state.setUp();
    EXPECT_TRUE(shows(*v, "settingUpLayout"));
    EXPECT_FALSE(shows(*v, "startRow"));

    // Gamma went on; Delta, not off before, is off now.
    serveLiveApps(server, {kThreeOff[0], kThreeOff[1], {QStringLiteral("103"), QStringLiteral("Gamma"), true},
                           {QStringLiteral("104"), QStringLiteral("Delta")}});
    ASSERT_TRUE(runToEnd(state.recheck()));
    // Off before were 101, 102 and 103, and now 101, 102 and 104, so only 103 is reported. Delta
    // joins the list, which keeps the hint at 3 apps.
    EXPECT_EQ(owner.turnedOn, QList<QStringList>{{QStringLiteral("103")}});
    EXPECT_EQ(text(*v, "stillOffProblem"),
              QStringLiteral("Still off for Alpha, Beta, and Delta. Did the command finish? The terminal shows what "
                             "Apple said."));
    EXPECT_EQ(text(*v, "offHint"), QStringLiteral("Off for 3 apps"));

    serveLiveApps(server, {kThreeOff[0], kThreeOff[1]});
    ASSERT_TRUE(runToEnd(state.recheck()));
    EXPECT_EQ(owner.turnedOn.size(), 2);
    // Delta is no longer served at all, and an app missing from the answer counts as turned on
    // just like one marked on.
    EXPECT_EQ(owner.turnedOn[1], QStringList{QStringLiteral("104")});
    EXPECT_EQ(text(*v, "stillOffProblem"),
              QStringLiteral("Still off for Alpha and Beta. Did the command finish? The terminal shows what Apple "
                             "said."));
    EXPECT_EQ(text(*v, "offHint"), QStringLiteral("Off for 2 apps"));
    EXPECT_FALSE(state.done());

    // With no apps served, the remaining 101 and 102 both leave the list, which ends the work.
    serveLiveApps(server, {});
    ASSERT_TRUE(runToEnd(state.recheck()));
    EXPECT_EQ(owner.turnedOn[2], (QStringList{QStringLiteral("101"), QStringLiteral("102")}));
    EXPECT_TRUE(state.done());
    EXPECT_TRUE(shows(*v, "finishedLayout"));
    EXPECT_FALSE(shows(*v, "offLayout"));
    EXPECT_TRUE(text(*v, "finishedTitle").startsWith(QStringLiteral("Store analytics are on.")));
    EXPECT_TRUE(shows(*v, "finishedDetail"));
    // The view was built with finishIfNone, but that applies to the first check. After a recheck
    // the finished card stays until the user goes on.
    EXPECT_EQ(owner.finished, 0);
}

TEST_F(TurnOnStateTest, AFailedRecheckKeepsTheListAndTheNextClearsItsProblemFirst)
{
    serveLiveApps(server, kThreeOff);
    auto v = view(true);
    TurnOnState& state = v->state();
    ASSERT_TRUE(runToEnd(state.firstCheck()));
    state.setUp();
    serveLiveApps(server, {kThreeOff[0], kThreeOff[1]});
    ASSERT_TRUE(runToEnd(state.recheck()));

    // Replaces the answer to the apps request, so the next recheck fails where the one before
    // succeeded.
    server.on(QStringLiteral("/v1/apps?limit=200")).reply(403, FakeAppStoreConnect::errorDocument(403, "FORBIDDEN", "No"));
    ASSERT_TRUE(runToEnd(state.recheck()));
    // The two apps are Alpha and Beta from the last good recheck. The failure neither empties the
    // list nor removes the message about them, so both problems show together.
    EXPECT_EQ(state.off()->size(), 2);
    EXPECT_TRUE(shows(*v, "stillOffProblem"));
    EXPECT_TRUE(shows(*v, "recheckProblem"));
    EXPECT_FALSE(text(*v, "recheckProblem").isEmpty());
    EXPECT_FALSE(state.checking());
    // The one report is Gamma's from the first recheck. A failed check reports nothing.
    EXPECT_EQ(owner.turnedOn.size(), 1);

    serveLiveApps(server, {kThreeOff[0], kThreeOff[1]});
    // Started begins the check without running it to its end, so the state in the middle can be
    // examined. The old problem must be gone already at this point, before any answer has come.
    test::Started again(state.recheck());
    EXPECT_TRUE(state.checking());
    EXPECT_FALSE(state.problem());
    EXPECT_FALSE(v->findChild<HoverButton*>(QStringLiteral("checkButton"))->isEnabled());
    EXPECT_EQ(v->findChild<HoverButton*>(QStringLiteral("checkButton"))->text(), QStringLiteral("Checking…"));
    ASSERT_TRUE(again.waitForEnd());
    EXPECT_FALSE(shows(*v, "recheckProblem"));
    EXPECT_TRUE(v->findChild<HoverButton*>(QStringLiteral("checkButton"))->isEnabled());
}

TEST_F(TurnOnStateTest, ARejectedKeyShowsTheErrorLayoutAndTryAgainChecksAgain)
{
    server.on(QStringLiteral("/v1/apps?limit=200")).reply(401, FakeAppStoreConnect::errorDocument(401, "NOT_AUTHORIZED", "No"));
    auto v = view(true);
    TurnOnState& state = v->state();
    // The checking layout is what a new view shows, even before firstCheck() is called.
    EXPECT_TRUE(shows(*v, "checkingLayout"));
    ASSERT_TRUE(runToEnd(state.firstCheck()));
    EXPECT_TRUE(shows(*v, "errorLayout"));
    EXPECT_FALSE(shows(*v, "checkingLayout"));
    EXPECT_EQ(text(*v, "checkProblem"), QStringLiteral("Apple rejected the saved key. Reconnect in Settings."));

    serveLiveApps(server, kThreeOff);
    // The button starts the check itself and the test gets no handle to wait on, so it spins until
    // the list arrives. The checking layout is expected right after the click, before events are
    // processed.
    v->findChild<HoverButton*>(QStringLiteral("tryAgainButton"))->click();
    EXPECT_TRUE(shows(*v, "checkingLayout"));
    ASSERT_TRUE(test::spinUntil([&] { return state.off().has_value(); }));
    EXPECT_TRUE(shows(*v, "offLayout"));
    EXPECT_FALSE(shows(*v, "errorLayout"));
}

TEST_F(TurnOnStateTest, ADemoShowsItsAppsAtOnceAndPretendsTheCommandRan)
{
    const QList<OffApp> demoOff = {{QStringLiteral("1"), QStringLiteral("Leaf")}, {QStringLiteral("2"), QStringLiteral("Wand")}};
    auto v = view(true, demoOff);
    v->show();
    TurnOnState& state = v->state();
    // The list is there from the start, with no firstCheck() needed.
    EXPECT_EQ(state.off(), std::optional<QList<OffApp>>(demoOff));
    EXPECT_FALSE(shows(*v, "checkingLayout"));

    state.setUp();
    QElapsedTimer timer;
    timer.start();
    ASSERT_TRUE(runToEnd(state.recheck()));
    // A demo recheck takes a moment as a real one would, so the time is bounded on both sides: at
    // least 950 ms, under 3 seconds.
    EXPECT_GE(timer.elapsed(), 950);
    EXPECT_LT(timer.elapsed(), 3000);
    // The pretended command turns on every demo app, so both ids come in a single report.
    EXPECT_EQ(owner.turnedOn, QList<QStringList>{(QStringList{QStringLiteral("1"), QStringLiteral("2")})});
    EXPECT_TRUE(shows(*v, "finishedLayout"));
    EXPECT_TRUE(server.requests().isEmpty());

    // A demo with nothing off finishes at once when asked to.
    auto empty = view(true, QList<OffApp>());
    empty->show();
    // The first demo ended on its finished card without finishing, so this 1 comes from the empty
    // demo.
    EXPECT_EQ(owner.finished, 1);
}

TEST_F(TurnOnStateTest, CopyingPutsTheExactCommandOnTheClipboardAndStaysCopied)
{
    serveLiveApps(server, kThreeOff);
    auto v = view(true);
    TurnOnState& state = v->state();
    ASSERT_TRUE(runToEnd(state.firstCheck()));
    state.setUp();
    auto* copy = v->findChild<HoverButton*>(QStringLiteral("copyCommandButton"));
    EXPECT_EQ(copy->text(), QStringLiteral("Copy command"));
    copy->click();
    // The expected text is built from the same issuer and off list the view holds, so the two must
    // match to the character.
    EXPECT_EQ(QGuiApplication::clipboard()->text(), analyticsCommand(kIssuer, *state.off()));
    EXPECT_EQ(copy->text(), QStringLiteral("Copied"));

    serveLiveApps(server, {kThreeOff[0]});
    ASSERT_TRUE(runToEnd(state.recheck()));
    // The recheck shortens the list to Alpha, but the button keeps its copied state. The next
    // click builds the command from the current list, so the clipboard then names Alpha alone.
    EXPECT_TRUE(state.copied());
    EXPECT_EQ(copy->text(), QStringLiteral("Copied"));
    copy->click();
    EXPECT_EQ(QGuiApplication::clipboard()->text(), analyticsCommand(kIssuer, {{QStringLiteral("101"), QStringLiteral("Alpha")}}));
}

TEST_F(TurnOnStateTest, LeavingCancelsTheFirstCheckWhichThenChangesNothing)
{
    serveLiveApps(server, kThreeOff);
    auto v = view(true);
    TurnOnState& state = v->state();
    test::Started check(state.firstCheck());
    // Called while the check is under way. The check still comes to an end, but it sets neither
    // the list nor a problem, so the view stays on its checking layout.
    state.leaving();
    ASSERT_TRUE(check.waitForEnd());
    EXPECT_FALSE(state.off());
    EXPECT_FALSE(state.problem());
    EXPECT_TRUE(shows(*v, "checkingLayout"));
}

TEST_F(TurnOnStateTest, ARecheckOutlivesItsViewAndStillReportsTheAppsTurnedOn)
{
    serveLiveApps(server, kThreeOff);
    auto v = view(true);
    ASSERT_TRUE(runToEnd(v->state().firstCheck()));
    serveLiveApps(server, {kThreeOff[0]});
    test::Started check(v->state().recheck());
    // The view goes while the recheck runs, so v must not be used from here on. Unlike a first
    // check that is left, the recheck completes and its report reaches the owner, which belongs to
    // the fixture: 101 to 103 were off, only 101 still is, so 102 and 103 are reported.
    v.reset();
    ASSERT_TRUE(check.waitForEnd());
    EXPECT_EQ(owner.turnedOn, QList<QStringList>{(QStringList{QStringLiteral("102"), QStringLiteral("103")})});
}

TEST_F(TurnOnStateTest, ReturnPressesTheMainButtonOfTheLayoutShown)
{
    // A demo needs no server, and its recheck lasts long enough to press Return again while it
    // runs.
    auto v = view(true, QList<OffApp>{{QStringLiteral("1"), QStringLiteral("Leaf")}});
    v->show();
    v->activateWindow();
    // Key handling may depend on the window being active, so the test waits for that before it
    // sends the first key.
    ASSERT_TRUE(QTest::qWaitForWindowActive(v.get()));
    TurnOnState& state = v->state();

    QTest::keyClick(v.get(), Qt::Key_Return);
    ASSERT_TRUE(test::spinUntil([&] { return state.settingUp(); }));
    QTest::keyClick(v.get(), Qt::Key_Return);
    ASSERT_TRUE(test::spinUntil([&] { return state.checking(); }));
    // While it checks, Return does nothing more.
    QTest::keyClick(v.get(), Qt::Key_Return);
    ASSERT_TRUE(test::spinUntil([&] { return state.done(); }));
    // Return was pressed twice around the recheck, yet there is one report, so the second press
    // started no other check.
    EXPECT_EQ(owner.turnedOn.size(), 1);
    QTest::keyClick(v.get(), Qt::Key_Return);
    ASSERT_TRUE(test::spinUntil([&] { return owner.finished == 1; }));
}

} // namespace
} // namespace qf
