#pragma once

#include "insight/VersionStates.h"

#include <QJsonObject>
#include <QList>
#include <QString>
#include <QStringList>

namespace qf {

class ASCClient;

// "appVersionState" when the attributes have that member (whatever its kind), else
// "appStoreState"; the chosen value when it is a string, else "". A present but non-string
// "appVersionState" gives "" without looking at "appStoreState".
QString versionState(const QJsonObject& version);

// The live test: versionState() is one of liveVersionStates().
bool isLiveVersion(const QJsonObject& version);

// The published rule: at least one live version in the list. Stops at the first one.
bool isPublished(const QList<QJsonObject>& versions);

// "/v1/apps?limit=200" with every next link followed; the "data" of all pages in the order
// received. Throws what ASCClient::getAll throws.
QList<QJsonObject> fetchAppList(const ASCClient& client);

// The first page only of the app's App Store versions (at most 200), in the order received.
// The id is percent-encoded into the path. Throws what ASCClient::getPage throws.
QList<QJsonObject> fetchAppVersions(const ASCClient& client, const QString& appleID);

} // namespace qf
