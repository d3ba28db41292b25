#include "RelayHarness.h"

#include "assistant/Protocol.h"
#include "assistant/Router.h"
#include "assistant/Server.h"
#include "store/Entities.h"
#include "DerivedToolHarness.h"
#include "support/ControllerHarness.h"

#include <QDir>
#include <QElapsedTimer>
#include <QFile>

#include <gtest/gtest.h>

#include <cerrno>
#include <cstdio>
#include <cstring>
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

// A derived computation that publishes only once the test lets it; open at the end whatever
// happened, so that no worker is left waiting.
class HeldComputation
{
public:
    ~HeldComputation() { m_gate->open(); }
    void release() { m_gate->open(); }
    DerivedComputation computation(const QString& appleID, double downloads) const
    {
        return [gate = m_gate, appleID, downloads](Derived value, ModelContext&, Settings&) {
            gate->wait();
            value.orderValues[AppOrder::downloads][appleID] = downloads;
            return value;
        };
    }

private:
    std::shared_ptr<Gate> m_gate = std::make_shared<Gate>();
};

const QString closing = QStringLiteral("Quillfen is closing; ask again in a moment.");

QString toolText(const QJsonObject& result)
{
    return result.value("content").toArray().first().toObject().value("text").toString();
}

QByteArray callLine(int id, const char* name)
{
    return QStringLiteral(R"({"id":%1,"method":"tools/call","params":{"name":"%2"}})" "\n")
        .arg(id)
        .arg(QLatin1String(name))
        .toUtf8();
}

// Takes what the socket holds now, without waiting.
void drain(int fd, QByteArray& into)
{
    char chunk[65536];
    for (ssize_t got; (got = ::recv(fd, chunk, sizeof chunk, MSG_DONTWAIT)) > 0;)
        into.append(chunk, qsizetype(got));
}

// Sends what the socket takes without blocking, the event loop running meanwhile (and the replies
// taken, when asked), until all is sent or nothing more goes for the quiet time. Gives the bytes
// sent.
qsizetype sendWhileServing(int fd, const QByteArray& bytes, int quietMs, QByteArray* replies = nullptr)
{
    qsizetype sent = 0;
    QElapsedTimer quiet;
    quiet.start();
    while (sent < bytes.size() && quiet.elapsed() < quietMs) {
        const ssize_t n = ::send(fd, bytes.constData() + sent, size_t(bytes.size() - sent), MSG_NOSIGNAL | MSG_DONTWAIT);
        if (n > 0) {
            sent += n;
            quiet.restart();
        } else if (n < 0 && errno != EAGAIN) {
            break;
        }
        if (replies)
            drain(fd, *replies);
        QCoreApplication::processEvents(QEventLoop::AllEvents, 5);
    }
    return sent;
}

// Reads one line and nothing after it, the event loop running meanwhile: the rest stays in the
// socket, as with a client that takes its replies one at a time. Nothing when the stream ends.
std::optional<QByteArray> readOneLine(int fd, int timeoutMs = 10000)
{
    QByteArray line;
    bool ended = false;
    spinUntil([&] {
        char chunk[16384];
        const ssize_t seen = ::recv(fd, chunk, sizeof chunk, MSG_PEEK | MSG_DONTWAIT);
        if (seen == 0 || (seen < 0 && errno != EAGAIN)) {
            ended = true;
            return true;
        }
        if (seen < 0)
            return false;
        const void* end = std::memchr(chunk, '\n', size_t(seen));
        const ssize_t take = end ? static_cast<const char*>(end) - chunk + 1 : seen;
        const ssize_t got = ::recv(fd, chunk, size_t(take), MSG_DONTWAIT);
        if (got > 0)
            line.append(chunk, qsizetype(got));
        return end && got == take;
    }, timeoutMs);
    if (ended || !line.endsWith('\n'))
        return std::nullopt;
    return line;
}

// Whether the server has closed the connection: what it holds is read and thrown away.
bool closedByServer(int fd)
{
    char chunk[65536];
    for (;;) {
        const ssize_t got = ::recv(fd, chunk, sizeof chunk, MSG_DONTWAIT);
        if (got == 0 || (got < 0 && errno != EAGAIN))
            return true;
        if (got < 0)
            return false;
    }
}

// The server's own limits, which a client that never reads runs into.
constexpr qsizetype unsentCap = 1024 * 1024;
constexpr qsizetype readChunk = 64 * 1024;

const QByteArray listRequest = R"({"id":7,"method":"tools/list"})" "\n";
const QByteArray refusal =
    R"({"error":{"code":-32000,"message":"Quillfen is already serving 16 assistant connections; close one and ask again."},"id":null,"jsonrpc":"2.0"})" "\n";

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

    // A controller whose first derived value is still being computed, serving on the socket.
    void startUnpublished(const HeldComputation& held)
    {
        context->insert(std::make_shared<TrackedApp>("1400000001", "com.example.ledger", "Ledger"));
        context->save();
        stopController();
        controller = std::make_unique<SyncController>(container, false);
        controller->setFullSyncRunner(pipeline.runner());
        controller->setDerivedComputation(held.computation("1400000001", 42));
        switchTo(true);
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

TEST_F(ServerTest, AHomeLinkedToAFolderElsewhereIsJudgedByThatFolder)
{
    const QString link = home.file("linked");
    const QString elsewhere = home.file("elsewhere");
    const QString strange = home.file("strange");
    ASSERT_TRUE(QDir().mkpath(elsewhere));
    ASSERT_TRUE(QDir().mkpath(strange));
    const bool root = ::geteuid() == 0;
    if (root) {
        ASSERT_EQ(::chown(QFile::encodeName(strange).constData(), 65534, 65534), 0);
    }
    const struct
    {
        const char* what;
        QString target;
        int error; // 0: the server runs
    } cases[] = {
        {"a folder of ours", elsewhere, 0},
        {"a folder of another user", strange, EACCES},
    };
    qputenv("QUILLFEN_HOME", QFile::encodeName(link));
    for (const auto& c : cases) {
        if (c.error == EACCES && !root)
            continue; // only root can give a folder away
        SCOPED_TRACE(c.what);
        QFile::remove(link);
        ASSERT_TRUE(QFile::link(c.target, link));
        const QString socket = link + "/mcp.sock";
        const std::string printed = switchTo(true);
        if (c.error == 0) {
            EXPECT_EQ(printed, "");
            EXPECT_TRUE(MCP::serverRunning());
            EXPECT_FALSE(MCP::startFailure());
            EXPECT_EQ(statOf(elsewhere + "/mcp.sock").st_mode & S_IFMT, unsigned(S_IFSOCK)) << "the socket is inside";
            const int client = connectTo(socket);
            EXPECT_GE(client, 0);
            ::close(client);
        } else {
            EXPECT_EQ(printed, "MCP: couldn't open " + socket.toStdString() + " (errno " + std::to_string(c.error) + ")\n");
            EXPECT_FALSE(MCP::serverRunning());
            EXPECT_EQ(MCP::startFailure(), c.error);
        }
        switchTo(false);
        EXPECT_FALSE(MCP::startFailure()) << "off is no failure";
    }
    qputenv("QUILLFEN_HOME", QFile::encodeName(home.path()));
}

TEST_F(ServerTest, ASocketGoesOnlyIntoAFolderNoOneElseMayWriteTo)
{
    const QString folder = home.file("folder");
    const QString file = home.file("file");
    const QString link = home.file("link");
    ASSERT_TRUE(QDir().mkpath(folder));
    QFile(file).open(QIODevice::WriteOnly);
    ASSERT_TRUE(QFile::link(folder, link));
    const struct
    {
        QString path;
        mode_t mode;
        int error;
    } cases[] = {
        {folder, 0700, 0},
        {folder, 0755, 0},
        {folder, 0777, EACCES},
        {folder, 0770, EACCES},
        {folder, 0702, EACCES},
        {link, 0777, EACCES},
        {link, 0700, 0},
        {file, 0700, ENOTDIR},
        {home.file("missing"), 0700, ENOENT},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.path.toStdString() + " " + std::to_string(c.mode));
        ::chmod(QFile::encodeName(c.path).constData(), c.mode);
        EXPECT_EQ(MCP::folderProblem(c.path), c.error);
    }

    // The home folder itself is made private before the server judges it.
    ASSERT_EQ(::chmod(QFile::encodeName(home.path()).constData(), 0777), 0);
    EXPECT_EQ(switchTo(true), "");
    EXPECT_TRUE(MCP::serverRunning());
    EXPECT_EQ(statOf(home.path()).st_mode & 07777, 0700u);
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

TEST_F(ServerTest, DerivedToolsWaitForTheFirstValueWhileOtherCallsGoOn)
{
    HeldComputation held;
    startUnpublished(held);
    LineReader first(connectTo(socket()));
    LineReader second(connectTo(socket()));
    ASSERT_GE(first.fd(), 0);
    ASSERT_GE(second.fd(), 0);

    ASSERT_TRUE(MCP::writeAll(first.fd(), callLine(1, "apps") + R"({"id":2,"method":"ping"})" "\n"));
    ASSERT_TRUE(MCP::writeAll(second.fd(), callLine(3, "status") + callLine(4, "reviews")));
    const auto status = reply(second);
    ASSERT_TRUE(status);
    EXPECT_TRUE(status->startsWith(R"({"id":3,"jsonrpc":"2.0","result":{"content":[{"text":"{\"apps\":1,)"))
        << status->toStdString();
    const auto reviews = reply(second);
    ASSERT_TRUE(reviews);
    EXPECT_TRUE(reviews->startsWith(R"({"id":4,)")) << "a store tool doesn't wait";
    spinFor(200);
    EXPECT_TRUE(first.quiet(0ms)) << "nothing from the derived value before it is published";
    EXPECT_FALSE(controller->loaded());

    held.release();
    const auto apps = reply(first);
    ASSERT_TRUE(apps);
    EXPECT_TRUE(apps->startsWith(R"({"id":1,)")) << apps->toStdString();
    EXPECT_TRUE(apps->contains(R"(\"downloads_30d\":42)")) << apps->toStdString();
    const auto ping = reply(first);
    ASSERT_TRUE(ping);
    EXPECT_TRUE(ping->startsWith(R"({"id":2,)")) << "replies keep the order of the requests";

    // Once published there is nothing to wait for.
    for (const char* tool : {"portfolio", "suggestions", "releases"}) {
        ASSERT_TRUE(MCP::writeAll(second.fd(), callLine(5, tool)));
        EXPECT_TRUE(reply(second, 2000)) << tool;
    }
    ::close(first.fd());
    ::close(second.fd());
}

TEST_F(ServerTest, StoppingTheServerEndsTheWaitForTheFirstValue)
{
    HeldComputation held;
    startUnpublished(held);
    // The stop is for good; the tests after this one need their live requests.
    const std::shared_ptr<void> restart(nullptr, [](void*) { MCP::restartLiveRequestsForTesting(); });
    LineReader client(connectTo(socket()));
    ASSERT_GE(client.fd(), 0);
    ASSERT_TRUE(MCP::writeAll(client.fd(), callLine(1, "apps")));
    spinFor(100);

    auto answered = std::make_shared<QJsonObject>();
    QCoro::Task<> direct = callInto(QStringLiteral("suggestions"), {}, *controller, answered);
    MCP::shutDownServer();
    EXPECT_TRUE(spinUntil([&] { return !answered->isEmpty(); }, 2000)) << "the wait went on after the stop";
    EXPECT_EQ(toolText(*answered), closing) << "never the figures of a value not yet published";
    EXPECT_TRUE(answered->value("isError").toBool());
    EXPECT_TRUE(client.atEnd(2s)) << "the connection closes without an answer";
    EXPECT_FALSE(controller->loaded());
    ::close(client.fd());
}

TEST_F(ServerTest, AControllerThatGoesEndsTheWaitForTheFirstValue)
{
    // Its first computation is only posted: it never starts, so nothing publishes.
    auto doomed = std::make_unique<SyncController>(container, false);
    auto answered = std::make_shared<QJsonObject>();
    QCoro::Task<> call = callInto(QStringLiteral("apps"), {}, *doomed, answered);
    EXPECT_TRUE(answered->isEmpty());
    doomed.reset();
    EXPECT_TRUE(spinUntil([&] { return !answered->isEmpty(); }, 5000));
    EXPECT_EQ(toolText(*answered), closing);
    EXPECT_TRUE(answered->value("isError").toBool());
}

TEST_F(ServerTest, TheWaitForTheFirstValueHasABound)
{
    HeldComputation held;
    startUnpublished(held);
    MCP::setFirstValueWaitForTesting(50ms);
    const std::shared_ptr<void> restore(nullptr, [](void*) { MCP::setFirstValueWaitForTesting(30s); });
    for (const char* tool : {"apps", "portfolio", "suggestions", "releases"}) {
        auto answered = std::make_shared<QJsonObject>();
        QCoro::Task<> call = callInto(QString::fromLatin1(tool), {}, *controller, answered);
        EXPECT_TRUE(spinUntil([&] { return !answered->isEmpty(); }, 10000)) << tool;
        EXPECT_EQ(toolText(*answered), "Quillfen is still computing its figures; ask again in a moment.") << tool;
        EXPECT_TRUE(answered->value("isError").toBool()) << tool;
    }
    EXPECT_FALSE(controller->loaded());
    held.release();
}

TEST_F(ServerTest, ReadsMoreOnlyOnceTheLinesBeforeAreAnswered)
{
    HeldComputation held;
    startUnpublished(held);
    const int fd = connectTo(socket());
    ASSERT_GE(fd, 0);
    // What the socket itself holds stays well below the bound below, whatever the system's default.
    const int buffer = 64 * 1024;
    ASSERT_EQ(::setsockopt(fd, SOL_SOCKET, SO_SNDBUF, &buffer, sizeof buffer), 0);
    // A call that has to wait, then far more pings than one read takes.
    const QByteArray ping = R"({"id":2,"method":"ping"})" "\n";
    const int pings = 32 * 1024;
    const QByteArray requests = callLine(1, "apps") + ping.repeated(pings);
    const qsizetype sentWhileWaiting = sendWhileServing(fd, requests, 300);
    EXPECT_LT(sentWhileWaiting, 384 * 1024) << "the application read on while the first line waited";

    held.release();
    QByteArray replies;
    EXPECT_EQ(sendWhileServing(fd, requests.mid(sentWhileWaiting), 5000, &replies),
              requests.size() - sentWhileWaiting);
    EXPECT_TRUE(spinUntil([&] {
        drain(fd, replies);
        return replies.count('\n') == pings + 1;
    }, 30000)) << replies.count('\n');
    EXPECT_TRUE(replies.startsWith(R"({"id":1,)"));
    EXPECT_TRUE(replies.endsWith(R"({"id":2,"jsonrpc":"2.0","result":{}})" "\n"));
    ::close(fd);
}

TEST_F(ServerTest, ClosesAConnectionWhoseLineOutgrowsTheLimit)
{
    constexpr qsizetype limit = 4 * 1024 * 1024;
    switchTo(true);
    const int fd = connectTo(socket());
    ASSERT_GE(fd, 0);
    // A line of the limit's length is still a request.
    QByteArray padded = R"({"id":1,"method":"ping","params":{"pad":")";
    padded += QByteArray(limit - padded.size() - 3, 'x') + R"("}})";
    ASSERT_EQ(padded.size(), limit);
    QByteArray replies;
    ::testing::internal::CaptureStderr();
    EXPECT_EQ(sendWhileServing(fd, padded + '\n', 5000, &replies), limit + 1);
    EXPECT_TRUE(spinUntil([&] {
        drain(fd, replies);
        return replies.contains('\n');
    }));
    EXPECT_EQ(replies, R"({"id":1,"jsonrpc":"2.0","result":{}})" "\n");

    // One byte more without its line feed: the connection closes, with one line to say so.
    sendWhileServing(fd, QByteArray(limit + 1, 'y'), 2000);
    bool closed = false;
    EXPECT_TRUE(spinUntil([&] {
        char byte;
        const ssize_t got = ::recv(fd, &byte, 1, MSG_DONTWAIT);
        closed = got == 0 || (got < 0 && errno != EAGAIN);
        return closed;
    }));
    const std::string printed = ::testing::internal::GetCapturedStderr();
    EXPECT_EQ(printed, "MCP: closed a connection whose request line passed 4194304 bytes\n");
    ::close(fd);

    LineReader other(connectTo(socket()));
    ASSERT_TRUE(MCP::writeAll(other.fd(), R"({"id":1,"method":"ping"})" "\n"));
    EXPECT_EQ(reply(other), R"({"id":1,"jsonrpc":"2.0","result":{}})" "\n") << "the server goes on";
    ::close(other.fd());
}

// Sixteen clients that take their replies keep their places: a seventeenth is told why it is
// refused, and a relay passes that on as the answer to its call.
TEST_F(ServerTest, RefusesASeventeenthWhileSixteenTakeTheirReplies)
{
    switchTo(true);
    ASSERT_TRUE(spinUntil([] { return MCP::openConnections() == 0; })) << "the tests before closed theirs";
    std::vector<LineReader> open;
    const std::shared_ptr<void> closeAll(nullptr, [&open](void*) {
        for (const LineReader& client : open)
            ::close(client.fd());
    });
    // One at a time: the server accepts only while the event loop runs, and its backlog is short.
    for (int i = 1; i <= 16; ++i) {
        open.emplace_back(connectTo(socket()));
        ASSERT_GE(open.back().fd(), 0);
        ASSERT_TRUE(MCP::writeAll(open.back().fd(), R"({"id":1,"method":"ping"})" "\n"));
        ASSERT_EQ(reply(open.back()), R"({"id":1,"jsonrpc":"2.0","result":{}})" "\n");
        ASSERT_EQ(MCP::openConnections(), i);
    }

    ::testing::internal::CaptureStderr();
    LineReader extra(connectTo(socket()));
    ASSERT_GE(extra.fd(), 0);
    EXPECT_EQ(reply(extra), refusal);
    EXPECT_TRUE(spinUntil([&] { return extra.atEnd(0ms); })) << "then the seventeenth is closed";
    ::close(extra.fd());

    RelayRun relay;
    relay.send(toolCall(2));
    std::optional<QByteArray> relayed;
    EXPECT_TRUE(spinUntil([&] { return (relayed = relay.output().readLine(0ms)).has_value(); }));
    EXPECT_EQ(relayed, R"({"id":2,"jsonrpc":"2.0","result":{"content":[{"text":"Quillfen is already serving 16 assistant )"
                       R"(connections; close one and ask again.","type":"text"}],"isError":true}})" "\n");
    EXPECT_EQ(::testing::internal::GetCapturedStderr(), "MCP: closed a connection beyond the 16 open at once\n"
                                                        "MCP: closed a connection beyond the 16 open at once\n");
    EXPECT_EQ(MCP::openConnections(), 16);

    // One of them goes: there is room again, and the relay's next call connects anew.
    ::close(open.back().fd());
    open.pop_back();
    ASSERT_TRUE(spinUntil([] { return MCP::openConnections() == 15; }));
    relay.send(toolCall(3));
    EXPECT_TRUE(spinUntil([&] { return (relayed = relay.output().readLine(0ms)).has_value(); }));
    ASSERT_TRUE(relayed);
    EXPECT_TRUE(relayed->startsWith(R"({"id":3,"jsonrpc":"2.0","result":{"content":[{"text":"{\"apps\":0,)"))
        << relayed->toStdString();
    relay.endInput();
    EXPECT_TRUE(spinUntil([&] { return relay.waitFinished(0ms); }));
}

// Clients that write and never read: each makes the server hold no more than its bound, and
// gives its place to a fresh client at once, the one that has waited longest first; the rest go
// once their replies have waited the stall limit.
TEST_F(ServerTest, ClientsThatNeverReadGiveTheirPlacesBack)
{
    switchTo(true);
    ASSERT_TRUE(spinUntil([] { return MCP::openConnections() == 0; })) << "the tests before closed theirs";
    const std::shared_ptr<void> restore(nullptr, [](void*) { MCP::setStallLimitForTesting(30s); });
    // Until the stall limit's own turn below, no client may outlast it, however slowly a busy
    // machine connects the sixteen.
    MCP::setStallLimitForTesting(std::chrono::hours(1));
    qsizetype replyBytes = 0;
    {
        LineReader reader(connectTo(socket()));
        ASSERT_TRUE(MCP::writeAll(reader.fd(), listRequest));
        const auto list = reply(reader);
        ASSERT_TRUE(list);
        replyBytes = list->size();
        ::close(reader.fd());
        ASSERT_TRUE(spinUntil([] { return MCP::openConnections() == 0; }));
    }
    // Far more replies than the server lets wait, in requests the socket takes at once.
    const QByteArray requests = listRequest.repeated(1024);
    ASSERT_GT(replyBytes * 1024, 8 * unsentCap);
    const qsizetype bound = unsentCap + replyBytes + readChunk;

    std::vector<int> hogs;
    const std::shared_ptr<void> closeAll(nullptr, [&hogs](void*) {
        for (const int fd : hogs)
            ::close(fd);
    });
    qsizetype mostHeld = 0;
    const auto holding = [&](qsizetype bytes) {
        mostHeld = std::max(mostHeld, MCP::heldBytes());
        return MCP::heldBytes() >= bytes;
    };
    // One after another, so that the first has waited longest; each accepted before the next
    // connects, as the server's backlog is short.
    for (int i = 1; i <= 16; ++i) {
        hogs.push_back(connectTo(socket()));
        ASSERT_GE(hogs.back(), 0);
        ASSERT_TRUE(spinUntil([i] { return MCP::openConnections() == i; }));
        ASSERT_TRUE(MCP::writeAll(hogs.back(), requests));
        ASSERT_TRUE(spinUntil([&] { return holding(i * unsentCap); })) << i << ": " << MCP::heldBytes();
    }
    EXPECT_LE(MCP::heldBytes(), 16 * bound);

    ::testing::internal::CaptureStderr();
    QElapsedTimer timer;
    timer.start();
    LineReader fresh(connectTo(socket()));
    ASSERT_GE(fresh.fd(), 0);
    ASSERT_TRUE(MCP::writeAll(fresh.fd(), R"({"id":1,"method":"ping"})" "\n"));
    std::optional<QByteArray> answer;
    EXPECT_TRUE(spinUntil([&] {
        holding(0);
        return (answer = fresh.readLine(0ms)).has_value();
    }));
    const qint64 elapsed = timer.elapsed();
    EXPECT_EQ(answer, R"({"id":1,"jsonrpc":"2.0","result":{}})" "\n");
    std::printf("[ figures  ] a fresh client beside 16 that never read was answered after %lld ms; the server "
                "held at most %lld KB for them (bound %lld KB)\n",
                static_cast<long long>(elapsed), static_cast<long long>(mostHeld / 1024),
                static_cast<long long>(16 * bound / 1024));
    EXPECT_EQ(::testing::internal::GetCapturedStderr(),
              "MCP: closed a connection that took none of its replies, to make room for a new one\n");
    EXPECT_EQ(MCP::openConnections(), 16);
    EXPECT_TRUE(closedByServer(hogs.front())) << "the one that has waited longest";
    EXPECT_LE(mostHeld, 16 * bound);

    // Past the stall limit the rest go too, each with a line; the fresh client, which reads, stays.
    ::testing::internal::CaptureStderr();
    MCP::setStallLimitForTesting(200ms);
    EXPECT_TRUE(spinUntil([] { return MCP::openConnections() == 1; })) << MCP::openConnections();
    std::string expected;
    for (int i = 0; i < 15; ++i)
        expected += "MCP: closed a connection that took none of its replies for 200 ms\n";
    EXPECT_EQ(::testing::internal::GetCapturedStderr(), expected);
    EXPECT_EQ(MCP::heldBytes(), 0);
    for (const int fd : hogs)
        EXPECT_TRUE(closedByServer(fd));
    ASSERT_TRUE(MCP::writeAll(fresh.fd(), R"({"id":2,"method":"ping"})" "\n"));
    EXPECT_EQ(reply(fresh), R"({"id":2,"jsonrpc":"2.0","result":{}})" "\n");
    ::close(fresh.fd());
}

// A client that takes its replies one at a time, far more slowly than the server makes them,
// keeps its place however long its replies wait in all, and gets every one.
TEST_F(ServerTest, AClientThatReadsSlowlyKeepsItsPlace)
{
    switchTo(true);
    const auto limit = 1500ms;
    MCP::setStallLimitForTesting(limit);
    const std::shared_ptr<void> restore(nullptr, [](void*) { MCP::setStallLimitForTesting(30s); });
    const int fd = connectTo(socket());
    ASSERT_GE(fd, 0);
    const int lines = 80;
    ASSERT_TRUE(MCP::writeAll(fd, listRequest.repeated(lines)));
    ::testing::internal::CaptureStderr();
    QElapsedTimer timer;
    timer.start();
    int read = 0;
    for (; read < lines; ++read) {
        const auto line = readOneLine(fd);
        if (!line || !line->startsWith(R"({"id":7,"jsonrpc":"2.0","result":{"tools":[)"))
            break;
        spinFor(50); // the client's pace, far within the limit
    }
    const qint64 elapsed = timer.elapsed();
    EXPECT_EQ(read, lines) << "closed after " << elapsed << " ms";
    EXPECT_GT(elapsed, 2 * limit.count()) << "the last replies waited longer than the limit";
    EXPECT_EQ(::testing::internal::GetCapturedStderr(), "");
    EXPECT_FALSE(closedByServer(fd));
    ::close(fd);
}

// Far more replies than the application lets wait unread: it holds no more than its bound while
// they wait, and goes on as they are read.
TEST_F(ServerTest, GoesOnAnsweringAsItsPiledUpRepliesAreRead)
{
    switchTo(true);
    const int fd = connectTo(socket());
    ASSERT_GE(fd, 0);
    const QByteArray ping = R"({"id":8,"method":"ping"})" "\n";
    const int lines = 2000;
    const QByteArray requests = listRequest.repeated(lines - 1) + ping;
    ASSERT_LT(requests.size(), readChunk) << "the server takes them all in one read";
    ASSERT_TRUE(MCP::writeAll(fd, requests));
    qsizetype mostHeld = 0;
    const auto held = [&] {
        mostHeld = std::max(mostHeld, MCP::heldBytes());
        return MCP::heldBytes();
    };
    ASSERT_TRUE(spinUntil([&] { return held() >= unsentCap; })) << MCP::heldBytes();

    QByteArray replies;
    // Two thousand answers can take over a minute on a loaded machine.
    EXPECT_TRUE(spinUntil([&] {
        held();
        drain(fd, replies);
        return replies.count('\n') == lines;
    }, 300000)) << replies.count('\n');
    const qsizetype longest = replies.indexOf('\n') + 1;
    EXPECT_GT(replies.size(), 8 * unsentCap) << "the replies are more than the application lets wait";
    EXPECT_LE(mostHeld, unsentCap + longest + requests.size());
    EXPECT_TRUE(replies.endsWith(R"({"id":8,"jsonrpc":"2.0","result":{}})" "\n"));
    EXPECT_EQ(MCP::heldBytes(), 0);
    ::close(fd);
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
        // The server may have closed the connection before the ping went out: refused already.
        const ssize_t sent = ::send(fd, ping, sizeof ping - 1, MSG_NOSIGNAL);
        if (sent < 0 ? errno != EPIPE && errno != ECONNRESET : sent != ssize_t(sizeof ping - 1))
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
