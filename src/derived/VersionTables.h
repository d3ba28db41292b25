#pragma once

#include "insight/InsightTypes.h"
#include "store/Entities.h"

#include <QDateTime>
#include <QHash>
#include <QList>
#include <QString>

#include <memory>
#include <optional>

// Which stored version of each app is live, and which one the developer prepares next.

namespace qf {

struct VersionTables
{
    Rows<AppVersion> liveVersions;            // one per app with a live version
    QHash<QString, QString> liveVersionApps;  // versionID → app
    QHash<QString, QDateTime> liveVersionCreated; // app → creation date, the distant past when none
    QHash<QString, std::shared_ptr<AppVersion>> draftVersions; // app → version in preparation
    QHash<QString, QString> draftVersionApps; // versionID → app
};

// The version with the latest creation date (a missing date is the distant past); the first of
// equal dates. Nothing for an empty list.
std::shared_ptr<AppVersion> newestVersion(const Rows<AppVersion>& versions);

// Not in a finished state, and created strictly after the app's live version.
bool isVersionInPreparation(const AppVersion& version, const QHash<QString, QDateTime>& liveVersionCreated);

// `versions` as fetched; apps are grouped in the order they first appear.
VersionTables buildVersionTables(const Rows<AppVersion>& versions);

} // namespace qf
