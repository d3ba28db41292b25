// The real program started with -demo, offscreen, with HOME, the XDG folders (the runtime folder
// included) and QUILLFEN_HOME all temporary: it works in a private folder of its own and leaves
// the user's settings, store and assistant socket exactly as they were.

#include "AskSocket.h"
#include "ReadyListener.h"
#include "platform/Settings.h"
#include "support/ChildReaper.h"
#include "support/ControllerHarness.h"
#include "support/FakeRateService.h"

#include <QDBusConnection>
#include <QDir>
#include <QDirIterator>
#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <cerrno>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/un.h>
#include <unistd.h>

namespace qf {
namespace {

using namespace test;

// A file that can't be opened gives the same empty array as an empty one, so a settings file that
// vanished still differs from its earlier contents.
QByteArray bytesOf(const QString& path)
{
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

// Every path below `folder`, relative to it.
QStringList tree(const QString& folder)
{
    QStringList paths;
    // Hidden brings in dot files and System brings in sockets, which Qt doesn't count as plain
    // files. Without them a leftover mcp.sock would not show in the list.
    QDirIterator it(folder, QDir::AllEntries | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot,
                    QDirIterator::Subdirectories);
    while (it.hasNext())
        paths.append(QDir(folder).relativeFilePath(it.next()));
    // The iterator promises no order, and the tests compare two lists taken at different times.
    paths.sort();
    return paths;
}

// A socket file removed and bound again under the same name would look unchanged by path, but the
// inode number gives it away. The result is 0 when there is no such file, and lstat doesn't follow
// a link.
ino_t inodeOf(const QString& path)
{
    struct stat info{};
    return ::lstat(QFile::encodeName(path).constData(), &info) == 0 ? info.st_ino : 0;
}

// A listening socket standing in for the user's own running copy.
class UserSocket
{
public:
    explicit UserSocket(const QString& path)
    {
        // Non-blocking, so that connected() can look for a client and come back at once when there
        // is none.
        m_fd = ::socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC | SOCK_NONBLOCK, 0);
        const sockaddr_un address = socketAddress(path);
        // Binding creates the socket file, so the folder must exist and the name must be free. The
        // kernel completes connections into the backlog without an accept, so a client that came
        // and went during the run is still found afterwards.
        m_listening = m_fd >= 0 && ::bind(m_fd, reinterpret_cast<const sockaddr*>(&address), sizeof address) == 0 &&
                      ::listen(m_fd, 8) == 0;
    }
    ~UserSocket()
    {
        if (m_fd >= 0)
            ::close(m_fd);
    }
    // A copy would close the same descriptor a second time.
    UserSocket(const UserSocket&) = delete;
    UserSocket& operator=(const UserSocket&) = delete;

    bool listening() const { return m_listening; }
    // Whether anyone has connected so far.
    bool connected() const
    {
        // This takes the waiting connection off the queue, so a client is reported once and not
        // again on the next call.
        const int client = ::accept4(m_fd, nullptr, nullptr, SOCK_CLOEXEC);
        // Just an empty queue counts as "nobody came". Another error, such as a bad descriptor,
        // gives true, so that a broken check fails the test instead of passing it.
        if (client < 0)
            return errno != EAGAIN && errno != EWOULDBLOCK;
        ::close(client);
        return true;
    }

private:
    int m_fd = -1;
    bool m_listening = false;
};

// Builds a complete set of user folders under one temporary root and runs the program as a child
// process that sees those folders through its environment. Tests take snapshots before launch()
// and compare them after the child has ended.
class DemoIsolationTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        ASSERT_TRUE(root.isValid());
        for (const char* name : {"home", "data", "config", "cache", "run", "tmp", "quillfen"})
            ASSERT_TRUE(QDir(root.path()).mkpath(QLatin1String(name)));
        // The XDG rules want the runtime folder open to its owner alone, mode 0700.
        ASSERT_TRUE(QFile::setPermissions(path("run"), QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner));

        Settings user(userSettings());
        // The demo works with a copy of this switch, and its socket, which privateHome() waits
        // for, depends on it.
        user.setValue(QStringLiteral("mcpEnabled"), true);
        user.setValue(QStringLiteral("baseCurrency"), QStringLiteral("USD"));
        user.setValue(QStringLiteral("demoBackup"), QVariantMap{{"appearance", "dark"}});
        // The child reads the file from disk, so it has to be written before launch().
        user.sync();
        rates.on(QStringLiteral("/v2/currencies")).reply(200, FakeRateService::currencies({"EUR", "USD"}));
        rates.on(QStringLiteral("/v2/rates")).reply(200, FakeRateService::rates({}));
    }

    // A failed ASSERT leaves a test early with the child still running. It has to be gone before
    // the temporary root is deleted under it.
    void TearDown() override
    {
        if (demo.state() != QProcess::NotRunning) {
            demo.kill();
            demo.waitForFinished(10000);
        }
    }

    QString path(const QString& relative) const { return root.filePath(relative); }
    QString userSettings() const { return path(QStringLiteral("quillfen/settings.json")); }

    // With `userHome` false no QUILLFEN_HOME is set, so the user's folders are the XDG ones.
    void launch(bool userHome = true)
    {
        // Starts from the test's own environment, so that the child keeps things like the session
        // bus address, and then overrides the folders.
        QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
        environment.insert(QStringLiteral("HOME"), path(QStringLiteral("home")));
        environment.insert(QStringLiteral("XDG_DATA_HOME"), path(QStringLiteral("data")));
        environment.insert(QStringLiteral("XDG_CONFIG_HOME"), path(QStringLiteral("config")));
        environment.insert(QStringLiteral("XDG_CACHE_HOME"), path(QStringLiteral("cache")));
        environment.insert(QStringLiteral("XDG_RUNTIME_DIR"), path(QStringLiteral("run")));
        environment.insert(QStringLiteral("TMPDIR"), path(QStringLiteral("tmp")));
        if (userHome)
            environment.insert(QStringLiteral("QUILLFEN_HOME"), path(QStringLiteral("quillfen")));
        else
            environment.remove(QStringLiteral("QUILLFEN_HOME"));
        // A loopback address, so requests sent there stay on this machine.
        environment.insert(QStringLiteral("QUILLFEN_ASC_URL"), QStringLiteral("http://127.0.0.1:9"));
        environment.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("offscreen"));
        demo.setProcessEnvironment(environment);
        demo.setProcessChannelMode(QProcess::ForwardedChannels);
        demo.start(QStringLiteral(QF_QUILLFEN), {QStringLiteral("-demo")});
        ASSERT_TRUE(demo.waitForStarted(10000));
    }

    // The demo's private folder once its socket is up.
    QString privateHome()
    {
        // The closing dash belongs to the match: for process 471 the pattern is
        // "quillfen-demo-471-*", which leaves out a folder of process 4712.
        const QString prefix = QStringLiteral("quillfen-demo-%1-").arg(demo.processId());
        QString found;
        spinUntil(
            [&] {
                const QStringList names = QDir(path(QStringLiteral("run"))).entryList({prefix + QLatin1Char('*')}, QDir::Dirs);
                if (names.size() == 1 && QFileInfo::exists(path(QStringLiteral("run/")) + names.first() + QStringLiteral("/mcp.sock")))
                    found = path(QStringLiteral("run/")) + names.first();
                // Gives up as soon as the child has died instead of waiting out the minute. The
                // result is then empty, as it is after a timeout, and callers must check for that.
                return !found.isEmpty() || demo.state() == QProcess::NotRunning;
            },
            60000);
        return found;
    }

    QTemporaryDir root;
    FakeRateService rates;
    QProcess demo;
};

TEST_F(DemoIsolationTest, ADemoTouchesNothingOfTheUsersAndLeavesNothingBehind)
{
    // Bound before the snapshots below, so that mcp.sock is part of userTree and its loss would
    // show.
    UserSocket userSocket(path(QStringLiteral("quillfen/mcp.sock")));
    ASSERT_TRUE(userSocket.listening());
    const ino_t socketInode = inodeOf(path(QStringLiteral("quillfen/mcp.sock")));
    const QString stale = path(QStringLiteral("run/quillfen-demo-%1-AbC123").arg(ChildReaper::deadPid()));
    // The subfolder makes the stale folder non-empty, so removing it takes a recursive delete.
    ASSERT_TRUE(QDir().mkpath(stale + QStringLiteral("/inside")));
    const QByteArray settingsBefore = bytesOf(userSettings());
    const QStringList userTree = tree(path(QStringLiteral("quillfen")));
    const QStringList homeTree = tree(path(QStringLiteral("home")));

    launch();
    const QString folder = privateHome();
    ASSERT_FALSE(folder.isEmpty()) << "the demo serves no socket in a private folder";
    EXPECT_FALSE(QFileInfo::exists(stale)) << "a dead demo's folder is removed at the start";

    // The socket follows the copied switch and answers from the private folder.
    const QByteArray answer = ask(folder + QStringLiteral("/mcp.sock"), R"({"jsonrpc":"2.0","id":1,"method":"ping"})"
                                                                       "\n");
    EXPECT_TRUE(answer.contains(R"("id":1)")) << answer.toStdString();

    // The generated store lives in memory: no file of it anywhere, also while the demo runs.
    EXPECT_EQ(tree(path(QStringLiteral("tmp"))), QStringList());
    EXPECT_EQ(tree(folder).filter(QStringLiteral("store"), Qt::CaseInsensitive), QStringList());

    // A normal quit, as SIGTERM asks for it.
    demo.terminate();
    ASSERT_TRUE(demo.waitForFinished(20000));
    // A process killed by an unhandled SIGTERM would be reported as CrashExit, so this shows that
    // the program caught the signal and quit by itself.
    EXPECT_EQ(demo.exitStatus(), QProcess::NormalExit);
    EXPECT_EQ(demo.exitCode(), 0);

    // Asked after the child has ended, so the answer covers its whole run.
    EXPECT_FALSE(userSocket.connected()) << "the user's socket got a connection";
    EXPECT_EQ(inodeOf(path(QStringLiteral("quillfen/mcp.sock"))), socketInode);
    EXPECT_EQ(bytesOf(userSettings()), settingsBefore);
    EXPECT_EQ(tree(path(QStringLiteral("quillfen"))), userTree) << "no store, lock file or journal of the user's";
    EXPECT_EQ(tree(path(QStringLiteral("home"))), homeTree);
    EXPECT_FALSE(QFileInfo::exists(path(QStringLiteral("data/quillfen"))));
    EXPECT_FALSE(QFileInfo::exists(path(QStringLiteral("config/quillfen"))));
    // An empty list also covers the stale folder planted above.
    EXPECT_EQ(tree(path(QStringLiteral("run"))), QStringList()) << "the private folder is gone after the quit";
    EXPECT_EQ(tree(path(QStringLiteral("tmp"))), QStringList());
}

// A first run straight into the demo, before the user has any folder of Quillfen's.
TEST_F(DemoIsolationTest, ADemoOnlyRunMakesNoFolderOutsideItsPrivateHome)
{
    // Without the user's settings the assistant socket is off: the window's "ready" tells the start is over.
    ReadyListener ready;
    // Listening starts before the launch, or a quick start could announce itself unheard.
    if (!QDBusConnection::sessionBus().isConnected() || !ready.listen())
        GTEST_SKIP() << "no session bus: run under dbus-run-session";
    const QStringList homeTree = tree(path(QStringLiteral("home")));
    launch(false);
    ASSERT_TRUE(ready.waitFor(QString::number(demo.processId()), 1, 60000))
        << "the demo's window never showed";
    // Checked here and again after the quit, since a folder made during the run and cleaned up at
    // the end would escape the later check.
    EXPECT_EQ(tree(path(QStringLiteral("tmp"))), QStringList());
    EXPECT_EQ(tree(path(QStringLiteral("config"))), QStringList());

    demo.terminate();
    ASSERT_TRUE(demo.waitForFinished(20000));
    EXPECT_EQ(demo.exitCode(), 0);

    // The settings written in SetUp lie in the quillfen folder, which this run isn't told about,
    // so the config folder started out empty.
    EXPECT_EQ(tree(path(QStringLiteral("config"))), QStringList()) << "no settings folder of the user's";
    EXPECT_EQ(tree(path(QStringLiteral("data"))), QStringList()) << "no store folder of the user's";
    EXPECT_EQ(tree(path(QStringLiteral("home"))), homeTree);
    EXPECT_EQ(tree(path(QStringLiteral("run"))), QStringList());
    EXPECT_EQ(tree(path(QStringLiteral("tmp"))), QStringList());
}

} // namespace
} // namespace qf
