/*
 * Pins the byte-level rules of the line protocol by calling the MCP functions directly, without a
 * relay or a server. Incoming bytes go through splitLines and then parseLine; outgoing replies are
 * built as objects and turned into one line by replyLine. The remaining tests cover writing to a
 * descriptor and the length limit of the socket address.
 */
#include "assistant/Protocol.h"

#include "support/TempHome.h"

#include <QJsonArray>
#include <QJsonDocument>

#include <gtest/gtest.h>

#include <csignal>
#include <fcntl.h>
#include <sys/socket.h>
#include <unistd.h>

namespace qf {
namespace {

TEST(ProtocolTest, SplitLinesTakesCompleteNonEmptyLinesAndKeepsTheTail)
{
    struct Case
    {
        QByteArray buffer;
        QList<QByteArray> lines;
        QByteArray rest;
    };
    // Empty lines are dropped and the unfinished tail stays behind: "\na\n\n\nb\nc" gives a and b
    // and leaves c. A carriage return isn't stripped.
    const QList<Case> cases{
        {"", {}, ""},
        {"abc", {}, "abc"},
        {"a\n\nb", {"a"}, "b"},
        {"\n\n\n", {}, ""},
        {"a\r\n", {"a\r"}, ""},
        {"a\nb\n", {"a", "b"}, ""},
        {"\na\n\n\nb\nc", {"a", "b"}, "c"},
    };
    for (const Case& c : cases) {
        // splitLines cuts the lines out of its argument, so each case works on a copy.
        QByteArray buffer = c.buffer;
        EXPECT_EQ(MCP::splitLines(buffer), c.lines) << c.buffer.toStdString();
        EXPECT_EQ(buffer, c.rest) << c.buffer.toStdString();
    }

    // The tail becomes a line once its line feed arrives.
    QByteArray buffer = "{\"id\":1,";
    EXPECT_TRUE(MCP::splitLines(buffer).isEmpty());
    buffer += "\"method\":\"ping\"}\n{";
    EXPECT_EQ(MCP::splitLines(buffer), QList<QByteArray>{"{\"id\":1,\"method\":\"ping\"}"});
    EXPECT_EQ(buffer, "{");
}

TEST(ProtocolTest, WriteAllReportsWhetherEveryByteWent)
{
    int ends[2];
    ASSERT_EQ(::pipe2(ends, O_CLOEXEC), 0);
    EXPECT_TRUE(MCP::writeAll(ends[1], QByteArray()));
    EXPECT_TRUE(MCP::writeAll(ends[1], "line\n"));
    char read[8] = {};
    EXPECT_EQ(::read(ends[0], read, sizeof read), 5);
    ::close(ends[0]);

    // Writing to a pipe without a reader raises SIGPIPE, which by default ends the process.
    // Ignored, it lets the write fail with an error that writeAll can report.
    const auto previous = std::signal(SIGPIPE, SIG_IGN);
    EXPECT_FALSE(MCP::writeAll(ends[1], "nobody reads\n"));
    std::signal(SIGPIPE, previous);
    ::close(ends[1]);
    EXPECT_FALSE(MCP::writeAll(ends[1], "closed\n"));
}

TEST(ProtocolTest, ParseLineSortsLinesIntoRequestsNotificationsAndErrors)
{
    using Kind = MCP::Message::Kind;
    struct Case
    {
        QByteArray line;
        Kind kind;
        QJsonValue id = QJsonValue::Undefined;
        QString method = {};
        QJsonObject params = {};
    };
    // The id key alone separates the two valid kinds: an object that has one is a request, even
    // with a null id, and one without is a notification, even "{}". A method or params of the
    // wrong type becomes empty instead of making the line invalid. The id 9007199254740993 is 2^53
    // + 1, which a double can't hold, so it shows that integers stay integers.
    const QList<Case> cases{
        {"not json", Kind::Invalid},
        {"[1,2]", Kind::Invalid},
        {"7", Kind::Invalid},
        {"\"text\"", Kind::Invalid},
        {"{\"id\":", Kind::Invalid},
        {"{\"id\":1}garbage", Kind::Invalid},
        {"{\"id\":\"\xff\",\"method\":\"ping\"}", Kind::Invalid},
        {"{}", Kind::Notification},
        {R"({"jsonrpc":"2.0","method":"notifications/initialized"})", Kind::Notification},
        {R"({"id":null,"method":"ping"})", Kind::Request, QJsonValue::Null, "ping"},
        {R"({"id":"a","method":"x","params":{"k":1}})", Kind::Request, "a", "x", QJsonObject{{"k", 1}}},
        {R"({"id":7,"method":3,"params":[1]})", Kind::Request, 7, "", {}},
        {"{\"id\":9007199254740993,\"method\":\"ping\"}\r", Kind::Request, qint64(9007199254740993), "ping"},
        {R"({"id":{"deep":[1]},"jsonrpc":"1.0"})", Kind::Request, QJsonObject{{"deep", QJsonArray{1}}}, ""},
    };
    for (const Case& c : cases) {
        const MCP::Message message = MCP::parseLine(c.line);
        EXPECT_EQ(message.kind, c.kind) << c.line.toStdString();
        if (c.kind != Kind::Request)
            continue;
        EXPECT_EQ(message.id, c.id) << c.line.toStdString();
        EXPECT_EQ(message.method, c.method) << c.line.toStdString();
        EXPECT_EQ(message.params, c.params) << c.line.toStdString();
    }
}

TEST(ProtocolTest, RepliesAreCompactSortedLinesWithTheirIdUnchanged)
{
    // The id is null because a line that can't be parsed has none to give back.
    EXPECT_EQ(MCP::replyLine(MCP::parseErrorReply()),
              R"({"error":{"code":-32700,"message":"Parse error"},"id":null,"jsonrpc":"2.0"})" "\n");
    EXPECT_EQ(MCP::replyLine(MCP::errorReply("x", -32601, "Method not found")),
              R"({"error":{"code":-32601,"message":"Method not found"},"id":"x","jsonrpc":"2.0"})" "\n");
    EXPECT_EQ(MCP::replyLine(MCP::resultReply(qint64(9007199254740993), QJsonObject{{"path", "/v1/apps"}})),
              R"({"id":9007199254740993,"jsonrpc":"2.0","result":{"path":"/v1/apps"}})" "\n");
    // The line feed inside the text stays escaped as \n; a raw one would cut the reply into two
    // lines.
    EXPECT_EQ(MCP::replyLine(MCP::resultReply(1.5, MCP::toolError("Line one.\nLine two."))),
              R"({"id":1.5,"jsonrpc":"2.0","result":{"content":[{"text":"Line one.\nLine two.","type":"text"}],"isError":true}})"
              "\n");
}

TEST(ProtocolTest, SocketIsInTheHomeAndItsAddressKeepsRoomForTheZero)
{
    test::TempHome home;
    EXPECT_EQ(MCP::socketPath(), home.file("mcp.sock"));

    // The slash and 102 letters make 103 bytes, which with the closing zero is 104. One more
    // letter is refused.
    const QString longest = "/" + QString(102, 'a');
    const auto address = MCP::socketAddress(longest);
    ASSERT_TRUE(address);
    EXPECT_EQ(address->sun_family, AF_UNIX);
    EXPECT_EQ(QByteArray(address->sun_path), longest.toUtf8());
    EXPECT_FALSE(MCP::socketAddress(longest + "a"));
    // The limit counts bytes, not characters.
    EXPECT_FALSE(MCP::socketAddress("/" + QString(52, QChar(0x00e9))));
    // This letter takes two bytes in UTF-8: 1 + 51 * 2 = 103 fits, while 1 + 52 * 2 = 105 doesn't,
    // although it is just 53 characters.
    EXPECT_TRUE(MCP::socketAddress("/" + QString(51, QChar(0x00e9))));
}

} // namespace
} // namespace qf
