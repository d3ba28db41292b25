#pragma once

#include "rules/VersionDiff.h"

#include <QJsonObject>
#include <QString>

#include <optional>

namespace qf {
class SyncController;
struct ReleaseEvent;
}

// The tools that answer from the published derived value. Each gives back an object that the
// router turns into its JSON text.
namespace qf::MCP {

// Every stored app with its 30-day downloads and proceeds, analytics state, open suggestions
// and latest release.
QJsonObject appsTool(SyncController& controller);

// One period's overview of all apps ("day", "week", "year"; anything else the month), with the
// news and the milestones.
QJsonObject portfolioTool(const QString& period, SyncController& controller);

// The open suggestions of one app or all, or the one with `key`; without a key also the results
// of the suggestions that went away.
QJsonObject suggestionsTool(const std::optional<QString>& appleID, const std::optional<QString>& key,
                            SyncController& controller);

// The newest release events (at least one when there are any) and the versions in preparation.
QJsonObject releasesTool(const std::optional<QString>& appleID, qint64 limit, SyncController& controller);

// What changed on the store page, as the releases tool writes it.
QJsonObject versionDiffJSON(const Brain::VersionDiff& diff);

} // namespace qf::MCP
