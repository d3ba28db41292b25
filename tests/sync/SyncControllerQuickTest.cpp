/*
 * Exercises the two short kinds of network work, checking one app's listing and the quick sync
 * over the tracked apps, against a fake App Store Connect. A test sets up routes and apps, starts
 * a controller and reads the outcome from its getters, the stored settings and the server's
 * request log. Both kinds of work occupy the controller's one side task, so comparing its handle
 * before and after shows whether a call was refused, joined or started something new. Tests move
 * the clock by hand and can therefore compare times for equality.
 */
#include "ListingTestSupport.h"

#include "connect/ASCClient.h"
#include "connect/ASCError.h"
#include "store/Entities.h"
#include "support/ControllerHarness.h"
#include "support/FakeAppStoreConnect.h"
#include "sync/SyncController.h"

#include <QCoreApplication>
#include <QVariantMap>
#include <chrono>
#include <gtest/gtest.h>
#include <memory>

namespace qf {
namespace {

using namespace std::chrono_literals;
using test::ControllerFixture;
using test::Started;

const QString kNotFound = QStringLiteral("Apple couldn't find this data for your account.");

// Built from the same error the client reports for a 401, so the tests follow the wording of
// userMessage instead of repeating it.
QString refusedKeyMessage()
{
    return userMessage(ASCError(401, "/v1/apps"));
}

// A connected controller against a fake App Store Connect that answers every request it has no
// route for with an empty list, so that a check or quick sync succeeds unless a route fails it.
class SyncControllerQuickTest : public ControllerFixture
{
protected:
    // The key is saved here, before a test starts its controller, because the controller looks for
    // it at the start. The empty sleeper lets any wait the client takes through it return at once.
    void SetUp() override
    {
        ControllerFixture::SetUp();
        ASCClient::setSleeperForTesting([](std::chrono::milliseconds, std::stop_token) {});
        server.setDefaultReply(test::Reply(200, server.document({})));
        server.credentials().save();
    }

    // The fixture is torn down while the empty sleeper is still in place. The sleeper belongs to
    // the class and not to an instance, so it is taken out afterwards or it would stay for later
    // tests.
    void TearDown() override
    {
        ControllerFixture::TearDown();
        ASCClient::setSleeperForTesting({});
    }

    // Saved before the controller starts, so the quick sync finds the app in the store. The name
    // matters too: it leads the problem line of an app that fails.
    void addApp(const QString& appleID, const QString& name)
    {
        context->insert(std::make_shared<TrackedApp>(appleID, "com.example." + appleID, name));
        context->save();
    }

    // Holds the app's version list back, so that work reading it is still running meanwhile.
    void slowVersions(const QString& appleID)
    {
        test::Reply reply(200, server.document({}));
        // The delay lies in the server's reply, so the client's empty sleeper doesn't shorten it.
        reply.delay = 300ms;
        server.on(test::versionsPath(appleID)).reply(reply);
    }

    // Fails this one path only; other apps still get the default empty list.
    void failVersions(const QString& appleID, int status)
    {
        server.on(test::versionsPath(appleID))
            .reply(status, test::FakeAppStoreConnect::errorDocument(status, "ERROR", "no"));
    }

    // Needed after failVersions: the default reply serves only paths without a route, so the
    // failing one has to be replaced.
    void serveVersions(const QString& appleID)
    {
        server.on(test::versionsPath(appleID)).reply(200, server.document({}));
    }

    // Waits for both signs of the end, the app no longer being checked and the side task done.
    // Before the first check there may be no handle at all, hence the null test.
    bool checkEnds(SyncController& c)
    {
        return test::spinUntil([&] { return !c.checkingApp() && c.sideTask() && c.sideTask()->done(); });
    }

    int versionReads(const QString& appleID) const
    {
        return int(server.requests(test::versionsPath(appleID)).size());
    }

    test::FakeAppStoreConnect server;
};

// Success, failure, success again: what each dictionary holds, what is stored and what a
// relaunch reads back.
TEST_F(SyncControllerQuickTest, ListingChecksKeepTheirBookkeeping)
{
    SyncController& c = startController();
    ASSERT_TRUE(c.connected());
    EXPECT_EQ(c.listingCheckedAt("100"), std::nullopt);

    // The clock stands still during the check, so a success sets the time of the try and the time
    // of the reading to the same value.
    const QDateTime first = clock.now();
    c.checkListing("100");
    EXPECT_EQ(c.checkingApp(), "100");
    ASSERT_TRUE(checkEnds(c));
    EXPECT_EQ(c.checkedAt().value("100"), first);
    EXPECT_EQ(c.checkTried().value("100"), first);
    EXPECT_TRUE(c.checkProblem().isEmpty());

    // Ten minutes later the check fails: only checkTried moves on to `second`, while checkedAt
    // keeps `first`, the last reading that worked. The message goes into two maps, of which
    // checkProblem is also stored.
    clock.advance(600);
    const QDateTime second = clock.now();
    failVersions("100", 404);
    c.checkListing("100");
    ASSERT_TRUE(checkEnds(c));
    EXPECT_EQ(c.checkedAt().value("100"), first);
    EXPECT_EQ(c.checkTried().value("100"), second);
    EXPECT_EQ(c.checkFailed(), (SyncController::StringMap{{"100", kNotFound}}));
    EXPECT_EQ(c.checkProblem(), (SyncController::StringMap{{"100", kNotFound}}));
    EXPECT_EQ(c.listingCheckedAt("100"), first);
    EXPECT_EQ(Settings().dictionary("listingCheckProblem"), (QVariantMap{{"100", kNotFound}}));

    // A later full sync is the freshest reading.
    c.setLastSyncedAt(second.addSecs(60));
    // The later time wins: the full sync at `second` + 60 s beats the app's own check at `first`.
    EXPECT_EQ(c.listingCheckedAt("100"), second.addSecs(60));
    c.setLastSyncedAt(std::nullopt);

    const SyncController& relaunched = startController();
    EXPECT_EQ(relaunched.checkedAt().value("100"), first);
    EXPECT_EQ(relaunched.checkTried().value("100"), second);
    EXPECT_EQ(relaunched.checkProblem().value("100"), kNotFound);
    EXPECT_TRUE(relaunched.checkFailed().isEmpty()) << "kept in memory only";

    clock.advance(600);
    serveVersions("100");
    // The relaunched controller again, reached through the fixture because the reference above is
    // const and can't start a check.
    SyncController& again = *controller;
    again.checkListing("100");
    ASSERT_TRUE(checkEnds(again));
    EXPECT_EQ(again.checkedAt().value("100"), clock.now());
    EXPECT_TRUE(again.checkProblem().isEmpty());
    EXPECT_EQ(Settings().dictionary("listingCheckProblem"), QVariantMap{});
    EXPECT_EQ(Settings().dictionary("listingCheckedAt"), (QVariantMap{{"100", clock.now()}}));
}

// While one check runs, nothing else starts beside it: no second check, no quick sync.
TEST_F(SyncControllerQuickTest, ARunningCheckRefusesOtherChecksAndQuickSyncs)
{
    SyncController& c = startController();
    slowVersions("100");
    c.checkListing("100");
    // The handle of the running check; the refused calls below must leave this very one in place.
    const std::shared_ptr<TaskHandle> check = c.sideTask();

    c.checkListing("200");
    c.requestQuickSync();
    const Started quick(c.quickSync());
    EXPECT_TRUE(quick.done());
    EXPECT_EQ(c.checkingApp(), "100");
    EXPECT_EQ(c.sideTask(), check);
    EXPECT_FALSE(c.quickSyncing());

    ASSERT_TRUE(checkEnds(c));
    // A refused call leaves no trace: no request, no time of a try for app 200 and none for the
    // quick sync.
    EXPECT_EQ(versionReads("200"), 0);
    EXPECT_FALSE(c.checkTried().contains("200"));
    EXPECT_EQ(c.quickTriedAt(), std::nullopt);
}

// Runs three starting states through the same two calls and expects both to do nothing. The order
// relies on the key being saved again after each round, since the second case removes it and the
// third needs it.
TEST_F(SyncControllerQuickTest, NothingStartsInADemoWithoutAKeyOrWhileAFullSyncWaits)
{
    struct Case
    {
        const char* name;
        std::function<SyncController&()> make;
    };
    const Case cases[] = {
        {"demo", [this]() -> SyncController& { return startDemo(DemoStart{}); }},
        {"no key",
         [this]() -> SyncController& {
             Credentials::remove();
             return startController();
         }},
        {"full sync waiting for a side task",
         [this]() -> SyncController& {
             SyncController& c = startController();
             // An unfinished handle set by hand plays the running side task, so the full sync
             // started next stays waiting behind it. The sync goes on after its Task object is
             // dropped here, as the single pipeline run further down shows.
             c.setSideTask(std::make_shared<TaskHandle>());
             QCoro::Task<> pending = c.sync();
             return c;
         }},
    };
    for (const Case& entry : cases) {
        SCOPED_TRACE(entry.name);
        SyncController& c = entry.make();
        const std::shared_ptr<TaskHandle> side = c.sideTask();

        c.checkListing("100");
        c.requestQuickSync();
        EXPECT_EQ(c.checkingApp(), std::nullopt);
        EXPECT_FALSE(c.quickSyncing());
        EXPECT_EQ(c.sideTask(), side);
        EXPECT_EQ(c.quickTriedAt(), std::nullopt);

        if (side) {
            // Let the waiting sync go, so the controller can be stopped.
            side->finish();
            ASSERT_TRUE(test::spinUntil([&] { return pipeline.runs() == 1 && test::idle(c); }));
        }
        server.credentials().save();
    }
    // Holds for the third case as well, since its full sync runs through the scripted pipeline and
    // not through this server.
    EXPECT_TRUE(server.requests().isEmpty());
}

// Apps that fail alone are listed; the run still counts as a quick sync.
TEST_F(SyncControllerQuickTest, AQuickSyncListsAppsThatFailedAndMovesLastQuick)
{
    addApp("100", "Quill");
    addApp("200", "Sparrow");
    failVersions("200", 404);
    SyncController& c = startController();
    // Two leftovers from before, to tell apart what a quick sync clears: the failed check goes,
    // the failure of the full sync stays.
    c.setCheckFailed({{"100", "earlier failure"}});
    c.setFailure("earlier sync failure");
    int published = 0;
    // Connected after the setters, so it counts only the run itself, which publishes its derived
    // data once.
    QObject::connect(&c, &SyncController::dChanged, [&] { ++published; });

    ASSERT_TRUE(test::runToEnd(c.quickSync()));

    EXPECT_EQ(c.quickProblems(), QStringList{"Sparrow: " + kNotFound});
    EXPECT_EQ(c.lastQuick(), clock.now());
    EXPECT_EQ(c.quickTriedAt(), clock.now());
    EXPECT_EQ(Settings().date("lastQuickSyncAt"), clock.now());
    EXPECT_TRUE(c.checkFailed().isEmpty());
    EXPECT_EQ(c.failure(), "earlier sync failure");
    EXPECT_FALSE(c.quickSyncing());
    EXPECT_EQ(published, 1);
}

// A refused key ends the run differently from an app that fails alone: the message carries no app
// name, it becomes the controller's failure, and lastQuick stays at distantPast with nothing
// stored.
TEST_F(SyncControllerQuickTest, AQuickSyncWhoseKeyIsRefusedSetsTheFailure)
{
    addApp("100", "Quill");
    failVersions("100", 401);
    SyncController& c = startController();
    // Moves the clock past the start, so that quickTriedAt is seen to hold the time of this run.
    clock.advance(60);

    ASSERT_TRUE(test::runToEnd(c.quickSync()));

    EXPECT_EQ(c.quickProblems(), QStringList{refusedKeyMessage()});
    EXPECT_EQ(c.failure(), refusedKeyMessage());
    EXPECT_EQ(c.lastQuick(), distantPast());
    EXPECT_EQ(c.quickTriedAt(), clock.now());
    EXPECT_FALSE(Settings().contains("lastQuickSyncAt"));
    EXPECT_FALSE(c.quickSyncing());
}

// A quick sync asked for while one runs joins it: no second run, and the joined call returns
// only when the one run has ended, with quickSyncing falling once.
TEST_F(SyncControllerQuickTest, AQuickSyncAskedForWhileOneRunsJoinsIt)
{
    addApp("100", "Quill");
    slowVersions("100");
    SyncController& c = startController();
    QList<bool> flags;
    // Records the value at each signal, so a flag that fell and rose again in between would show
    // up in the list.
    QObject::connect(&c, &SyncController::quickSyncingChanged, [&] { flags.append(c.quickSyncing()); });

    const Started first(c.quickSync());
    ASSERT_TRUE(c.quickSyncing());
    const std::shared_ptr<TaskHandle> run = c.sideTask();
    const Started joined(c.quickSync());
    c.requestQuickSync();
    EXPECT_FALSE(joined.done());
    EXPECT_EQ(c.sideTask(), run);

    // When the joined call returns, the shared run is already done and the flag already down.
    ASSERT_TRUE(joined.waitForEnd());
    EXPECT_TRUE(run->done());
    EXPECT_FALSE(c.quickSyncing());
    ASSERT_TRUE(first.waitForEnd());
    // A second run would have started as the first ended, or from what it posted.
    QCoreApplication::processEvents();
    EXPECT_FALSE(c.quickSyncing());
    // One tracked app and one read of its versions mean one run.
    EXPECT_EQ(versionReads("100"), 1);
    EXPECT_EQ(flags, (QList<bool>{true, false}));
}

// The request starts a run without waiting for it.
TEST_F(SyncControllerQuickTest, ARequestedQuickSyncRunsOnItsOwn)
{
    addApp("100", "Quill");
    slowVersions("100");
    SyncController& c = startController();

    c.requestQuickSync();
    // The flag and the time of the try are set before the request returns; the slow reply keeps
    // the run going while they are read.
    EXPECT_TRUE(c.quickSyncing());
    EXPECT_EQ(c.quickTriedAt(), clock.now());
    ASSERT_TRUE(test::spinUntil([&] { return !c.quickSyncing(); }));
    EXPECT_EQ(c.lastQuick(), clock.now());
    EXPECT_EQ(versionReads("100"), 1);
}

} // namespace
} // namespace qf
