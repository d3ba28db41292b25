/*
 * Tests live calls at two levels: reading one object from a fake App Store Connect server, and a
 * slow tool call that travels through the running MCP server's Unix socket. The first test stores
 * each outcome, object or exception, so it can be examined once the coroutine has ended. The
 * second plays two clients in the same process as the server, so its waits spin the event loop to
 * let the server and the tool move on. A counter raised by the test's own tool shows when an
 * answer has arrived, even if nobody is left to receive it.
 */
#include "RelayHarness.h"

#include "assistant/LiveFrame.h"
#include "assistant/Protocol.h"
#include "assistant/Router.h"
#include "assistant/Server.h"
#include "connect/ASCError.h"
#include "store/Entities.h"
#include "support/ControllerHarness.h"
#include "support/FakeAppStoreConnect.h"

#include <QCoreApplication>
#include <QJsonDocument>

#include <gtest/gtest.h>

#include <sys/socket.h>
#include <unistd.h>

namespace qf {
namespace {

using namespace test;

// Both members empty is an outcome of its own: the read succeeded, but the answer's data was null.
struct Read
{
    std::optional<QJsonObject> object;
    std::exception_ptr error;
};

// The parameters are held by value or shared pointer because the coroutine outlives its first
// suspension. The flag is set last and on both paths, since the caller spins until it turns true.
QCoro::Task<> readInto(ASCClient client, QString path, std::shared_ptr<Read> read, std::shared_ptr<bool> done)
{
    try {
        QCoro::Task<std::optional<QJsonObject>> reading = MCP::getObject(client, path);
        read->object = co_await reading;
    } catch (...) {
        read->error = std::current_exception();
    }
    *done = true;
}

TEST(LiveFrameTest, GetObjectReadsTheDataObjectOrFails)
{
    TempHome home;
    FakeAppStoreConnect server;
    server.on("/v1/apps/1").reply(200, R"({"data":{"id":"1","type":"apps"}})");
    server.on("/v1/apps/2").reply(200, R"({"data":null})");
    server.on("/v1/apps/3").reply(200, "not json");
    server.on("/v1/apps/4").reply(404, "gone for good");
    const ASCClient client = ASCClient::fromCredentials(server.credentials());

    const auto read = [&](const QString& path) {
        auto result = std::make_shared<Read>();
        auto done = std::make_shared<bool>(false);
        QCoro::Task<> task = readInto(client, path, result, done);
        EXPECT_TRUE(spinUntil([&] { return *done; }));
        return *result;
    };
    const Read found = read("/v1/apps/1");
    ASSERT_FALSE(found.error);
    EXPECT_EQ(found.object, (QJsonObject{{"id", "1"}, {"type", "apps"}}));

    const Read none = read("/v1/apps/2");
    EXPECT_FALSE(none.error);
    EXPECT_FALSE(none.object);

    const Read unreadable = read("/v1/apps/3");
    ASSERT_TRUE(unreadable.error);
    // A 200 reply with an unreadable body is a format error, kept apart from the ASCError that a
    // failed status gives.
    EXPECT_THROW(std::rethrow_exception(unreadable.error), ResponseFormatError);

    const Read missing = read("/v1/apps/4");
    ASSERT_TRUE(missing.error);
    try {
        std::rethrow_exception(missing.error);
    } catch (const ASCError& error) {
        // The error carries the status, the requested path and the plain body as its message. Any
        // other exception type would pass this catch and fail the test.
        EXPECT_EQ(error.code, 404);
        EXPECT_EQ(error.path, "/v1/apps/4");
        EXPECT_EQ(error.message, "gone for good");
    }
}

class TwoConnectionsTest : public ControllerFixture
{
};

// Calls of the slow tool below that have had their answer from the fake server.
int slowCallsAnswered = 0;

// A slow live call on one connection holds up neither the other connection nor the application,
// and its reply goes with its connection when that closes first.
TEST_F(TwoConnectionsTest, ASlowCallHoldsUpNoOtherConnection)
{
    FakeAppStoreConnect server;
    Reply slow(200, R"({"data":{"id":"1"}})");
    // Leaves a window in which the second connection can be served while this answer is pending.
    slow.delay = 500ms;
    server.on("/v1/apps/100").reply(slow);
    server.credentials().save();
    // The calls below name this app once as Quill and once as 100, so both its name and its id
    // matter.
    context->insert(std::make_shared<TrackedApp>("100", "com.example.quill", "Quill"));
    context->save();
    startController();
    // The counter is global, so a repeated run in the same process would otherwise start from the
    // old count.
    slowCallsAnswered = 0;
    // The count goes up after the co_await, at the moment the tool resumes with its answer,
    // whether or not the caller is still connected.
    MCP::registerTool("products", MCP::ToolAnswer::CappedObject, [](MCP::ToolCall call) -> QCoro::Task<QJsonObject> {
        QCoro::Task<std::optional<QJsonObject>> reading = MCP::getObject(*call.client, "/v1/apps/" + call.app->appleID);
        const std::optional<QJsonObject> app = co_await reading;
        ++slowCallsAnswered;
        co_return app.value_or(QJsonObject());
    });
    setAccess(true);
    MCP::updateServer(*controller);
    ASSERT_TRUE(MCP::serverRunning());

    const auto connect = [&] {
        const auto address = MCP::socketAddress(home.file("mcp.sock"));
        const int fd = ::socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0);
        EXPECT_EQ(::connect(fd, reinterpret_cast<const sockaddr*>(&*address), sizeof(sockaddr_un)), 0);
        return LineReader(fd);
    };
    const auto reply = [&](LineReader& client) {
        std::optional<QByteArray> line;
        // The read itself does not wait; spinUntil does, and keeps the event loop turning. A
        // blocking read would stall the very server that has to reply. On a timeout the result is
        // empty.
        spinUntil([&] { return (line = client.readLine(0ms)).has_value(); });
        return line;
    };
    LineReader a = connect();
    LineReader b = connect();
    ASSERT_TRUE(MCP::writeAll(a.fd(), R"({"id":"a","method":"tools/call","params":{"name":"products","arguments":{"app":"Quill"}}})" "\n"));
    // The slow request must have reached the fake before b speaks, or the test would not show that
    // b overtakes it.
    ASSERT_TRUE(spinUntil([&] { return server.requests("/v1/apps/100").size() == 1; }));
    ASSERT_TRUE(MCP::writeAll(b.fd(), R"({"id":"b","method":"tools/call","params":{"name":"status"}})" "\n"));
    const auto status = reply(b);
    ASSERT_TRUE(status);
    EXPECT_TRUE(status->startsWith(R"({"id":"b",)"));
    EXPECT_TRUE(a.quiet(0ms)) << "the slow call is still on its way";

    const auto product = reply(a);
    ASSERT_TRUE(product);
    // The tool's object travels as text inside the reply, hence the escaped quotes. QJsonObject
    // keeps its keys sorted, which makes an exact comparison possible.
    EXPECT_EQ(*product, R"({"id":"a","jsonrpc":"2.0","result":{"content":[{"text":"{\"id\":\"1\"}","type":"text"}]}})" "\n");

    // Again, and this time the caller leaves before the answer.
    ASSERT_TRUE(MCP::writeAll(a.fd(), R"({"id":"a2","method":"tools/call","params":{"name":"products","arguments":{"app":"100"}}})" "\n"));
    // The count includes the first call. Closing before the request arrives could end the call
    // before it was really under way.
    ASSERT_TRUE(spinUntil([&] { return server.requests("/v1/apps/100").size() == 2; }));
    ::close(a.fd());
    // Its answer comes once the caller has gone.
    ASSERT_TRUE(spinUntil([&] { return slowCallsAnswered == 2; }));
    // Gives whatever follows the late answer a chance to run before the ping shows that the server
    // still serves b.
    QCoreApplication::processEvents();
    ASSERT_TRUE(MCP::writeAll(b.fd(), R"({"id":"b2","method":"ping"})" "\n"));
    EXPECT_EQ(reply(b), R"({"id":"b2","jsonrpc":"2.0","result":{}})" "\n");
    ::close(b.fd());

    setAccess(false);
    MCP::updateServer(*controller);
}

} // namespace
} // namespace qf
