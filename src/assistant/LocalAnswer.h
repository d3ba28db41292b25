#pragma once

#include <QJsonObject>
#include <QJsonValue>
#include <QString>

#include <optional>

// The methods that need no store, answered the same way by the relay and the application.
namespace qf::MCP {

// The answer to "initialize", "ping" or "tools/list" (exact names); nothing for any other method.
std::optional<QJsonValue> localAnswer(const QString& method, const QJsonObject& params);

// The protocol version answered to an "initialize" with these parameters.
QString protocolVersion(const QJsonObject& params);

// {"name": "quillfen", "version": <this build's version>}.
QJsonObject serverInfo();

// Notes in the settings (`mcpClients`) that the named assistant just said hello.
void recordClient(const QString& name);

} // namespace qf::MCP
