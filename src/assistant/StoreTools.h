#pragma once

#include "assistant/Router.h"

#include <QJsonObject>
#include <QMap>
#include <QString>
#include <QStringList>
#include <QStringView>

#include <QCoro/QCoroTask>

#include <memory>
#include <optional>
#include <vector>

namespace qf {
class SyncController;
struct DailyBreakdown;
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

// The funnel from impressions through product page views to first-time downloads.
QJsonObject conversionFunnelTool(const std::optional<QString>& appleID, const QJsonObject& arguments,
                                 SyncController& controller);

// Sessions, installs, deletions and crashes per app version, and downloads per device.
QJsonObject appUsageTool(const std::optional<QString>& appleID, const QJsonObject& arguments,
                         SyncController& controller);

// The store page per language of the live version and the one in preparation, with lengths
// against Apple's limits; with "assets" also the live screenshot and preview counts. The router
// hands it the app and no client: it makes its own demo and key checks.
QCoro::Task<QJsonObject> storeListingTool(ToolCall call);

// Version labels with runs of ASCII digits compared by value ("1.9" before "1.10") and everything
// else by UTF-16 code unit: negative, zero or positive.
int compareVersionLabels(QStringView a, QStringView b);
// That order; labels it finds equal (leading zeros) in plain string order.
bool versionLabelOrder(const QString& a, const QString& b);

// metric -> key -> summed count
using MetricTotals = QMap<QString, QMap<QString, qint64>>;

// The counts of the rows from `first` to `last` (day keys, both included), summed by metric and
// key. With app names, each key is the app's label, a space and the row's key.
MetricTotals metricTotals(const std::vector<std::shared_ptr<const DailyBreakdown>>& rows, const QString& first,
                          const QString& last, const QMap<QString, QString>* names = nullptr);

// The breakdown rows of the apps and metrics from `first` to `last`.
std::vector<std::shared_ptr<const DailyBreakdown>> breakdownRows(const SyncController& controller,
                                                                 const QStringList& apps, const QStringList& metrics,
                                                                 const QString& first, const QString& last);

// A store tool as the router's table calls it.
template <StoreTool tool>
QCoro::Task<QJsonObject> routedStoreTool(ToolCall call)
{
    co_return tool(call.app ? std::optional(call.app->appleID) : std::nullopt, call.arguments, *call.controller);
}

} // namespace qf::MCP
