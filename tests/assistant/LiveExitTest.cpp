// The real program with a key in a private keyring: a live request that waits for a slow answer
// holds up no exit. Runs only inside tests/platform/run-with-keyring.sh.

#include "RelayHarness.h"

#include "assistant/Protocol.h"
#include "assistant/Server.h"
#include "platform/SecretStore.h"
#include "support/ChildReaper.h"
#include "support/FakeAppStoreConnect.h"
#include "support/TempHome.h"

#include <QElapsedTimer>
#include <QFile>

#include <gtest/gtest.h>

#include <signal.h>
#include <spawn.h>
#include <sys/socket.h>
#include <sys/wait.h>
#include <unistd.h>

extern char** environ;

namespace qf {
namespace {

using namespace test;

// Starts the real program with a copy of this process's environment, so it sees the same settings
// as the test. The offscreen platform lets Qt run without a display.
pid_t startApplication()
{
    QList<QByteArray> environment;
    for (char** entry = environ; *entry; ++entry)
        environment.append(*entry);
    environment.append("QT_QPA_PLATFORM=offscreen");
    // The pointers reach into environment, which must not change before the spawn.
    std::vector<char*> envp;
    for (QByteArray& entry : environment)
        envp.push_back(entry.data());
    envp.push_back(nullptr);
    QByteArray program = QF_QUILLFEN;
    char* argv[] = {program.data(), nullptr};
    pid_t pid = -1;
    EXPECT_EQ(posix_spawn(&pid, QF_QUILLFEN, nullptr, nullptr, argv, envp.data()), 0);
    return pid;
}

// The exit status, or nothing when the process is still running after the time.
std::optional<int> exitWithin(pid_t pid, std::chrono::milliseconds limit)
{
    QElapsedTimer timer;
    timer.start();
    while (timer.elapsed() < limit.count()) {
        int status = 0;
        // WNOHANG returns 0 while the child runs, and the loop goes on. Death by a signal becomes
        // 128 plus its number, so an unhandled SIGTERM (15) gives 143 and can't pass for a normal
        // exit.
        if (::waitpid(pid, &status, WNOHANG) == pid)
            return WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status);
        std::this_thread::sleep_for(20ms);
    }
    return std::nullopt;
}

TEST(LiveExitTest, ARequestInFlightHoldsUpNoExit)
{
    if (!std::getenv("QUILLFEN_PRIVATE_KEYRING"))
        GTEST_SKIP() << "needs the private keyring of tests/platform/run-with-keyring.sh";
    TempHome home;
    ChildReaper reaper;
    FakeAppStoreConnect server;
    Reply slow(200, R"({"data":[]})");
    slow.delay = 50s; // far beyond the test's limit, below the request's own 60 s
    server.on("/v1/apps").reply(slow);
    // The store must be set before the key is saved: the application is a separate process and can
    // find the key only in the real keyring.
    setSecretStoreForTesting(std::make_shared<SecretServiceStore>());
    server.credentials().save();
    setAccess(true);

    const pid_t application = startApplication();
    const QString socket = home.file("mcp.sock");
    QElapsedTimer started;
    started.start();
    while (!QFile::exists(socket) && started.elapsed() < 30000)
        std::this_thread::sleep_for(20ms);
    ASSERT_TRUE(QFile::exists(socket));

    const auto address = MCP::socketAddress(socket);
    const int fd = ::socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0);
    ASSERT_EQ(::connect(fd, reinterpret_cast<const sockaddr*>(&*address), sizeof(sockaddr_un)), 0);
    // The second literal supplies the newline that ends the request, since a raw string would keep
    // \n as two characters.
    ASSERT_TRUE(MCP::writeAll(fd, R"({"id":1,"method":"tools/call","params":{"name":"asc_get","arguments":{"path":"/v1/apps"}}})" "\n"));
    QElapsedTimer waiting;
    waiting.start();
    // SIGTERM may go out only once the server has the request; sent earlier, it would test the
    // exit of an idle program.
    while (server.requests("/v1/apps").isEmpty() && waiting.elapsed() < 30000)
        std::this_thread::sleep_for(20ms);
    ASSERT_EQ(server.requests("/v1/apps").size(), 1);
    // An accepted token shows that the application read the key from the keyring.
    EXPECT_TRUE(server.requests("/v1/apps").first().tokenAccepted);

    ::kill(application, SIGTERM);
    // The limit of 10 s is well below the 50 s delay, so an exit in time can't have waited for the
    // answer.
    EXPECT_EQ(exitWithin(application, 10s), 0) << "the slow answer held up the exit";
    ::close(fd);
    // The key is removed while the keyring store is still set, so that it is deleted from there.
    Credentials::remove();
    setSecretStoreForTesting(nullptr);
}

} // namespace
} // namespace qf
