#pragma once

#include "connect/ASCClient.h"

#include <QJsonArray>
#include <QJsonObject>
#include <QList>
#include <QString>

#include <QCoro/QCoroTask>

#include <exception>
#include <optional>

// The reads the app-scoped live tools share, each awaited on a worker, and the small pieces
// that put Apple's answers and the assistant's values into paths.
namespace qf::MCP {

QCoro::Task<QList<QJsonObject>> readPage(ASCClient client, QString path);
QCoro::Task<ASCClient::Documents> readAll(ASCClient client, QString path, bool followNext);

// {"error": sentence} for a failed read: Apple's sentence for a status, else the error's own text.
QJsonObject sectionError(const std::exception& error);
QString failureText(const std::exception& error);

// An identifier as one path segment, and a value inside a query, percent-encoded.
QString pathSegment(const QString& id);
QString queryValue(const QString& value);

// Upper-cased by Unicode's rules with everything but letters dropped: "u.s.a" is USA.
QString territoryLetters(const QString& text);

// The resource's "id" when it is a string, else "".
QString resourceID(const QJsonObject& resource);

// Each resource as its attributes with its id.
QJsonArray fieldRows(const QList<QJsonObject>& resources);

// The current and future prices of one price list, each row its territory, currency, price,
// proceeds and dates; prices that ended today or earlier are left out. `filter` is put into the
// query as it is (already encoded).
QCoro::Task<QJsonArray> pricePoints(ASCClient client, QString path, QString relationship,
                                    std::optional<QString> filter);

} // namespace qf::MCP
