// The real executable: the relay starts the windowed application in the background and hands
// later calls to it.

#include "assistant/RelayHarness.h"

#include "assistant/Protocol.h"
#include "store/Entities.h"
#include "store/ModelContainer.h"
#include "store/ModelContext.h"
#include "store/StoreFile.h"
#include "support/ChildReaper.h"
#include "support/TempHome.h"

#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>

#include <gtest/gtest.h>

#include <algorithm>
#include <cerrno>
#include <csignal>
#include <cstdio>
#include <fcntl.h>
#include <memory>
#include <poll.h>
#include <spawn.h>
#include <sys/socket.h>
#include <sys/wait.h>
#include <thread>
#include <unistd.h>
#include <vector>

extern char** environ;

namespace qf {
namespace {

using namespace test;

// The application never reaches a developer's keyring.
const QByteArray noBus = "DBUS_SESSION_BUS_ADDRESS=unix:path=/nonexistent/quillfen-test-bus";

struct Started
{
    pid_t pid = -1;
    int input = -1;
    LineReader output;
};

Started start(const QList<QByteArray>& arguments, const QList<QByteArray>& extraEnvironment = {})
{
    QList<QByteArray> environment;
    QList<QByteArray> replaced{"DBUS_SESSION_BUS_ADDRESS="};
    for (const QByteArray& entry : extraEnvironment)
        replaced.append(entry.left(entry.indexOf('=') + 1));
    for (char** entry = environ; *entry; ++entry) {
        const QByteArray variable(*entry);
        if (std::none_of(replaced.begin(), replaced.end(), [&](const QByteArray& name) { return variable.startsWith(name); }))
            environment.append(variable);
    }
    environment.append(noBus);
    // Nothing reaches the real services.
    for (const char* name : {"QUILLFEN_ASC_URL", "QUILLFEN_LOOKUP_URL", "QUILLFEN_RATES_URL"})
        environment.append(QByteArray(name) + "=http://127.0.0.1:9");
    environment += extraEnvironment;
    std::vector<char*> envp;
    for (QByteArray& entry : environment)
        envp.push_back(entry.data());
    envp.push_back(nullptr);
    QList<QByteArray> args{QF_QUILLFEN};
    args += arguments;
    std::vector<char*> argv;
    for (QByteArray& argument : args)
        argv.push_back(argument.data());
    argv.push_back(nullptr);

    int input[2];
    int output[2];
    EXPECT_EQ(::pipe2(input, O_CLOEXEC), 0);
    EXPECT_EQ(::pipe2(output, O_CLOEXEC), 0);
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_adddup2(&actions, input[0], 0);
    posix_spawn_file_actions_adddup2(&actions, output[1], 1);
    Started started;
    EXPECT_EQ(posix_spawn(&started.pid, QF_QUILLFEN, &actions, nullptr, argv.data(), envp.data()), 0);
    posix_spawn_file_actions_destroy(&actions);
    ::close(input[0]);
    ::close(output[1]);
    started.input = input[1];
    started.output = LineReader(output[0]);
    return started;
}

int waitFor(pid_t pid)
{
    int status = -1;
    EXPECT_EQ(::waitpid(pid, &status, 0), pid);
    return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
}

const QByteArray statusCall = R"({"jsonrpc":"2.0","id":1,"method":"tools/call","params":{"name":"status"}})" "\n";
const QByteArray emptyStatus = R"({"id":1,"jsonrpc":"2.0","result":{"content":[{"text":"{\"apps\":0,\"connected\":false,\"demo\":false,\"last_synced\":null,)";

TEST(RelayHandOverTest, ARelayStartsTheApplicationOnceAndLeavesItRunning)
{
    TempHome home;
    ChildReaper reaper;
    setAccess(true);

    Started relay = start({"--mcp"});
    ASSERT_TRUE(MCP::writeAll(relay.input, statusCall));
    const auto reply = relay.output.readLine(30s);
    ASSERT_TRUE(reply);
    EXPECT_TRUE(reply->startsWith(emptyStatus)) << reply->toStdString();
    ::close(relay.input);
    EXPECT_EQ(waitFor(relay.pid), 0);
    EXPECT_TRUE(relay.output.atEnd(5s)) << "the application keeps no hold on the relay's output";

    const QList<pid_t> applications = ChildReaper::children();
    ASSERT_EQ(applications.size(), 1) << "the application, handed to this process when the relay ended";
    EXPECT_EQ(::kill(applications.first(), 0), 0);

    Started second = start({"--mcp"});
    ASSERT_TRUE(MCP::writeAll(second.input, statusCall));
    const auto again = second.output.readLine(30s);
    ASSERT_TRUE(again);
    EXPECT_TRUE(again->startsWith(emptyStatus));
    ::close(second.input);
    EXPECT_EQ(waitFor(second.pid), 0);
    EXPECT_EQ(ChildReaper::children(), applications) << "no second copy started";
    ::close(relay.output.fd());
    ::close(second.output.fd());
}

QByteArray callLine(int id, const char* tool)
{
    return R"({"jsonrpc":"2.0","id":)" + QByteArray::number(id) + R"(,"method":"tools/call","params":{"name":")"
        + tool + R"("}})" "\n";
}

const QByteArray initializeLine =
    R"({"jsonrpc":"2.0","id":0,"method":"initialize","params":{"protocolVersion":"2025-06-18"}})" "\n";

QJsonObject toolResult(const QByteArray& line)
{
    return QJsonDocument::fromJson(line).object().value("result").toObject();
}

QString toolText(const QByteArray& line)
{
    return toolResult(line).value("content").toArray().first().toObject().value("text").toString();
}

// Whether a process is gone altogether: reaped by its parent. A zombie isn't enough: the first
// thread shows as one while the others still end, and the sockets close only with the last.
bool gone(pid_t pid)
{
    return !QFile::exists(QStringLiteral("/proc/%1/stat").arg(pid));
}

// Ends a process of ours the way the desktop does at logout, and reaps it; a kill when it won't.
void endProcess(pid_t pid)
{
    ::kill(pid, SIGTERM);
    const auto deadline = std::chrono::steady_clock::now() + 30s;
    while (::waitpid(pid, nullptr, WNOHANG) == 0) {
        if (std::chrono::steady_clock::now() > deadline) {
            ::kill(pid, SIGKILL);
            ::waitpid(pid, nullptr, 0);
            return;
        }
        std::this_thread::sleep_for(5ms);
    }
}

TEST(RelayHandOverTest, ACallInFlightWhenTheApplicationDiesIsAnsweredAtOnce)
{
    TempHome home;
    ChildReaper reaper;
    setAccess(true);

    Started relay = start({"--mcp"});
    ASSERT_TRUE(MCP::writeAll(relay.input, initializeLine + callLine(1, "apps")));
    ASSERT_TRUE(relay.output.readLine(30s));
    const auto apps = relay.output.readLine(60s);
    ASSERT_TRUE(apps);
    EXPECT_FALSE(toolResult(*apps).value("isError").toBool()) << apps->toStdString();
    const QList<pid_t> launched = ChildReaper::childrenOf(relay.pid);
    ASSERT_EQ(launched.size(), 1) << "the relay started the application";
    const pid_t application = launched.first();

    // Stopped, it can't answer; the relay answers the ping only once the call before it is sent.
    ASSERT_EQ(::kill(application, SIGSTOP), 0);
    ASSERT_TRUE(MCP::writeAll(relay.input, callLine(2, "sales_summary") + R"({"jsonrpc":"2.0","id":3,"method":"ping"})" "\n"));
    EXPECT_EQ(relay.output.readLine(30s), R"({"id":3,"jsonrpc":"2.0","result":{}})" "\n");
    QElapsedTimer timer;
    timer.start();
    ASSERT_EQ(::kill(application, SIGKILL), 0);
    const auto answered = relay.output.readLine(30s);
    const qint64 elapsed = timer.elapsed();
    ASSERT_TRUE(answered);
    EXPECT_EQ(*answered, R"({"id":2,"jsonrpc":"2.0","result":{"content":[{"text":"Quillfen quit while answering; ask again to start it.","type":"text"}],"isError":true}})" "\n");
    EXPECT_LT(elapsed, 1000);
    std::printf("[ figures  ] the call in flight was answered %lld ms after the application died\n",
                static_cast<long long>(elapsed));

    // The next call starts it again. A dying process closes its connections before its listening
    // socket, so the call waits until the relay has reaped the old copy.
    const auto deadline = std::chrono::steady_clock::now() + 120s;
    while (!gone(application) && std::chrono::steady_clock::now() < deadline)
        std::this_thread::sleep_for(5ms);
    ASSERT_TRUE(gone(application));
    ASSERT_TRUE(MCP::writeAll(relay.input, statusCall));
    const auto again = relay.output.readLine(60s);
    ASSERT_TRUE(again);
    EXPECT_TRUE(again->startsWith(emptyStatus)) << again->toStdString();
    ::close(relay.input);
    EXPECT_EQ(waitFor(relay.pid), 0);
    ::close(relay.output.fd());
}

TEST(RelayHandOverTest, TwoRelaysStartingTogetherStartOneApplication)
{
    TempHome home;
    ChildReaper reaper;
    setAccess(true);
    {
        const auto container = ModelContainer::open(defaultStoreUrl());
        ASSERT_TRUE(container);
        const auto context = container->makeContext();
        context->insert(std::make_shared<TrackedApp>("1400000001", "com.example.ledger", "Ledger"));
        context->insert(std::make_shared<TrackedApp>("1400000002", "com.example.inkwell", "Inkwell"));
        context->save();
    }

    constexpr int rounds = 20;
    int answered = 0;
    int single = 0;
    qint64 slowest = 0;
    for (int round = 0; round < rounds; ++round) {
        SCOPED_TRACE(round);
        QElapsedTimer timer;
        timer.start();
        Started relays[2] = {start({"--mcp"}), start({"--mcp"})};
        for (Started& relay : relays)
            ASSERT_TRUE(MCP::writeAll(relay.input, initializeLine + callLine(1, "apps")));
        for (Started& relay : relays) {
            ASSERT_TRUE(relay.output.readLine(30s));
            const auto reply = relay.output.readLine(60s);
            ASSERT_TRUE(reply) << "the first call was answered";
            slowest = std::max(slowest, timer.elapsed());
            const QJsonArray apps = QJsonDocument::fromJson(toolText(*reply).toUtf8()).object().value("apps").toArray();
            QStringList seen;
            for (const QJsonValue& app : apps) {
                const QJsonObject row = app.toObject();
                seen.append(row.value("app_id").toString() + ' ' + row.value("name").toString() + ' '
                            + QString::number(row.value("downloads_30d").toInt(-1)));
            }
            const bool right = seen == QStringList{"1400000002 Inkwell 0", "1400000001 Ledger 0"};
            EXPECT_TRUE(right) << reply->toStdString();
            answered += right ? 1 : 0;
        }
        for (Started& relay : relays) {
            ::close(relay.input);
            EXPECT_EQ(waitFor(relay.pid), 0);
            ::close(relay.output.fd());
        }
        const QList<pid_t> left = ChildReaper::children();
        EXPECT_EQ(left.size(), 1) << "one application, handed to this process when the relays ended";
        single += left.size() == 1 ? 1 : 0;
        for (const pid_t pid : left)
            endProcess(pid);
    }
    std::printf("[ figures  ] %d cold starts of two relays: %d of %d first calls answered with the right apps, "
                "%d starts left exactly one application, the slowest first answer came after %lld ms\n",
                rounds, answered, 2 * rounds, single, static_cast<long long>(slowest));
    EXPECT_EQ(answered, 2 * rounds);
    EXPECT_EQ(single, rounds);
}

qint64 residentKb(pid_t pid)
{
    QFile status(QStringLiteral("/proc/%1/status").arg(pid));
    if (!status.open(QIODevice::ReadOnly))
        return -1;
    for (const QByteArray& line : status.readAll().split('\n')) {
        if (line.startsWith("VmRSS:"))
            return line.mid(6).trimmed().split(' ').first().toLongLong();
    }
    return -1;
}

int socketsOf(pid_t pid)
{
    const QString folder = QStringLiteral("/proc/%1/fd").arg(pid);
    int sockets = 0;
    for (const QString& fd : QDir(folder).entryList(QDir::System | QDir::NoDotAndDotDot)) {
        if (QFile::symLinkTarget(folder + '/' + fd).contains(QLatin1String("socket:[")))
            ++sockets;
    }
    return sockets;
}

int connectTo(const QString& path)
{
    const auto address = MCP::socketAddress(path);
    const int fd = ::socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0);
    if (::connect(fd, reinterpret_cast<const sockaddr*>(&*address), sizeof(sockaddr_un)) != 0) {
        ::close(fd);
        return -1;
    }
    return fd;
}

// Whether a socket has something to read (or its end) now.
bool readable(int fd)
{
    pollfd entry{fd, POLLIN, 0};
    return ::poll(&entry, 1, 0) == 1;
}

// Programs that write requests and never read a reply: the application answers each only so far,
// refuses those beyond its places with a line that says why, and serves a fresh client at once,
// in the place of the one that has left its replies unread longest.
TEST(RelayHandOverTest, ClientsThatNeverReadLeaveTheApplicationSmall)
{
    TempHome home;
    ChildReaper reaper;
    setAccess(true);
    // The address sanitizer of a checking build holds freed memory back to catch late uses; what
    // it holds is not the application's, so it holds none here.
    QByteArray sanitizer = qgetenv("ASAN_OPTIONS");
    sanitizer += (sanitizer.isEmpty() ? "" : ":") + QByteArray("quarantine_size_mb=0");
    Started application = start({"-background"}, {"ASAN_OPTIONS=" + sanitizer});
    const QString socket = home.file("mcp.sock");
    int first = -1;
    for (int i = 0; i < 6000 && first < 0; ++i) {
        first = connectTo(socket);
        if (first < 0)
            std::this_thread::sleep_for(10ms);
    }
    ASSERT_GE(first, 0) << "the application listens";
    const QByteArray list = R"({"jsonrpc":"2.0","id":7,"method":"tools/list","params":{}})" "\n";
    {
        LineReader client(first);
        ASSERT_TRUE(MCP::writeAll(first, list));
        ASSERT_TRUE(client.readLine(30s));
        // Gone from the application's connections before the others come.
        const int sockets = socketsOf(application.pid);
        ::close(first);
        for (int i = 0; i < 6000 && socketsOf(application.pid) >= sockets; ++i)
            std::this_thread::sleep_for(10ms);
        ASSERT_LT(socketsOf(application.pid), sockets);
    }
    const qint64 before = residentKb(application.pid);

    std::vector<int> hogs;
    const std::shared_ptr<void> closeAll(nullptr, [&hogs](void*) {
        for (const int fd : hogs)
            ::close(fd);
    });
    for (int i = 0; i < 32; ++i) {
        hogs.push_back(connectTo(socket));
        ASSERT_GE(hogs.back(), 0);
    }
    // All connect before any writes, so that the sixteen places are taken by clients with nothing
    // unread yet: the others are refused, and each is told so.
    const QByteArray refusal = R"({"error":{"code":-32000,"message":"Quillfen is already serving 16 assistant )"
                               R"(connections; close one and ask again."},"id":null,"jsonrpc":"2.0"})" "\n";
    std::vector<int> accepted;
    int refused = 0;
    {
        const auto deadline = std::chrono::steady_clock::now() + 60s;
        while (std::count_if(hogs.begin(), hogs.end(), readable) < 16 && std::chrono::steady_clock::now() < deadline)
            std::this_thread::sleep_for(5ms);
        for (const int fd : hogs) {
            if (!readable(fd)) {
                accepted.push_back(fd);
                continue;
            }
            LineReader told(fd);
            EXPECT_EQ(told.readLine(5s), refusal);
            EXPECT_TRUE(told.atEnd(5s));
            ++refused;
        }
    }
    ASSERT_EQ(refused, 16) << "sixteen connections at once";
    // Each writes far more requests than the application lets their replies wait, and never
    // reads; then its replies wait unread.
    const QByteArray lines = list.repeated(1024);
    for (const int fd : accepted)
        ASSERT_TRUE(MCP::writeAll(fd, lines));
    {
        const auto deadline = std::chrono::steady_clock::now() + 120s;
        while (!std::all_of(accepted.begin(), accepted.end(), readable) && std::chrono::steady_clock::now() < deadline)
            std::this_thread::sleep_for(5ms);
        ASSERT_TRUE(std::all_of(accepted.begin(), accepted.end(), readable)) << "every one is answered";
    }

    // A fresh client is answered at once, in the place of the one that has waited longest.
    QElapsedTimer timer;
    timer.start();
    LineReader fresh(connectTo(socket));
    ASSERT_GE(fresh.fd(), 0);
    ASSERT_TRUE(MCP::writeAll(fresh.fd(), R"({"jsonrpc":"2.0","id":1,"method":"ping"})" "\n"));
    EXPECT_EQ(fresh.readLine(30s), R"({"id":1,"jsonrpc":"2.0","result":{}})" "\n");
    const qint64 answered = timer.elapsed();
    const qint64 after = residentKb(application.pid);
    const qsizetype written = qsizetype(accepted.size()) * lines.size();
    std::printf("[ figures  ] 32 clients that never read (%d refused with a line) wrote %lld KB; the application "
                "went from %lld KB to %lld KB resident (%+lld KB); a fresh client was answered after %lld ms\n",
                refused, static_cast<long long>(written / 1024), static_cast<long long>(before),
                static_cast<long long>(after), static_cast<long long>(after - before),
                static_cast<long long>(answered));
    EXPECT_LT(after - before, 64 * 1024);
    int closed = 0;
    for (const int fd : accepted) {
        // What it holds is read and thrown away: the end follows only on the closed one.
        char chunk[65536];
        ssize_t got;
        while ((got = ::recv(fd, chunk, sizeof chunk, MSG_DONTWAIT)) > 0) {
        }
        closed += (got == 0 || (got < 0 && errno != EAGAIN)) ? 1 : 0;
    }
    EXPECT_EQ(closed, 1) << "one gave its place";

    ::close(fresh.fd());
    ::close(application.input);
    endProcess(application.pid);
    ::close(application.output.fd());
}

} // namespace
} // namespace qf
