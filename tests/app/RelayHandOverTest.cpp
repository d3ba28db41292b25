// The real executable: the relay starts the windowed application in the background and hands
// later calls to it.

#include "assistant/RelayHarness.h"

#include "assistant/Protocol.h"
#include "support/ChildReaper.h"
#include "support/TempHome.h"


#include <gtest/gtest.h>

#include <fcntl.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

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

Started start(const QList<QByteArray>& arguments)
{
    QList<QByteArray> environment;
    for (char** entry = environ; *entry; ++entry) {
        if (!QByteArray(*entry).startsWith("DBUS_SESSION_BUS_ADDRESS="))
            environment.append(*entry);
    }
    environment.append(noBus);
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

} // namespace
} // namespace qf
