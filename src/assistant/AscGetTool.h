#pragma once

#include "assistant/Router.h"

#include <QJsonObject>
#include <QString>

#include <QCoro/QCoroTask>

namespace qf::MCP {

// asc_get: one GET of the assistant's choosing under /v1/ or /v2/, with the user's key; Apple's
// JSON comes back compact with sorted keys, any other body as its text.
QCoro::Task<QJsonObject> ascGetTool(ToolCall call);

// The path without its query as the server receives it: percent-decoded, without "." segments,
// and with each run of "/" as one. For paths without "..", which the tool refuses first.
QString sentPath(const QString& path);

// Whether every segment before the query holds only letters, digits, "-", ".", "_", "~" and
// "%XX" escapes of these other than the dot.
bool isPlainPath(const QString& path);

// True for the account's users and user invitations, however the path spells them.
bool isTeamMembersPath(const QString& path);

// The "query" items sorted by key and percent-encoded, joined with "&"; empty for no items.
QString mergedQuery(const QJsonObject& query);

} // namespace qf::MCP
