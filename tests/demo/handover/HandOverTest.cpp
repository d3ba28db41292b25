// The hand-over to a new copy, on the session bus of dbus-run-session: with a stand-in child, and
// end to end with the real program in a temporary home.

#include "app/ReadyListener.h"
#include "demo/DemoEntryBlock.h"
#include "demo/OpeningSheet.h"
#include "demo/Relaunch.h"
#include "platform/InstanceLock.h"
#include "platform/InstanceSignals.h"
#include "platform/Settings.h"
#include "support/ChildReaper.h"
#include "support/ControllerHarness.h"
#include "support/TempHome.h"
#include "ui/widgets/PlainLabel.h"

#include <QDBusConnection>
#include <QDBusMessage>
#include <QDialog>
#include <QElapsedTimer>
#include <QProcess>
#include <QPushButton>

#include <gtest/gtest.h>

#include <csignal>

namespace qf {
namespace {

using namespace std::chrono_literals;
using namespace test;

// Signal 0 delivers nothing and only asks whether the process exists. A child that has ended but
// has not been waited for still exists in this sense, so a false answer also depends on the child
// having been reaped.
bool running(pid_t pid)
{
    return ::kill(pid, 0) == 0;
}

class HandOverTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        if (!QDBusConnection::sessionBus().isConnected())
            GTEST_SKIP() << "no session bus: run under dbus-run-session";
        useProgram(QByteArrayLiteral(QF_READY_CHILD), 2s);
    }

    void TearDown() override
    {
        // A hand-over still waiting would swallow the next test's relaunch and hand it this
        // test's ready: its child ends here, and so does the hand-over.
        for (const pid_t child : ChildReaper::children())
            ::kill(child, SIGTERM);
        EXPECT_TRUE(spinUntil([] { return !relaunchInProgress(); }, 60000)) << "a hand-over outlived its test";
        // The hooks go only after the wait, and while the fixture still stands: the quit hook
        // points into it, so a hand-over ending later would call into a destroyed object.
        setRelaunchHooksForTesting({});
        qunsetenv("QF_READY_CHILD");
    }

    // Replaces all three hooks together: the program to start, how long to wait for its ready, and
    // what to do instead of quitting. A later call in a test therefore overrides the one from
    // SetUp.
    void useProgram(const QByteArray& program, std::chrono::milliseconds timeout)
    {
        setRelaunchHooksForTesting({program, timeout, [this] { quit(); }});
    }

    // Takes the place of the real quit and notes the state at that very moment. Whether the dialog
    // had closed before the quit or only after it could not be told later.
    void quit()
    {
        ++quits;
        quitAtMs = sinceStart.elapsed();
        if (watchedDialog)
            dialogOpenAtQuit = watchedDialog->isVisible();
    }

    void relaunch()
    {
        relaunchApp([this](const QString& text) { failures.append(text); });
    }

    // The one child started since the test began.
    pid_t onlyChild() const
    {
        const QList<pid_t> children = ChildReaper::children();
        EXPECT_EQ(children.size(), 1);
        // Callers must check for a positive id before using it: to kill(), -1 means every process
        // it may signal, not a missing one.
        return children.isEmpty() ? -1 : children.front();
    }

    // Sends a ready that matches the real one in path, interface, name and argument, but from this
    // process's own bus connection. A failed send ends only this helper, not the calling test.
    static void sendReadyAs(const QString& pid)
    {
        QDBusMessage message = QDBusMessage::createSignal(QLatin1String(InstanceSignals::path),
                                                          QLatin1String(InstanceSignals::interface),
                                                          QLatin1String(InstanceSignals::ready));
        message.setArguments({pid});
        ASSERT_TRUE(QDBusConnection::sessionBus().send(message));
    }

    TempHome home;
    ChildReaper reaper;
    // Runs from the fixture's construction, so that times taken in the test and in quit() share
    // one zero point.
    QElapsedTimer sinceStart = [] {
        QElapsedTimer timer;
        timer.start();
        return timer;
    }();
    int quits = 0;
    qint64 quitAtMs = -1;
    QStringList failures;
    // Not owned; a test sets it before relaunch() so that quit() can look at the dialog.
    QDialog* watchedDialog = nullptr;
    // Starts as true so that a quit which never looked at the dialog can't pass for one that found
    // it closed.
    bool dialogOpenAtQuit = true;
};

TEST_F(HandOverTest, TheChildsReadyEndsTheOpenSheetsThenQuitsOnce)
{
    qputenv("QF_READY_CHILD", "ready");
    QWidget window;
    window.show();
    QDialog dialog(&window);
    // A window-modal dialog stands for a sheet the user left open; the hand-over has to close it
    // before it quits.
    dialog.setWindowModality(Qt::WindowModal);
    dialog.show();
    watchedDialog = &dialog;

    relaunch();
    EXPECT_TRUE(relaunchInProgress());
    ASSERT_TRUE(spinUntil([&] { return quits > 0; }, 10000));
    EXPECT_FALSE(dialogOpenAtQuit);
    EXPECT_TRUE(failures.isEmpty());
    EXPECT_FALSE(relaunchInProgress());
    // Its timeout and listener gone with it, nothing more can come.
    ASSERT_TRUE(spinUntil([] { return !handOverExistsForTesting(); }, 10000));
    QCoreApplication::processEvents();
    EXPECT_EQ(quits, 1);
}

TEST_F(HandOverTest, AReadyFromAnyoneButTheChildIsIgnoredAndTheTimeoutQuitsWhileTheChildRuns)
{
    qputenv("QF_READY_CHILD", "silent");
    // Taken before the relaunch, so the measured span can only be longer than the wait itself,
    // never shorter.
    const qint64 relaunchedAtMs = sinceStart.elapsed();
    relaunch();
    const pid_t child = onlyChild();
    ASSERT_GT(child, 0);
    // Carrying the child's id is not enough: the bus says who sent it. Taken, it would quit
    // before the timeout.
    sendReadyAs(QString::number(child));
    ASSERT_TRUE(spinUntil([&] { return quits > 0; }, 10000));
    // The hand-over's timer is a coarse one, which may end up to 5% early.
    EXPECT_GE(quitAtMs - relaunchedAtMs, 1800) << "quit before the timeout";
    // Running out of time is not a failure: the child is alive and may just be slow, so it is left
    // running and this copy quits without a message.
    EXPECT_TRUE(running(child));
    EXPECT_TRUE(failures.isEmpty());
    EXPECT_FALSE(relaunchInProgress());
}

TEST_F(HandOverTest, AChildThatEndsBeforeItsReadyIsAFailedOpenAndLeavesNoListener)
{
    // This child does start, and ends with status 3 before any ready. That gives a message of its
    // own, unlike a program that can't be started, where the system's error text is passed on.
    qputenv("QF_READY_CHILD", "exit");
    relaunch();
    ASSERT_TRUE(spinUntil([&] { return !failures.isEmpty(); }, 5000));
    EXPECT_EQ(failures, QStringList{QStringLiteral("Quillfen quit before its window opened.")});
    EXPECT_FALSE(relaunchInProgress());

    // Another copy's ready, long after: nobody listens any more, and the timeout is gone too.
    ASSERT_TRUE(spinUntil([] { return !handOverExistsForTesting(); }, 10000));
    // The test listens for itself to prove that the ready really crossed the bus; without that,
    // zero quits could just mean nothing was sent. It has to listen before the process starts, as
    // a signal is not kept for later listeners.
    ReadyListener listener;
    ASSERT_TRUE(listener.listen());
    QProcess other;
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    environment.insert(QStringLiteral("QF_READY_CHILD"), QStringLiteral("ready"));
    other.setProcessEnvironment(environment);
    // Started outside relaunchApp(), so no hand-over knows this process.
    other.start(QStringLiteral(QF_READY_CHILD), {});
    ASSERT_TRUE(other.waitForStarted());
    ASSERT_TRUE(listener.waitFor(QString::number(other.processId())));
    QCoreApplication::processEvents();
    other.kill();
    other.waitForFinished();
    EXPECT_EQ(quits, 0);
    EXPECT_EQ(failures.size(), 1);
}

TEST_F(HandOverTest, AProgramThatCantStartReportsWhy)
{
    // The folder doesn't exist in the temporary home, so the start itself fails and the text is
    // the system's for a missing file.
    useProgram(home.file(QStringLiteral("missing/quillfen")).toLocal8Bit(), 2s);
    relaunch();
    ASSERT_TRUE(spinUntil([&] { return !failures.isEmpty(); }, 5000));
    EXPECT_EQ(failures, QStringList{QStringLiteral("No such file or directory")});
    EXPECT_TRUE(ChildReaper::children().isEmpty());
    ASSERT_TRUE(spinUntil([] { return !handOverExistsForTesting(); }, 10000));
    QCoreApplication::processEvents();
    EXPECT_EQ(quits, 0);
}

TEST_F(HandOverTest, OneHandOverAtATime)
{
    qputenv("QF_READY_CHILD", "silent");
    relaunch();
    // The second call falls into the first one's wait. It is dropped without a message: no second
    // child, no failure, and one quit when the two seconds are up.
    relaunch();
    EXPECT_EQ(ChildReaper::children().size(), 1);
    ASSERT_TRUE(spinUntil([&] { return quits > 0; }, 5000));
    EXPECT_EQ(quits, 1);
    EXPECT_TRUE(failures.isEmpty());
}

TEST_F(HandOverTest, TheChildKeepsNoLockOfOurs)
{
    qputenv("QF_READY_CHILD", "silent");
    const QString path = home.file(QStringLiteral("running.lock"));
    std::optional<InstanceLock> lock = InstanceLock::tryAcquire(path);
    ASSERT_TRUE(lock);
    relaunch();
    const pid_t child = onlyChild();
    ASSERT_GT(child, 0);
    // Gives the child time to get past its start and into its own program before the lock is let
    // go.
    spinFor(200);
    lock.reset();
    // The child has to be alive here, or the next line would prove nothing: a lock kept through an
    // inherited descriptor would be freed by the child's end as well.
    EXPECT_TRUE(running(child));
    EXPECT_TRUE(InstanceLock::tryAcquire(path).has_value());
}

// With the real program as the new copy.
class RealHandOverTest : public HandOverTest
{
protected:
    void SetUp() override
    {
        HandOverTest::SetUp();
        // A skip in the base SetUp only returns from that function, so it has to be asked for here
        // before going on.
        if (IsSkipped())
            return;
        // The real program has to build its window before it reports, hence a minute instead of
        // two seconds.
        useProgram(QByteArrayLiteral(QF_QUILLFEN), 60s);
        Settings settings;
        settings.setValue(QStringLiteral("baseCurrency"), QStringLiteral("EUR"));
        settings.setValue(QStringLiteral("appearance"), QStringLiteral("Dark"));
        settings.setValue(QStringLiteral("sidebarOrder"), QStringLiteral("Proceeds"));
        settings.sync();
        // Read back through a fresh object after the sync, so that the later comparison is between
        // two readings of the stored file.
        before = Settings().snapshot();
    }

    void TearDown() override
    {
        // The real program works in the temporary home. It is ended and waited for here, while the
        // home still exists, before the base class looks after the hand-over.
        for (const pid_t child : ChildReaper::children()) {
            ::kill(child, SIGTERM);
            spinUntil([child] { return !running(child); }, 10000);
        }
        HandOverTest::TearDown();
    }

    QVariantMap before;
};

TEST_F(RealHandOverTest, EnteringStartsADemoThatLeavesTheUsersSettingsAsTheyWere)
{
    QWidget window;
    // Built without a relaunch function of its own, so the press goes through the real hand-over
    // and the hooks set above.
    auto* block = new DemoEntryBlock(&window);
    window.show();
    block->openButton()->click();
    // The request must be stored by the time the new copy starts, as that copy learns from it that
    // it is to be a demo.
    EXPECT_EQ(Settings().boolean(QStringLiteral("openDemo")), true);
    ASSERT_TRUE(spinUntil([&] { return quits > 0 || !failures.isEmpty(); }, 60000));
    EXPECT_EQ(quits, 1);
    EXPECT_TRUE(failures.isEmpty());
    EXPECT_TRUE(block->failureLabel()->isHidden());
    // The demo took the request and works on its own copy: the user's file is as before.
    EXPECT_EQ(Settings().snapshot(), before);
    // A demo takes no lock in the user's home.
    EXPECT_FALSE(InstanceLock::isHeld(home.file(QStringLiteral("running.lock"))));
}

TEST_F(RealHandOverTest, LeavingStartsTheUsersOwnCopy)
{
    relaunch();
    // A failure ends the wait as well, so a broken start shows up at once instead of after a
    // minute.
    ASSERT_TRUE(spinUntil([&] { return quits > 0 || !failures.isEmpty(); }, 60000));
    EXPECT_EQ(quits, 1);
    EXPECT_TRUE(failures.isEmpty());
    // The new copy is still running and holds the lock of the user's home, which is how an
    // ordinary start differs from a demo.
    EXPECT_TRUE(InstanceLock::isHeld(home.file(QStringLiteral("running.lock"))));
    EXPECT_FALSE(Settings().contains(QStringLiteral("openDemo")));
}

TEST_F(RealHandOverTest, AFailedEntryTakesTheRequestBackAndSaysWhy)
{
    useProgram(home.file(QStringLiteral("missing/quillfen")).toLocal8Bit(), 60s);
    QWidget window;
    auto* block = new DemoEntryBlock(&window);
    window.show();
    block->openButton()->click();
    // The label is the sign to wait for: the block handles its failure itself, so nothing reaches
    // the fixture's list.
    ASSERT_TRUE(spinUntil([&] { return !block->failureLabel()->isHidden(); }, 5000));
    EXPECT_EQ(block->failureLabel()->text(), QStringLiteral("Couldn't open the demo: No such file or directory"));
    EXPECT_FALSE(Settings().contains(QStringLiteral("openDemo")));
    // The sheet may be hidden or already deleted by now; both count as gone.
    EXPECT_TRUE(spinUntil([&] { return !block->sheet() || !block->sheet()->isVisible(); }, 2000));
    EXPECT_EQ(quits, 0);
}

} // namespace
} // namespace qf
