/*
 * Frames, parses and builds the messages of a JSON-RPC exchange over a local socket. Received
 * bytes go through splitLines, each line through parseLine, and the answer is built as an object
 * that replyLine turns into bytes for writeAll. Nothing is remembered between calls: the caller
 * owns the read buffer and the descriptor and keeps the buffer's unfinished tail for the next
 * read.
 */
#include "assistant/Protocol.h"

#include "platform/Paths.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonParseError>

#include <cstring>
#include <sys/socket.h>
#include <unistd.h>

namespace qf::MCP {

QList<QByteArray> splitLines(QByteArray& buffer)
{
    QList<QByteArray> lines;
    qsizetype start = 0;
    // With "a\n\nb\nc" in the buffer, this returns "a" and "b" and leaves "c".
    for (qsizetype end = buffer.indexOf('\n'); end >= 0; end = buffer.indexOf('\n', start)) {
        if (end > start)
            lines.append(buffer.sliced(start, end - start));
        start = end + 1;
    }
    // Removed once after the loop, so the remaining bytes are shifted a single time however many
    // lines there were.
    buffer.remove(0, start);
    return lines;
}

bool writeAll(int fd, const QByteArray& bytes)
{
    qsizetype offset = 0;
    while (offset < bytes.size()) {
        // A write may take only part of the bytes, so the loop goes on from the offset. When it
        // returns false, some bytes may already be out and the peer may hold a cut-off line.
        const ssize_t written = ::write(fd, bytes.constData() + offset, size_t(bytes.size() - offset));
        if (written <= 0)
            return false;
        offset += written;
    }
    return true;
}

Message parseLine(const QByteArray& line)
{
    Message message;
    QJsonParseError error;
    const QJsonDocument document = QJsonDocument::fromJson(line, &error);
    if (error.error != QJsonParseError::NoError || !document.isObject())
        return message;
    const QJsonObject object = document.object();
    // Looks for the key rather than its value: an "id" of null still makes a request, and only a
    // missing one makes a notification.
    const auto id = object.constFind(QStringLiteral("id"));
    if (id == object.constEnd()) {
        message.kind = Message::Kind::Notification;
        return message;
    }
    message.kind = Message::Kind::Request;
    message.id = *id;
    // A wrong or missing method doesn't make the message invalid; the ID is kept, so the caller
    // can still answer with an error that carries it.
    const QJsonValue method = object.value(QStringLiteral("method"));
    if (method.isString())
        message.method = method.toString();
    const QJsonValue params = object.value(QStringLiteral("params"));
    if (params.isObject())
        message.params = params.toObject();
    return message;
}

QJsonObject resultReply(const QJsonValue& id, const QJsonValue& result)
{
    return QJsonObject{{QStringLiteral("id"), id},
                       {QStringLiteral("jsonrpc"), QStringLiteral("2.0")},
                       {QStringLiteral("result"), result}};
}

QJsonObject errorReply(const QJsonValue& id, int code, const QString& message)
{
    return QJsonObject{
        {QStringLiteral("error"), QJsonObject{{QStringLiteral("code"), code}, {QStringLiteral("message"), message}}},
        {QStringLiteral("id"), id},
        {QStringLiteral("jsonrpc"), QStringLiteral("2.0")}};
}

QJsonObject parseErrorReply()
{
    // The ID is null because none could be read from the line.
    return errorReply(QJsonValue::Null, code::parseError, QStringLiteral("Parse error"));
}

QJsonObject toolError(const QString& message)
{
    const QJsonObject text{{QStringLiteral("type"), QStringLiteral("text")}, {QStringLiteral("text"), message}};
    return QJsonObject{{QStringLiteral("content"), QJsonArray{text}}, {QStringLiteral("isError"), true}};
}

QByteArray replyLine(const QJsonObject& reply)
{
    return QJsonDocument(reply).toJson(QJsonDocument::Compact) + '\n';
}

QString socketPath()
{
    return homeFolder() + QStringLiteral("/mcp.sock");
}

std::optional<sockaddr_un> socketAddress(const QString& path)
{
    constexpr qsizetype longestPath = 103;
    const QByteArray bytes = path.toUtf8();
    if (bytes.size() > longestPath)
        return std::nullopt;
    // Strictly greater, so that at least one byte is left after the longest path for its
    // terminating zero.
    static_assert(sizeof(sockaddr_un::sun_path) > longestPath);
    sockaddr_un address;
    // Clearing the structure supplies that zero, since the copy below brings only the path's own
    // bytes.
    std::memset(&address, 0, sizeof address);
    address.sun_family = AF_UNIX;
    std::memcpy(address.sun_path, bytes.constData(), size_t(bytes.size()));
    return address;
}

} // namespace qf::MCP
