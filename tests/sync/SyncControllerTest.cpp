/*
 * Calls the controller's reporting methods without running a pipeline and checks both the
 * resulting state and how often each signal fires. Phases, steps and status are first set directly
 * on the controller, then through a SyncReporter, once from a worker thread and once from the
 * controller's own. The fixture counts signals from SetUp() on, and tests that care about phase
 * times fix the clock first.
 */
#include "sync/SyncController.h"

#include "platform/Clock.h"
#include "platform/SecretStore.h"
#include "platform/Settings.h"
#include "store/DayKey.h"
#include "support/ControllerHarness.h"
#include "support/TempHome.h"
#include "sync/SyncReporter.h"

#include <QCoreApplication>
#include <QThread>
#include <atomic>
#include <gtest/gtest.h>
#include <thread>

namespace qf {
namespace {

struct SignalCounts
{
    int status = 0;
    int progress = 0;
    int phaseStarted = 0;
    int steps = 0;
};

class SyncControllerTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        QObject::connect(&controller, &SyncController::statusChanged, [this] { ++counts.status; });
        QObject::connect(&controller, &SyncController::syncProgressChanged, [this] { ++counts.progress; });
        QObject::connect(&controller, &SyncController::phaseStartedChanged,
                         [this] { ++counts.phaseStarted; });
        QObject::connect(&controller, &SyncController::stepsChanged, [this] { ++counts.steps; });
    }
    // The controller must be idle before the real clock comes back, or work still going could see
    // the time jump.
    void TearDown() override
    {
        EXPECT_TRUE(test::spinUntil([this] { return test::idle(controller); }));
        setClockForTesting({});
    }

    void setNow(const QDateTime& now)
    {
        // The time is captured by value, so the clock stands still until the next setNow().
        setClockForTesting([now] { return now; });
    }

    // Declared before the controller, so it is set up first and removed last, and the controller
    // never outlives its temporary home.
    test::TempHome home;
    SyncController controller;
    SignalCounts counts;
};

const QDateTime t0 = QDateTime::fromSecsSinceEpoch(1'700'000'000, Qt::UTC);
// Derived from t0, which works because constants in one source file are initialized from top to
// bottom.
const QDateTime t1 = t0.addSecs(40);
const QDateTime t2 = t0.addSecs(90);

TEST_F(SyncControllerTest, StartsWithNothingSynced)
{
    EXPECT_EQ(controller.status(), "Not connected"); // no key is stored
    EXPECT_EQ(controller.syncProgress(), std::nullopt);
    EXPECT_TRUE(controller.phaseStarted().isEmpty());
    EXPECT_TRUE(controller.steps().isEmpty());
}

TEST_F(SyncControllerTest, PhaseSetsProgressAndStatusAndStartsEveryPhaseUpToItsIndex)
{
    controller.setPhaseStarted({t0});
    // Setting the first start time has itself sent a signal; the reset leaves only those of the
    // three phase() calls.
    counts = {};

    setNow(t1);
    // Phase 0 already has a start time, so t1 is not recorded: a later report never moves the
    // start of a phase.
    controller.phase(0, "Apps · Quill", 0.5);
    EXPECT_EQ(controller.phaseStarted(), QList<QDateTime>({t0}));

    // Phase 2 is reached straight from phase 0: phase 1 reported nothing and lasts no time.
    setNow(t2);
    controller.phase(2, "Analytics · Quill", 0);
    EXPECT_EQ(controller.phaseStarted(), QList<QDateTime>({t0, t2, t2}));
    EXPECT_EQ(controller.syncProgress(), (SyncProgress{2, "Analytics · Quill", 0}));
    EXPECT_EQ(controller.status(), "Analytics · Quill");

    // Going back to an earlier phase changes progress and status, but the list keeps its three
    // entries.
    controller.phase(1, "Sales · Mar 5", 0.25);
    EXPECT_EQ(controller.phaseStarted().size(), 3);
    EXPECT_EQ(controller.syncProgress(), (SyncProgress{1, "Sales · Mar 5", 0.25}));

    EXPECT_EQ(counts.progress, 3);
    EXPECT_EQ(counts.status, 3);
    // Only the jump to phase 2 added entries, and it announced both of them with one signal.
    EXPECT_EQ(counts.phaseStarted, 1);
}

TEST_F(SyncControllerTest, StatusNotifiesOnlyOnChangeWhileProgressNotifiesEveryTime)
{
    controller.phase(1, "Sales · Mar 5", 0);
    controller.phase(1, "Sales · Mar 5", 0);
    controller.setStatus("Sales · Mar 5");
    // Three calls carry the same text and only the first changes it. Progress is announced for
    // both phase() calls, though the values are equal.
    EXPECT_EQ(counts.status, 1);
    EXPECT_EQ(counts.progress, 2);

    controller.setPhaseStarted(controller.phaseStarted());
    // That call opened phases 0 and 1 together. Setting an equal list again sends nothing.
    EXPECT_EQ(counts.phaseStarted, 1); // only the first phase() call added entries
}

TEST_F(SyncControllerTest, RecordAppendsInOrder)
{
    controller.record({"Apps and metadata", "2 published of 3", true});
    // A step that went wrong is appended like the others and marked by its flag.
    controller.record({"Ratings", "Some countries didn't answer; kept the last ratings", false});
    ASSERT_EQ(controller.steps().size(), 2);
    EXPECT_EQ(controller.steps()[0].id(), "Apps and metadata");
    EXPECT_FALSE(controller.steps()[1].ok);
    EXPECT_EQ(counts.steps, 2);
}

// Worker-thread calls run on the controller's thread, one at a time, in the order sent.
TEST_F(SyncControllerTest, ReporterBringsWorkerCallsToTheMainThreadInOrder)
{
    QList<QString> seen;
    bool allOnMainThread = true;
    // A lambda connected without a context object runs on the thread that sends the signal, so
    // currentThread() tells where the controller was really called. The plain list and flag need
    // no lock for the same reason, as long as those calls stay on this thread.
    QObject::connect(&controller, &SyncController::syncProgressChanged, [&] {
        allOnMainThread = allOnMainThread && QThread::currentThread() == controller.thread();
        seen.append(controller.syncProgress()->text);
    });
    QObject::connect(&controller, &SyncController::stepsChanged, [&] {
        allOnMainThread = allOnMainThread && QThread::currentThread() == controller.thread();
        seen.append("step " + controller.steps().last().name);
    });

    const SyncReporter reporter(&controller);
    std::atomic<bool> done = false;
    std::thread worker([&] {
        const ProgressCallback progress = reporter.progressCallback();
        for (int i = 0; i < 50; ++i)
            progress(1, QString("Sales · %1").arg(i), i / 50.0);
        reporter.record({"Sales", "Through Mar 5", true});
        reporter.phase(3, "Subscriptions · Mar 1", 0);
        done = true;
    });
    // This thread has to process events while the worker runs, because the worker's calls are
    // carried out here. Joining first would leave them unhandled.
    while (!done)
        QCoreApplication::processEvents(QEventLoop::AllEvents, 10);
    worker.join();

    QList<QString> expected;
    for (int i = 0; i < 50; ++i)
        expected.append(QString("Sales · %1").arg(i));
    expected.append("step Sales");
    expected.append("Subscriptions · Mar 1");
    EXPECT_EQ(seen, expected);
    EXPECT_TRUE(allOnMainThread);
    // The first report opened phases 0 and 1, the last one phases 2 and 3.
    EXPECT_EQ(controller.phaseStarted().size(), 4);
}

// No events are processed between the calls and the checks, so a call that was merely queued would
// fail here.
TEST_F(SyncControllerTest, ReporterCallsDirectlyOnTheControllersThread)
{
    const SyncReporter reporter(&controller);
    reporter.phase(0, "Apps · ratings in every App Store country", 0);
    reporter.record({"Ratings", "Every App Store country", true});
    EXPECT_EQ(controller.status(), "Apps · ratings in every App Store country");
    EXPECT_EQ(controller.steps().size(), 1);
}

} // namespace
} // namespace qf
