#pragma once

#include "assistant/Router.h"

#include <QJsonObject>
#include <QString>

#include <QCoro/QCoroTask>

#include <optional>

namespace qf {
class SyncController;
}

// The tools that answer from the local store. Each takes the App Store ID of the app the call
// names (none: every app), the call's arguments and the controller, runs on the main thread and
// gives back the finished tool result.
namespace qf::MCP {

using StoreTool = QJsonObject (*)(const std::optional<QString>& appleID, const QJsonObject& arguments,
                                  SyncController& controller);

// Written reviews, newest first, with counts over the filtered set.
QJsonObject reviewsTool(const std::optional<QString>& appleID, const QJsonObject& arguments,
                        SyncController& controller);

// The rating now, at the start of the period, each day it moved, and per country.
QJsonObject ratingsTool(const std::optional<QString>& appleID, const QJsonObject& arguments,
                        SyncController& controller);

// Units and proceeds of the period beside the period before, in groups.
QJsonObject salesSummaryTool(const std::optional<QString>& appleID, const QJsonObject& arguments,
                             SyncController& controller);

// Subscriber counts on the newest day and at the period's start, events and cancellations.
QJsonObject subscriptionsTool(const std::optional<QString>& appleID, const QJsonObject& arguments,
                              SyncController& controller);

// A store tool as the router's table calls it.
template <StoreTool tool>
QCoro::Task<QJsonObject> routedStoreTool(ToolCall call)
{
    co_return tool(call.app ? std::optional(call.app->appleID) : std::nullopt, call.arguments, *call.controller);
}

} // namespace qf::MCP
