// The real program on the session bus of dbus-run-session (with a private keyring), offscreen,
// in a temporary home.

#include "app/Application.h"
#include "app/MainWindow.h"
#include "connect/Credentials.h"
#include "platform/InstanceLock.h"
#include "platform/InstanceSignals.h"
#include "platform/SecretStore.h"
#include "platform/Settings.h"
#include "AskSocket.h"
#include "ReadyListener.h"
#include "support/ChildReaper.h"
#include "support/ControllerHarness.h"
#include "support/FakeAppStoreConnect.h"
#include "support/FakeRateService.h"
#include "support/TempHome.h"

#include <QDBusConnection>
#include <QElapsedTimer>
#include <QDBusMessage>
#include <QDir>
#include <QDirIterator>
#include <QFile>
#include <QFileInfo>
#include <QPointer>
#include <QProcess>

#include <gtest/gtest.h>

#include <csignal>
#include <memory>

namespace qf {
namespace {

using namespace test;

// Runs the built program as child processes in a temporary home and checks how copies replace each
// other, quit, serve the socket and close the store. A test usually launches a copy, waits until
// the listener has seen its process id in a "ready" signal, then stops it by SIGTERM, a bus
// message or a newer copy and looks at how it ended. The children share the home's files and the
// session bus with the test, so settings, listener and fakes must be in place before a launch. The
// last test builds the application inside the test process instead.
class ProgramTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        if (!QDBusConnection::sessionBus().isConnected())
            GTEST_SKIP() << "no session bus: run under dbus-run-session";
        // The bus keeps no signals for late subscribers, so the listener has to be connected
        // before the first launch or a "ready" could be missed.
        ASSERT_TRUE(listener.listen());
        Settings settings;
        settings.setValue(QStringLiteral("mcpEnabled"), true);
        settings.setValue(QStringLiteral("baseCurrency"), QStringLiteral("USD"));
        // The children are separate processes and see only what has reached the settings file.
        settings.sync();
    }

    // Runs after a skipped set-up too, when the list is simply empty. A copy that outlasts its ten
    // seconds is killed by the QProcess destructor.
    void TearDown() override
    {
        for (const std::unique_ptr<QProcess>& process : processes) {
            if (process->state() != QProcess::NotRunning) {
                process->terminate();
                process->waitForFinished(10000);
            }
        }
    }

    // The default environment is read afresh at each call, so it includes variables set since the
    // last launch. The returned reference stays valid as more copies are launched, because the
    // vector moves only the pointers. A failed start is recorded but doesn't stop the test.
    QProcess& launch(const QStringList& arguments = {},
                     QProcessEnvironment environment = QProcessEnvironment::systemEnvironment())
    {
        auto process = std::make_unique<QProcess>();
        // Nothing reaches the real services; the fakes name themselves while they run.
        if (!asc)
            environment.insert(QStringLiteral("QUILLFEN_ASC_URL"), QStringLiteral("http://127.0.0.1:9"));
        process->setProcessEnvironment(environment);
        process->start(QStringLiteral(QF_QUILLFEN), arguments);
        EXPECT_TRUE(process->waitForStarted(10000));
        processes.push_back(std::move(process));
        return *processes.back();
    }

    // Ask while the process runs: QProcess reports 0 as the id of one that has ended.
    static QString pidOf(const QProcess& process) { return QString::number(process.processId()); }

    static bool ended(QProcess& process, int timeoutMs = 20000)
    {
        // The state comes first because waitForFinished returns false for a process already seen
        // to have ended, for example while the test was waiting for another copy's "ready".
        return process.state() == QProcess::NotRunning || process.waitForFinished(timeoutMs);
    }

    static void sendQuit(const QString& pid, const QString& home)
    {
        QDBusMessage signal = QDBusMessage::createSignal(QLatin1String(InstanceSignals::path),
                                                         QLatin1String(InstanceSignals::interface),
                                                         QLatin1String(InstanceSignals::quit));
        signal.setArguments({pid, home});
        // A true result means the message was queued, not that a copy received it. A failed
        // assertion leaves only this helper, and the calling test goes on.
        ASSERT_TRUE(QDBusConnection::sessionBus().send(signal));
    }

    TempHome home;
    FakeRateService rates;
    std::unique_ptr<FakeAppStoreConnect> asc;
    ReadyListener listener;
    // Declared last, so destroyed first: no child outlives the fakes or the temporary home.
    std::vector<std::unique_ptr<QProcess>> processes;
};

TEST_F(ProgramTest, ASecondStartReplacesTheFirst)
{
    QProcess& first = launch();
    ASSERT_TRUE(listener.waitFor(pidOf(first)));
    QProcess& second = launch();
    ASSERT_TRUE(ended(first));
    EXPECT_EQ(first.exitStatus(), QProcess::NormalExit);
    EXPECT_EQ(first.exitCode(), 0);
    ASSERT_TRUE(listener.waitFor(pidOf(second)));
    EXPECT_TRUE(InstanceLock::isHeld());
    EXPECT_EQ(second.state(), QProcess::Running);
    // A copy that gives up waiting for the older one says so in a line with this prefix; without
    // it, the second waited for a real handover.
    EXPECT_FALSE(second.readAllStandardOutput().contains("SingleInstance:"));
}

TEST_F(ProgramTest, QuitRequestsForAnotherHomeOrFromItselfAreIgnored)
{
    QProcess& copy = launch();
    ASSERT_TRUE(listener.waitFor(pidOf(copy)));
    // The first request has a foreign sender but the wrong home, the second the right home but the
    // copy's own id. The third, below, has both right and must end it, which shows that the first
    // two weren't just lost.
    sendQuit(QStringLiteral("12345"), home.path() + QStringLiteral("/elsewhere"));
    sendQuit(pidOf(copy), InstanceSignals::canonicalHome());
    EXPECT_FALSE(copy.waitForFinished(1500));

    sendQuit(QStringLiteral("12345"), InstanceSignals::canonicalHome());
    ASSERT_TRUE(ended(copy));
    EXPECT_EQ(copy.exitCode(), 0);
}

TEST_F(ProgramTest, ADemoCopyAndANormalCopyNeverStopEachOther)
{
    QProcess& demo = launch({QStringLiteral("-demo")});
    ASSERT_TRUE(listener.waitFor(pidOf(demo)));
    QProcess& normal = launch();
    ASSERT_TRUE(listener.waitFor(pidOf(normal)));
    // Shows that normal copies do still replace each other while a demo runs, so the demo's
    // survival means something.
    QProcess& newer = launch();
    ASSERT_TRUE(listener.waitFor(pidOf(newer)));
    EXPECT_TRUE(ended(normal)) << "the older normal copy quits";
    QProcess& secondDemo = launch({QStringLiteral("-demo")});
    ASSERT_TRUE(listener.waitFor(pidOf(secondDemo)));
    // QProcess notices an ended child through the event loop; without this pause the states below
    // could be stale.
    spinFor(500);
    EXPECT_EQ(demo.state(), QProcess::Running);
    EXPECT_EQ(newer.state(), QProcess::Running);
    EXPECT_EQ(secondDemo.state(), QProcess::Running);
}

TEST_F(ProgramTest, WithoutAnyDisplayItServesTheSocket)
{
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    for (const char* name : {"DISPLAY", "WAYLAND_DISPLAY", "QT_QPA_PLATFORM"})
        environment.remove(QLatin1String(name));
    QProcess& copy = launch({}, environment);
    // The socket file is the sign of life here, since "ready" comes with a main window.
    ASSERT_TRUE(spinUntil([&] { return QFile::exists(home.file(QStringLiteral("mcp.sock"))); }, 30000));
    copy.terminate();
    ASSERT_TRUE(ended(copy));
    // A SIGTERM left to its default action would show as CrashExit, so this proves that the
    // program handled it.
    EXPECT_EQ(copy.exitStatus(), QProcess::NormalExit);
    EXPECT_EQ(copy.exitCode(), 0);
}

// How many connections of the process have the store's journal open.
int journalConnections(const QProcess& process)
{
    // Each entry in the fd directory links to an open file, and each SQLite connection in WAL mode
    // holds its own descriptor on the journal. An ended process gives 0.
    int count = 0;
    QDirIterator it(QStringLiteral("/proc/%1/fd").arg(process.processId()),
                    QDir::AllEntries | QDir::System | QDir::NoDotAndDotDot);
    while (it.hasNext())
        count += QFileInfo(it.next()).symLinkTarget().endsWith(QLatin1String("/Quillfen.store-wal")) ? 1 : 0;
    return count;
}

TEST_F(ProgramTest, AQuitClosesTheStoreIntoItsOneFile)
{
    QProcess& copy = launch();
    ASSERT_TRUE(listener.waitFor(pidOf(copy)));
    ASSERT_TRUE(QFile::exists(home.file(QStringLiteral("Quillfen.store-wal")))) << "the open store keeps a journal";
    // The window may show before the first computation has begun; an assistant's question about
    // the figures is answered only once it has published them.
    const QString socket = home.file(QStringLiteral("mcp.sock"));
    ASSERT_TRUE(spinUntil([&] { return QFile::exists(socket); }, 30000));
    const QByteArray answer =
        ask(socket, R"({"jsonrpc":"2.0","id":1,"method":"tools/call","params":{"name":"portfolio"}})" "\n");
    ASSERT_TRUE(answer.contains(R"("result")") && !answer.contains(R"("isError":true)")) << answer.toStdString();
    // Its own connection is gone once it is done; only the main one stays.
    ASSERT_TRUE(spinUntil([&] { return journalConnections(copy) == 1; }, 60000));
    // SQLite folds the journal back when the last connection closes, so with one left the checks
    // below depend on the quit alone.
    copy.terminate();
    ASSERT_TRUE(ended(copy));
    EXPECT_EQ(copy.exitCode(), 0);
    // SQLite removes the journal files only once it has written them back into the store.
    EXPECT_TRUE(QFile::exists(home.file(QStringLiteral("Quillfen.store"))));
    EXPECT_FALSE(QFile::exists(home.file(QStringLiteral("Quillfen.store-wal"))));
    EXPECT_FALSE(QFile::exists(home.file(QStringLiteral("Quillfen.store-shm"))));
}

TEST_F(ProgramTest, SigtermEndsARunningSyncPromptly)
{
    if (qEnvironmentVariableIsEmpty("QUILLFEN_PRIVATE_KEYRING"))
        GTEST_SKIP() << "needs the private keyring of run-with-keyring.sh";
    // Must exist before the launch, which otherwise points the program at a dead address.
    asc = std::make_unique<FakeAppStoreConnect>();
    Reply slow;
    slow.status = 200;
    // Far beyond the limits below, so the sync can't finish by itself and let the test pass.
    slow.delay = std::chrono::seconds(60);
    asc->setDefaultReply(slow);
    rates.on(QStringLiteral("/v2/currencies")).reply(200, FakeRateService::currencies({"EUR", "USD"}));
    rates.on(QStringLiteral("/v2/rates")).reply(200, FakeRateService::rates({}));
    // The child can't see this process's memory store: the credentials go to the keyring first,
    // then the test returns to memory.
    setSecretStoreForTesting(nullptr);
    asc->credentials().save();
    setSecretStoreForTesting(std::make_shared<MemorySecretStore>());

    QProcess& copy = launch();
    ASSERT_TRUE(spinUntil([&] { return !asc->requests().isEmpty(); }, 30000)) << "the full sync reached the server";
    QElapsedTimer timer;
    timer.start();
    copy.terminate();
    // Waits longer than the five seconds allowed, so a slow end is reported with its measured
    // time.
    ASSERT_TRUE(ended(copy, 10000));
    EXPECT_LT(timer.elapsed(), 5000);
    EXPECT_EQ(copy.exitStatus(), QProcess::NormalExit);
    EXPECT_EQ(copy.exitCode(), 0);
}

TEST_F(ProgramTest, ARelayStartsItWithoutItsWindowUntilQuillfenIsOpened)
{
    QProcess& relay = launch({QStringLiteral("--mcp")});
    relay.write(R"({"jsonrpc":"2.0","id":1,"method":"tools/call","params":{"name":"status"}})" "\n");
    ASSERT_TRUE(spinUntil([&] { return relay.canReadLine(); }, 60000));
    const QByteArray reply = relay.readLine();
    EXPECT_TRUE(reply.startsWith(R"({"id":1,"jsonrpc":"2.0","result":{"content":[{"text":"{\"apps\":0,)"))
        << reply.toStdString();
    const QList<pid_t> launched = ChildReaper::childrenOf(pid_t(relay.processId()));
    ASSERT_EQ(launched.size(), 1) << "the relay started the application";
    const pid_t background = launched.first();
    // The background copy is the relay's child and not in the fixture's list, so TearDown wouldn't
    // stop it. The deleter runs even for a null pointer, whichever way the test leaves.
    const std::shared_ptr<void> end(nullptr, [background](void*) { ::kill(background, SIGKILL); });

    // Opened by the user, Quillfen shows its window: the new copy takes over from the one the relay
    // started, whose window never showed. Its "ready" would have reached the bus before it
    // answered the call, so before the new copy's.
    QProcess& opened = launch();
    ASSERT_TRUE(listener.waitFor(pidOf(opened)));
    EXPECT_FALSE(listener.pids.contains(QString::number(background))) << "the relay's copy showed its window";
    // Signal 0 only asks whether the process exists. An ended process still counts until it is
    // reaped, so this waits for that too.
    EXPECT_TRUE(spinUntil([&] { return ::kill(background, 0) != 0; }, 30000)) << "it made way for the new copy";
}

TEST_F(ProgramTest, EachNewMainWindowPostsReady)
{
    StartUpHooks hooks;
    hooks.claim = [] {};
    auto app = std::make_unique<Application>(QStringList{QStringLiteral("quillfen")}, hooks);
    QPointer<MainWindow> window = app->showMainWindow();
    const QString pid = InstanceSignals::ownPid();
    ASSERT_TRUE(listener.waitFor(pid));
    // Gives a duplicate "ready" time to arrive before the exact count.
    spinFor(300);
    EXPECT_EQ(listener.pids.count(pid), 1);

    window->close();
    // The pointer clears when the window is destroyed, not just hidden, so the next call has to
    // build a new one.
    ASSERT_TRUE(spinUntil([&] { return window.isNull(); }, 5000));
    app->showMainWindow();
    // The list keeps the first entry under the same id, so the second window is awaited as a count
    // of two.
    ASSERT_TRUE(listener.waitFor(pid, 2));
    spinFor(300);
    EXPECT_EQ(listener.pids.count(pid), 2);
    // Lets the controller finish its work before the application is destroyed at the end of the
    // scope.
    EXPECT_TRUE(spinUntil([&] { return idle(app->controller()); }));
}

} // namespace
} // namespace qf
