#pragma once

#include "assistant/Router.h"

#include <QJsonObject>

#include <QCoro/QCoroTask>

// The live tools about one app that read several resources: each read that fails puts
// {"error": sentence} in its own place and the tool goes on. The router hands them the app and a
// client made for the call, and caps the JSON of what they return.
namespace qf::MCP {

QCoro::Task<QJsonObject> releaseStatusTool(ToolCall call);
QCoro::Task<QJsonObject> marketingSurfacesTool(ToolCall call);
QCoro::Task<QJsonObject> productsTool(ToolCall call);
QCoro::Task<QJsonObject> pricingTool(ToolCall call);
QCoro::Task<QJsonObject> performanceTool(ToolCall call);

// analytics_report lists the app's reports, or sums one over a range; one failed read ends it with
// an error result, so it hands back a finished result rather than an object.
QCoro::Task<QJsonObject> analyticsReportTool(ToolCall call);

} // namespace qf::MCP
