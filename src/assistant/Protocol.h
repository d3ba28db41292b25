#pragma once

#include <QByteArray>
#include <QJsonObject>
#include <QJsonValue>
#include <QList>
#include <QString>

#include <optional>

#include <sys/un.h>

// The JSON-RPC 2.0 lines that travel between an assistant, the relay and the application.
namespace qf::MCP {

// Takes every complete line (without its "\n") off the front of the buffer; empty lines are
// dropped and an unfinished tail stays. A "\r" before the "\n" stays part of its line.
QList<QByteArray> splitLines(QByteArray& buffer);

// True when every byte was written. A write that writes nothing or fails ends it at once.
bool writeAll(int fd, const QByteArray& bytes);

// What a line holds once parsed.
struct Message
{
    enum class Kind {
        Invalid,      // not JSON, or not an object: answered with the parse error
        Notification, // an object without "id": never answered
        Request,
    };
    Kind kind = Kind::Invalid;
    QJsonValue id;     // any JSON value, echoed unchanged
    QString method;    // empty when missing or not a string
    QJsonObject params; // empty when missing or not an object
};

Message parseLine(const QByteArray& line);

namespace code {
constexpr int parseError = -32700;
constexpr int methodNotFound = -32601;
constexpr int internalError = -32603;
// The application refused the connection for want of a place; the message says so.
constexpr int connectionRefused = -32000;
} // namespace code

QJsonObject resultReply(const QJsonValue& id, const QJsonValue& result);
QJsonObject errorReply(const QJsonValue& id, int code, const QString& message);
QJsonObject parseErrorReply();

// A tool call's failure: an error result with the sentence, never a protocol error.
QJsonObject toolError(const QString& message);

// Compact JSON (keys sorted, "/" unescaped) followed by "\n".
QByteArray replyLine(const QJsonObject& reply);

// "mcp.sock" in the home folder.
QString socketPath();

// The socket's address, or nothing when the path's UTF-8 bytes exceed 103: the relay and the
// application agree on that limit, whatever room the structure has. Connect and bind pass
// sizeof(sockaddr_un).
std::optional<sockaddr_un> socketAddress(const QString& path);

} // namespace qf::MCP
