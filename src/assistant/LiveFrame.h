#pragma once

#include "connect/ASCClient.h"

#include <QJsonObject>
#include <QString>

#include <QCoro/QCoroTask>

#include <optional>

// What the tools that read App Store Connect at call time share.
namespace qf::MCP {

// Characters here are user-perceived characters (extended grapheme clusters).
constexpr qsizetype resultCap = 100000;

// The number of user-perceived characters of a text.
qsizetype characterCount(const QString& text);

// The first `limit` user-perceived characters of a text; the text itself when it has no more.
QString firstCharacters(const QString& text, qsizetype limit);

// A text result, cut to the cap with a notice that tells the assistant how to ask for less.
QJsonObject cappedText(const QString& text);
// The same for the compact JSON of an object.
QJsonObject cappedJSONResult(const QJsonObject& object);

// The sentence for an App Store Connect failure, with Apple's own words where the body has them.
QString errorText(qint64 code, const QString& message);

// What Apple says in one entry of an error body's "errors": its "detail", else its "title".
std::optional<QString> appleErrorDetail(const QJsonObject& entry);

// A JSON:API resource's attributes with its "id" (empty when not a string) added.
QJsonObject resourceFields(const QJsonObject& resource);

// Reads one JSON:API object on a worker thread: its "data" object, or nothing when the answer
// has none. Throws ResponseFormatError for a 200 that isn't JSON, ASCError (with the body as
// its message) for any other status, and whatever the request itself throws.
QCoro::Task<std::optional<QJsonObject>> getObject(ASCClient client, QString path);

} // namespace qf::MCP
