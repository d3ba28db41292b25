// The assistant's line reader over arbitrary bytes, as they come from standard input or the
// socket: cut into lines, each read as a JSON-RPC message. Lines come out the same however the
// bytes are cut into reads, and every reply to them is one line that reads back.
#include "FuzzSupport.h"

#include "assistant/Protocol.h"

#include <QJsonDocument>
#include <QJsonObject>

#include <cmath>

namespace {

QList<QByteArray> linesInTwoReads(const QByteArray& bytes, qsizetype cut, QByteArray& rest)
{
    rest = bytes.first(cut);
    QList<QByteArray> lines = qf::MCP::splitLines(rest);
    rest += bytes.sliced(cut);
    lines += qf::MCP::splitLines(rest);
    return lines;
}

void checkReply(const QJsonObject& reply, const QJsonValue& id)
{
    const QByteArray line = qf::MCP::replyLine(reply);
    QF_FUZZ_CHECK(line.endsWith('\n') && line.indexOf('\n') == line.size() - 1);
    const QJsonDocument back = QJsonDocument::fromJson(line);
    QF_FUZZ_CHECK(back.isObject() && back.object().value(QStringLiteral("jsonrpc")) == QLatin1String("2.0"));
    QF_FUZZ_CHECK(back.object().contains(QStringLiteral("id")));
    // Texts may hold lone surrogates that UTF-8 cannot carry; plain values come back as they were.
    if (id.isNull() || id.isBool() || (id.isDouble() && std::isfinite(id.toDouble())))
        QF_FUZZ_CHECK(back.object().value(QStringLiteral("id")) == id);
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    const QByteArray bytes = qf::fuzz::bytes(data, size);
    QByteArray rest = bytes;
    const QList<QByteArray> lines = qf::MCP::splitLines(rest);
    QF_FUZZ_CHECK(!rest.contains('\n') && bytes.endsWith(rest));
    QByteArray cutRest;
    QF_FUZZ_CHECK(linesInTwoReads(bytes, bytes.size() / 2, cutRest) == lines && cutRest == rest);

    for (const QByteArray& line : lines) {
        QF_FUZZ_CHECK(!line.isEmpty() && !line.contains('\n'));
        const qf::MCP::Message message = qf::MCP::parseLine(line);
        switch (message.kind) {
        case qf::MCP::Message::Kind::Invalid:
            checkReply(qf::MCP::parseErrorReply(), QJsonValue::Null);
            break;
        case qf::MCP::Message::Kind::Notification:
            break;
        case qf::MCP::Message::Kind::Request:
            checkReply(qf::MCP::resultReply(message.id, message.params), message.id);
            checkReply(qf::MCP::errorReply(message.id, qf::MCP::code::internalError, message.method), message.id);
            break;
        }
    }
    return 0;
}
