#pragma once

#include "assistant/Router.h"

#include <QJsonObject>

#include <QCoro/QCoroTask>

namespace qf::MCP {

// sales_report: one Sales and Trends report as Apple's tab-separated text.
QCoro::Task<QJsonObject> salesReportTool(ToolCall call);

// finance_report: one fiscal month's Payments and Financial Report as Apple's text.
QCoro::Task<QJsonObject> financeReportTool(ToolCall call);

} // namespace qf::MCP
