#pragma once

#include "assistant/Router.h"

#include <QJsonObject>

#include <QCoro/QCoroTask>

namespace qf::MCP {

// app_lookup: any app on the App Store from Apple's public lookup, without the user's key.
QCoro::Task<QJsonObject> appLookupTool(ToolCall call);

// One lookup result reshaped into the tool's 22 keys.
QJsonObject lookupRow(const QJsonObject& result);

} // namespace qf::MCP
