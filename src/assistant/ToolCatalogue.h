#pragma once

#include <QJsonArray>
#include <QJsonObject>

// The fixed list of the 22 tools, as "tools/list" gives it: name, description, the JSON Schema
// of the arguments and the annotations. It is the one source of tool and argument names.
namespace qf::MCP {

// Built once per process (safely from any thread), then the same array on every call.
QJsonArray toolCatalogue();

// {"type": "object", "properties": {}}, for the tools without arguments.
QJsonObject emptyInputSchema();

// The "app" argument of every tool that takes an app.
QJsonObject appProperty();

// The "days" argument, its description ending with the default number of days.
QJsonObject daysProperty(int defaultDays);

} // namespace qf::MCP
