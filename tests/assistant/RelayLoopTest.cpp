/*
 * Runs the relay loop against an application that the test plays by hand. Requests go in through
 * RelayRun::send, arrive on a connection accepted from SocketServer, and the replies are read back
 * from relay.output(). It is a line to forward that makes the relay connect or launch, so the
 * tests send first and accept afterwards. The fixture gives each test a home of its own with
 * access switched on, and the tests close accepted descriptors themselves because LineReader
 * doesn't.
 */
#include "RelayHarness.h"

#include "assistant/Protocol.h"
#include "platform/InstanceLock.h"
#include "support/TempHome.h"

#include <QDir>
#include <QJsonDocument>
#include <QJsonObject>

#include <gtest/gtest.h>

#include <sys/socket.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <memory>
#include <mutex>
#include <optional>
#include <thread>
#include <vector>

namespace qf {
namespace {

using namespace test;

const QByteArray notRunning = "Quillfen isn't running and couldn't be started. Open Quillfen, then try again.";

// The text goes in as it is, so it must not need JSON escaping. Replies are compared byte for
// byte.
QByteArray replyTo(int id, const QByteArray& text = "ok")
{
    return "{\"id\":" + QByteArray::number(id) + ",\"jsonrpc\":\"2.0\",\"result\":{\"text\":\"" + text + "\"}}\n";
}

bool sendAll(int fd, const QByteArray& bytes)
{
    return MCP::writeAll(fd, bytes);
}

class RelayLoopTest : public ::testing::Test
{
protected:
    // m_home already exists when this runs, so the switch lands in the temporary home.
    void SetUp() override { setAccess(true); }

    QString socketPath() const { return m_home.file("mcp.sock"); }

    TempHome m_home;
};

TEST_F(RelayLoopTest, ForwardsLinesAsReceivedAndCopiesRepliesWhole)
{
    // Listens before the first line is sent; otherwise the relay would find nothing and launch,
    // and the count at the end would not be 0.
    SocketServer server(socketPath());
    ASSERT_TRUE(server.listening());
    RelayRun relay;

    // A carriage return before the line feed stays part of the line.
    const QByteArray first = toolCall(1).chopped(1) + "\r\n";
    relay.send(first);
    LineReader app(server.accept());
    ASSERT_GE(app.fd(), 0);
    EXPECT_EQ(app.readLine(), first.chopped(2) + "\r\n");

    // Pipelined: both requests reach the application before it answers either.
    relay.send(toolCall(2) + toolCall(3));
    EXPECT_EQ(app.readLine(), toolCall(2));
    EXPECT_EQ(app.readLine(), toolCall(3));

    // Replies come out as whole lines however the application's writes are cut.
    const QByteArray big = replyTo(2, QByteArray(200000, 'x'));
    // The middle reply is larger than LineReader's 65536-byte chunk, so no single read can return
    // it whole.
    const QByteArray replies = replyTo(1) + big + replyTo(3);
    // Written from a second thread, since these writes may block until the test reads the relay's
    // output. The first 7001 bytes hold all of reply 1 and the beginning of the big one, so the
    // cuts don't follow the lines.
    std::thread writer([&] {
        for (qsizetype at = 0; at < replies.size(); at += 7001)
            sendAll(app.fd(), replies.mid(at, 7001));
    });
    EXPECT_EQ(relay.output().readLine(), replyTo(1));
    EXPECT_EQ(relay.output().readLine(), big);
    EXPECT_EQ(relay.output().readLine(), replyTo(3));
    // The thread uses app and replies by reference, so it has to end before the descriptor is
    // closed.
    writer.join();
    EXPECT_EQ(relay.launches(), 0);
    ::close(app.fd());
}

TEST_F(RelayLoopTest, ResendsTheCallOnANewConnectionWhenTheApplicationWentAway)
{
    // Created before there is a server, which is fine: without a line to forward the relay neither
    // connects nor launches.
    RelayRun relay;
    {
        // Leaving this block removes the socket file, so the next server can take the same path
        // while the relay's first connection is dead.
        SocketServer server(socketPath());
        relay.send(toolCall(1));
        LineReader app(server.accept());
        ASSERT_EQ(app.readLine(), toolCall(1));
        ASSERT_TRUE(sendAll(app.fd(), replyTo(1)));
        ASSERT_EQ(relay.output().readLine(), replyTo(1));
        ::close(app.fd());
    }
    SocketServer server(socketPath());
    relay.send(toolCall(2));
    LineReader app(server.accept());
    // The call arrives whole on the new connection, and the launch count of 0 shows that
    // reconnecting was enough.
    ASSERT_EQ(app.readLine(), toolCall(2));
    ASSERT_TRUE(sendAll(app.fd(), replyTo(2)));
    EXPECT_EQ(relay.output().readLine(), replyTo(2));
    EXPECT_TRUE(relay.output().quiet(100ms)) << "only the normal reply reaches the assistant";
    EXPECT_EQ(relay.launches(), 0);
    ::close(app.fd());
}

// A failed write gives up a connection whose replies are still on their way: they must come out
// once each and whole, while the resent line goes over the next connection.
TEST_F(RelayLoopTest, RepliesQueuedOnAFailedConnectionComeOutOnceAndWhole)
{
    SocketServer server(socketPath());
    RelayRun relay;
    // One plain exchange first, so that each round starts on an open connection.
    relay.send(toolCall(0));
    LineReader app(server.accept());
    ASSERT_EQ(app.readLine(), toolCall(0));
    ASSERT_TRUE(sendAll(app.fd(), replyTo(0)));
    ASSERT_EQ(relay.output().readLine(), replyTo(0));

    const QByteArray padding(20000, 'p');
    // Repeated because the outcome depends on timing between the relay's reading and its failed
    // write. Each round uses three IDs of its own, such as 10, 11 and 12 in the first, so a reply
    // from an earlier round would stand out.
    for (int round = 1; round <= 200; ++round) {
        const int id = round * 10;
        relay.send(toolCall(id));
        ASSERT_EQ(app.readLine(), toolCall(id)) << round;
        const QByteArray queued = replyTo(id, "a" + padding) + replyTo(id + 1, "b" + padding);
        ASSERT_TRUE(sendAll(app.fd(), queued));
        // The application stops reading: the relay's next write fails while the replies wait.
        ::shutdown(app.fd(), SHUT_RD);
        // After the shutdown this write fails at the relay, while what the application had already
        // sent stays readable. The line has to turn up on the next connection.
        relay.send(toolCall(id + 2));
        LineReader next(server.accept());
        ASSERT_GE(next.fd(), 0) << round;
        ASSERT_EQ(next.readLine(), toolCall(id + 2)) << round;
        ASSERT_TRUE(sendAll(next.fd(), replyTo(id + 2)));
        ::close(app.fd());
        // Copies the descriptor and the buffer. The old descriptor was closed just before, so app
        // now stands for the open connection.
        app = next;

        // Replies from two connections may come out in either order, so both lists are sorted.
        // Equal lists mean that nothing was lost, doubled or cut.
        QList<QByteArray> seen;
        for (int i = 0; i < 3; ++i) {
            auto line = relay.output().readLine();
            ASSERT_TRUE(line) << round;
            seen.append(*line);
        }
        QList<QByteArray> expected{replyTo(id, "a" + padding), replyTo(id + 1, "b" + padding), replyTo(id + 2)};
        std::sort(seen.begin(), seen.end());
        std::sort(expected.begin(), expected.end());
        ASSERT_EQ(seen, expected) << round;
    }
    // A surplus reply from the last round has no later round to disturb, so it is looked for here.
    EXPECT_TRUE(relay.output().quiet(50ms));
    EXPECT_EQ(relay.launches(), 0);
    ::close(app.fd());
}

// The calls still owed when the application closes the connection are answered by the relay:
// with the application's own reason when it said one (it had no place for the connection), else
// as a quit.
TEST_F(RelayLoopTest, AnswersEveryOwedCallWhenTheApplicationGoes)
{
    const QByteArray quit = "Quillfen quit while answering; ask again to start it.";
    const QByteArray busy = "Quillfen is already serving 16 assistant connections; close one and ask again.";
    // In the second case the last words are an error with a null id, which belongs to no call. The
    // relay passes its message on inside the replies it owes.
    const struct
    {
        const char* what;
        QByteArray lastWords; // written before the close
        QByteArray text;
    } cases[] = {
        {"it dies", {}, quit},
        {"it refuses the connection", R"({"error":{"code":-32000,"message":")" + busy + R"("},"id":null,"jsonrpc":"2.0"})" "\n", busy},
    };
    // One server and one relay serve both cases, so the second also needs the relay to connect
    // again after the first close. The IDs run on: 1 and 2, then 3 and 4, then 5 for the call at
    // the end.
    SocketServer server(socketPath());
    RelayRun relay;
    int id = 0;
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        const QByteArray listing = R"({"jsonrpc":"2.0","id":"r","method":"resources/list"})" "\n";
        id += 2;
        // Three requests in one write. The first gets its answer below, which leaves the listing
        // and the second tool call owed.
        relay.send(toolCall(id - 1) + listing + toolCall(id));
        LineReader app(server.accept());
        ASSERT_EQ(app.readLine(), toolCall(id - 1));
        ASSERT_EQ(app.readLine(), listing);
        ASSERT_EQ(app.readLine(), toolCall(id));
        ASSERT_TRUE(sendAll(app.fd(), replyTo(id - 1) + c.lastWords));
        EXPECT_EQ(relay.output().readLine(), replyTo(id - 1));
        ::close(app.fd()); // with two calls unanswered

        // The owed replies come in the order of the requests, each in the form its method calls
        // for: an error object for the listing, a result with isError for the tool call.
        EXPECT_EQ(relay.output().readLine(),
                  R"({"error":{"code":-32603,"message":")" + c.text + R"("},"id":"r","jsonrpc":"2.0"})" "\n");
        EXPECT_EQ(relay.output().readLine(), R"({"id":)" + QByteArray::number(id)
                      + R"(,"jsonrpc":"2.0","result":{"content":[{"text":")" + c.text + R"(","type":"text"}],"isError":true}})" "\n");
        EXPECT_TRUE(relay.output().quiet(50ms)) << "each once, and the application's last words not as such";
    }

    // The next call connects again.
    relay.send(toolCall(++id));
    LineReader again(server.accept());
    ASSERT_EQ(again.readLine(), toolCall(id));
    ASSERT_TRUE(sendAll(again.fd(), replyTo(id)));
    EXPECT_EQ(relay.output().readLine(), replyTo(id));
    EXPECT_EQ(relay.launches(), 0);
    ::close(again.fd());
}

// Two relays that find nothing at once: one launches, the other waits for its socket. The
// application takes a while to listen, as a real one does, so a relay that didn't wait would
// launch a second.
TEST_F(RelayLoopTest, TwoRelaysStartingTogetherLaunchOnce)
{
    std::atomic<int> launches = 0;
    // Guards application and starting, which the relay threads, the start-up threads and the test
    // all touch.
    std::mutex started;
    std::optional<SocketServer> application;
    std::vector<std::thread> starting;
    // Takes the threads out under the lock but joins them without it: a start-up thread needs the
    // same lock to finish, so joining while holding it would deadlock.
    const auto joinStarting = [&] {
        std::vector<std::thread> done;
        {
            const std::lock_guard lock(started);
            done.swap(starting);
        }
        for (std::thread& thread : done)
            thread.join();
    };
    // Runs joinStarting when the test leaves, also after a failed ASSERT, because destroying a
    // thread that is still joinable ends the process. It is declared after what it uses, so it
    // runs before those are destroyed.
    const std::shared_ptr<void> joinAtEnd(nullptr, [&](void*) { joinStarting(); });
    MCP::RelayOptions options;
    // 500 tries 10 ms apart give a relay about 5 s, far more than the 200 ms that the application
    // takes to listen.
    options.tries = 500;
    options.interval = 10ms;
    options.endWait = 500ms;
    // Returns at once and leaves the start-up to another thread, so the relay has to do the
    // waiting.
    options.launch = [&] {
        ++launches;
        const std::lock_guard lock(started);
        starting.emplace_back([&] {
            std::this_thread::sleep_for(200ms); // its start-up
            const std::lock_guard lock(started);
            // A second launch would leave the first server in place; it shows in the count
            // instead.
            if (!application)
                application.emplace(socketPath());
        });
    };
    for (int round = 0; round < 20; ++round) {
        SCOPED_TRACE(round);
        launches = 0;
        {
            // Both relays are gone at the end of this block, so the count checked after it can't
            // grow any more.
            RelayRun first(options);
            RelayRun second(options);
            first.send(toolCall(1));
            second.send(toolCall(2));
            SocketServer* server = nullptr;
            const auto deadline = std::chrono::steady_clock::now() + 20s;
            while (!server && std::chrono::steady_clock::now() < deadline) {
                {
                    const std::lock_guard lock(started);
                    // The pointer stays good after the lock is released: a round sets application
                    // once and resets it at its very end.
                    server = application ? &*application : nullptr;
                }
                std::this_thread::sleep_for(1ms);
            }
            ASSERT_TRUE(server) << "a relay launched";
            QList<QByteArray> lines;
            for (int i = 0; i < 2; ++i) {
                LineReader app(server->accept(20s));
                ASSERT_GE(app.fd(), 0);
                const auto line = app.readLine();
                ASSERT_TRUE(line);
                lines.append(*line);
                ::close(app.fd());
            }
            // Either relay may connect first.
            std::sort(lines.begin(), lines.end());
            EXPECT_EQ(lines, (QList<QByteArray>{toolCall(1), toolCall(2)}));
        }
        EXPECT_EQ(launches, 1);
        // Joined before the reset, or a late start-up could put its server into the next round.
        joinStarting();
        const std::lock_guard lock(started);
        application.reset();
    }
}

TEST_F(RelayLoopTest, NothingListeningLaunchesOnceThenGivesUp)
{
    RelayRun relay;
    // There is no server, so the relay launches, finds nothing in its three tries and answers the
    // call itself. For a tool call that is a result with isError.
    relay.send(toolCall(1));
    const auto toolReply = relay.output().readLine();
    ASSERT_TRUE(toolReply);
    EXPECT_EQ(*toolReply,
              "{\"id\":1,\"jsonrpc\":\"2.0\",\"result\":{\"content\":[{\"text\":\"" + notRunning
                  + "\",\"type\":\"text\"}],\"isError\":true}}\n");
    EXPECT_EQ(relay.launches(), 1);

    // Any other request gets a JSON-RPC error with the same text.
    relay.send(R"({"jsonrpc":"2.0","id":"r","method":"resources/list"})" "\n");
    EXPECT_EQ(relay.output().readLine(),
              R"({"error":{"code":-32603,"message":")" + notRunning + R"("},"id":"r","jsonrpc":"2.0"})" "\n");
    EXPECT_EQ(relay.launches(), 2) << "each forwarded line that finds nothing tries again";
}

TEST_F(RelayLoopTest, ARunningCopyIsNeverLaunchedAgain)
{
    // Holding the instance lock makes the application look like it is running, though nothing
    // listens. The relay may then report the failure but not launch. The lock is declared before
    // the relay and so outlives it.
    const auto running = InstanceLock::tryAcquire();
    ASSERT_TRUE(running);
    RelayRun relay;
    relay.send(toolCall(1));
    const auto reply = relay.output().readLine();
    ASSERT_TRUE(reply);
    EXPECT_TRUE(reply->contains(notRunning));
    EXPECT_EQ(relay.launches(), 0);
}

TEST_F(RelayLoopTest, ASocketPathTooLongIsNeverConnected)
{
    // 104 bytes: within what this system can bind, beyond what the relay and the application use.
    QString folder = m_home.path() + "/";
    const QString name = "/mcp.sock";
    // Pads the folder name so that folder and file name come to exactly 104 bytes, one more than
    // the longest path socketAddress accepts.
    folder += QString(104 - folder.size() - name.size(), 'h');
    ASSERT_TRUE(QDir().mkpath(folder));
    ASSERT_EQ((folder + name).toUtf8().size(), 104);
    qputenv("QUILLFEN_HOME", folder.toUtf8());
    // The switch lives in the home's settings file, so the new home needs it set again; without it
    // the relay would answer that access is off.
    setAccess(true);
    SocketServer server(folder + name);
    // A server does listen on this path, so the refusal below comes from its length and not from a
    // missing socket.
    ASSERT_TRUE(server.listening());

    RelayRun relay;
    relay.send(toolCall(1));
    const auto reply = relay.output().readLine();
    ASSERT_TRUE(reply);
    EXPECT_TRUE(reply->contains(notRunning));
    EXPECT_EQ(relay.launches(), 1);
    // With no time to wait, this shows that no connection is queued.
    EXPECT_LT(server.accept(0ms), 0);
    qputenv("QUILLFEN_HOME", m_home.path().toUtf8());
}

TEST_F(RelayLoopTest, AccessSwitchedOffKeepsTheOpenConnection)
{
    SocketServer server(socketPath());
    RelayRun relay;
    relay.send(toolCall(1));
    LineReader app(server.accept());
    ASSERT_EQ(app.readLine(), toolCall(1));

    // Switched off after the connection was opened: the second call still goes through, and
    // answering it is left to the application.
    setAccess(false);
    relay.send(toolCall(2));
    EXPECT_EQ(app.readLine(), toolCall(2));
    EXPECT_TRUE(relay.output().quiet(50ms)) << "the relay does not answer for the application";
    ::close(app.fd());
}

TEST_F(RelayLoopTest, EndOfInputHalfClosesAndWaitsForOwedReplies)
{
    SocketServer server(socketPath());
    RelayRun relay;
    // The ping has no line feed, so it is still an unfinished line when the input ends.
    relay.send(toolCall(1) + R"({"id":2,"method":"ping"})");
    LineReader app(server.accept());
    ASSERT_EQ(app.readLine(), toolCall(1));
    relay.endInput();
    // atEnd also fails on leftover bytes, so this shows that the unfinished ping wasn't forwarded
    // either. The other direction is still open, and reply 1 goes through it.
    EXPECT_TRUE(app.atEnd()) << "the application sees the end of the requests";
    ASSERT_TRUE(sendAll(app.fd(), replyTo(1)));
    ::close(app.fd());
    EXPECT_EQ(relay.output().readLine(), replyTo(1));
    EXPECT_TRUE(relay.output().atEnd()) << "the unfinished ping is dropped";
    EXPECT_TRUE(relay.waitFinished());
}

TEST_F(RelayLoopTest, EndOfInputGivesUpOnASilentApplicationAfterTheWait)
{
    SocketServer server(socketPath());
    RelayRun relay;
    relay.send(toolCall(1));
    LineReader app(server.accept());
    ASSERT_EQ(app.readLine(), toolCall(1));
    relay.endInput();
    // The end wait is 500 ms, so the loop must still run after 300. The clock starts a little
    // after the input's end, hence the lower bound of 450 and not 500.
    const auto start = std::chrono::steady_clock::now();
    EXPECT_FALSE(relay.waitFinished(300ms));
    EXPECT_TRUE(relay.waitFinished(2s));
    EXPECT_GE(std::chrono::steady_clock::now() - start, 450ms);
    ::close(app.fd());
}

// Lines the relay answers itself leave nothing owed: the input's end ends it, whatever its end wait.
TEST_F(RelayLoopTest, OwingNothingEndsWithTheInput)
{
    setAccess(false);
    MCP::RelayOptions options;
    options.tries = 3;
    options.interval = 10ms;
    // Twice as long as the 60 s allowed below, so a relay that sat out its end wait would fail the
    // test.
    options.endWait = 2min;
    RelayRun relay(std::move(options));
    // The notification gets no reply, so the one line read next is the relay's own answer to the
    // call.
    relay.send(R"({"jsonrpc":"2.0","method":"notifications/initialized"})" "\n" + toolCall(1));
    ASSERT_TRUE(relay.output().readLine());
    relay.endInput();
    EXPECT_TRUE(relay.waitFinished(60s)) << "nothing was owed, so nothing to wait for";
}

TEST_F(RelayLoopTest, AccessOffAnswersWithoutConnecting)
{
    setAccess(false);
    // The server listens, so the relay could connect; the empty queue checked below shows that it
    // didn't try.
    SocketServer server(socketPath());
    RelayRun relay;
    relay.send(toolCall(1));
    const auto reply = relay.output().readLine();
    ASSERT_TRUE(reply);
    EXPECT_TRUE(reply->contains("AI assistant access is off."));
    EXPECT_LT(server.accept(0ms), 0);
    EXPECT_EQ(relay.launches(), 0);
}

} // namespace
} // namespace qf
