#include "RelayHarness.h"

#include "assistant/Protocol.h"
#include "assistant/Server.h"
#include "support/ControllerHarness.h"

#include <QDir>
#include <QFile>

#include <gtest/gtest.h>

#include <cerrno>
#include <sys/fsuid.h>
#include <sys/socket.h>
#include <sys/wait.h>
#include <sys/stat.h>
#include <unistd.h>

namespace qf {
namespace {

using namespace test;

int connectTo(const QString& path)
{
    const auto address = MCP::socketAddress(path);
    if (!address)
        return -1;
    const int fd = ::socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0);
    if (::connect(fd, reinterpret_cast<const sockaddr*>(&*address), sizeof(sockaddr_un)) != 0) {
        ::close(fd);
        return -1;
    }
    return fd;
}

struct stat statOf(const QString& path)
{
    struct stat info = {};
    EXPECT_EQ(::lstat(QFile::encodeName(path).constData(), &info), 0) << path.toStdString();
    return info;
}

class ServerTest : public ControllerFixture
{
protected:
    void SetUp() override
    {
        ControllerFixture::SetUp();
        startController();
    }
    void TearDown() override
    {
        switchTo(false);
        ControllerFixture::TearDown();
    }

    QString socket() const { return home.file("mcp.sock"); }

    // Switches access and tells the server; gives what the server printed.
    std::string switchTo(bool on)
    {
        setAccess(on);
        ::testing::internal::CaptureStdout();
        MCP::updateServer(*controller);
        return ::testing::internal::GetCapturedStdout();
    }

    // The next reply on a client connection, with the event loop running meanwhile.
    std::optional<QByteArray> reply(LineReader& client, int timeoutMs = 5000)
    {
        std::optional<QByteArray> line;
        spinUntil([&] { return (line = client.readLine(0ms)).has_value(); }, timeoutMs);
        return line;
    }
};

TEST_F(ServerTest, StartsOnceAndStopsWithTheSwitch)
{
    QFile::setPermissions(home.path(), QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner | QFile::ReadGroup
                                           | QFile::ExeGroup | QFile::ReadOther | QFile::ExeOther);
    EXPECT_EQ(switchTo(true), "");
    ASSERT_TRUE(MCP::serverRunning());
    EXPECT_EQ(statOf(socket()).st_mode & 07777, 0600u);
    EXPECT_EQ(statOf(home.path()).st_mode & 07777, 0700u);
    const ino_t first = statOf(socket()).st_ino;
    EXPECT_EQ(switchTo(true), "");
    EXPECT_EQ(statOf(socket()).st_ino, first) << "switching on twice keeps the first listener";

    switchTo(false);
    EXPECT_FALSE(MCP::serverRunning());
    EXPECT_FALSE(QFile::exists(socket()));
    EXPECT_LT(connectTo(socket()), 0);
}

TEST_F(ServerTest, TakesOverOnlyAStaleSocket)
{
    // A socket file whose server is gone, as a crashed run leaves it.
    {
        const int fd = ::socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0);
        const auto address = MCP::socketAddress(socket());
        ASSERT_EQ(::bind(fd, reinterpret_cast<const sockaddr*>(&*address), sizeof(sockaddr_un)), 0);
        ::close(fd);
        ASSERT_TRUE(QFile::exists(socket()));
    }
    EXPECT_EQ(switchTo(true), "");
    EXPECT_TRUE(MCP::serverRunning());
    switchTo(false);

    SocketServer live(socket());
    ASSERT_TRUE(live.listening());
    EXPECT_EQ(switchTo(true), "MCP: couldn't open " + socket().toStdString() + " (errno 98)\n");
    EXPECT_FALSE(MCP::serverRunning());
    const int client = connectTo(socket());
    EXPECT_GE(client, 0);
    EXPECT_GE(live.accept(1s), 0) << "the other copy's socket still serves";
    ::close(client);
}

TEST_F(ServerTest, LeavesAnythingButASocketAlone)
{
    QFile file(socket());
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    file.write("mine");
    file.close();
    EXPECT_EQ(switchTo(true), "MCP: couldn't open " + socket().toStdString() + " (errno 17)\n");
    EXPECT_FALSE(MCP::serverRunning());
    ASSERT_TRUE(file.open(QIODevice::ReadOnly));
    EXPECT_EQ(file.readAll(), "mine");
}

TEST_F(ServerTest, SwitchingOffRemovesOnlyItsOwnSocket)
{
    switchTo(true);
    ASSERT_TRUE(QFile::remove(socket()));
    SocketServer other(socket());
    ASSERT_TRUE(other.listening());
    const ino_t theirs = statOf(socket()).st_ino;
    switchTo(false);
    ASSERT_TRUE(QFile::exists(socket()));
    EXPECT_EQ(statOf(socket()).st_ino, theirs);
}

TEST_F(ServerTest, APathTooLongStartsNothingAndSaysNothing)
{
    QString folder = home.path() + "/";
    folder += QString(104 - folder.size() - 9, 'h');
    ASSERT_TRUE(QDir().mkpath(folder));
    qputenv("QUILLFEN_HOME", QFile::encodeName(folder));
    setAccess(true);
    ::testing::internal::CaptureStdout();
    MCP::updateServer(*controller);
    EXPECT_EQ(::testing::internal::GetCapturedStdout(), "");
    EXPECT_FALSE(MCP::serverRunning());
    qputenv("QUILLFEN_HOME", QFile::encodeName(home.path()));
}

TEST_F(ServerTest, AnswersLinesInOrderAndKeepsTheConnection)
{
    switchTo(true);
    LineReader client(connectTo(socket()));
    ASSERT_GE(client.fd(), 0);
    const auto send = [&](const QByteArray& bytes) { ASSERT_TRUE(MCP::writeAll(client.fd(), bytes)); };

    send("{}\n[1]\n");
    EXPECT_EQ(reply(client), R"({"error":{"code":-32700,"message":"Parse error"},"id":null,"jsonrpc":"2.0"})" "\n");
    send(R"({"id":1,"method":"ping"})" "\n" R"({"id":2,"method":"resources/list"})" "\n");
    EXPECT_EQ(reply(client), R"({"id":1,"jsonrpc":"2.0","result":{}})" "\n");
    EXPECT_EQ(reply(client), R"({"error":{"code":-32601,"message":"Method not found"},"id":2,"jsonrpc":"2.0"})" "\n");

    send(R"({"id":3,"method":"tools/call"})" "\n");
    EXPECT_EQ(reply(client), R"({"id":3,"jsonrpc":"2.0","result":{"content":[{"text":"Unknown tool: ","type":"text"}],"isError":true}})" "\n");

    send(R"({"id":4,"method":"tools/call","params":{"name":"status"}})" "\n");
    const auto status = reply(client);
    ASSERT_TRUE(status);
    EXPECT_TRUE(status->startsWith(R"({"id":4,"jsonrpc":"2.0","result":{"content":[{"text":"{\"apps\":0,)"))
        << status->toStdString();

    // Switched off while connected: the open connection stays, tool calls are refused.
    setAccess(false);
    MCP::updateServer(*controller);
    send(R"({"id":5,"method":"tools/call","params":{"name":"status"}})" "\n" R"({"id":6,"method":"ping"})" "\n");
    EXPECT_EQ(reply(client),
              R"({"id":5,"jsonrpc":"2.0","result":{"content":[{"text":"AI assistant access was turned off in Quillfen › Settings › AI Assistants.","type":"text"}],"isError":true}})" "\n");
    EXPECT_EQ(reply(client), R"({"id":6,"jsonrpc":"2.0","result":{}})" "\n");
    send(R"({"id":7,"method":"initialize","params":{"protocolVersion":"2025-11-25"}})" "\n"
         R"({"id":8,"method":"tools/list"})" "\n");
    const auto initialized = reply(client);
    ASSERT_TRUE(initialized);
    EXPECT_TRUE(initialized->contains(R"("protocolVersion":"2025-11-25")"));
    const auto listed = reply(client);
    ASSERT_TRUE(listed);
    EXPECT_TRUE(listed->startsWith(R"({"id":8,"jsonrpc":"2.0","result":{"tools":[)"));

    // The relay's end of input: what it sent before is still answered, then the connection ends.
    send(R"({"id":9,"method":"ping"})" "\n");
    ::shutdown(client.fd(), SHUT_WR);
    EXPECT_EQ(reply(client), R"({"id":9,"jsonrpc":"2.0","result":{}})" "\n");
    EXPECT_TRUE(spinUntil([&] { return client.atEnd(0ms); }));
    ::close(client.fd());
}

// Run as root: a child that takes another effective uid (keeping root's file access, so that it
// still reaches the private folder) is refused before anything is read.
TEST_F(ServerTest, APeerOfAnotherUserGetsNothing)
{
    if (::geteuid() != 0)
        GTEST_SKIP() << "needs root to act as another user";
    switchTo(true);
    const auto address = MCP::socketAddress(socket());
    ASSERT_TRUE(address);
    const pid_t child = ::fork();
    ASSERT_GE(child, 0);
    if (child == 0) {
        if (::setresuid(uid_t(-1), 65534, 0) != 0)
            ::_exit(2);
        ::setfsuid(0);
        const int fd = ::socket(AF_UNIX, SOCK_STREAM, 0);
        if (::connect(fd, reinterpret_cast<const sockaddr*>(&*address), sizeof(sockaddr_un)) != 0)
            ::_exit(3);
        const char ping[] = "{\"id\":1,\"method\":\"ping\"}\n";
        if (::write(fd, ping, sizeof ping - 1) != ssize_t(sizeof ping - 1))
            ::_exit(4);
        // The ping was never read, so the close may come as a reset rather than an end of file.
        char answer[64];
        const ssize_t got = ::read(fd, answer, sizeof answer);
        ::_exit(got == 0 || (got < 0 && errno == ECONNRESET) ? 0 : 5);
    }
    int status = -1;
    EXPECT_TRUE(spinUntil([&] { return ::waitpid(child, &status, WNOHANG) == child; }));
    EXPECT_TRUE(WIFEXITED(status));
    EXPECT_EQ(WEXITSTATUS(status), 0) << "2: setresuid, 3: connect, 4: write, 5: got an answer";
}

} // namespace
} // namespace qf
