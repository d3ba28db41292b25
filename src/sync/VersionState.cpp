/*
 * Reads apps and versions through the client and judges versions by their state string. The state
 * is picked in versionState(), and both the live test and the published rule build on it.
 */
#include "sync/VersionState.h"

#include "connect/ASCClient.h"
#include "connect/JsonReaders.h"
#include "insight/VersionStates.h"

#include <QUrl>

#include <algorithm>

namespace qf {

QString versionState(const QJsonObject& version)
{
    const QJsonObject attributes = jsonAttributes(version);
    const auto newer = attributes.constFind(QLatin1String("appVersionState"));
    if (newer != attributes.constEnd())
        return jsonString(*newer);
    return jsonString(attributes.value(QLatin1String("appStoreState")));
}

bool isLiveVersion(const QJsonObject& version)
{
    const QString state = versionState(version);
    return !state.isEmpty() && liveVersionStates().contains(state, Qt::CaseSensitive);
}

bool isPublished(const QList<QJsonObject>& versions)
{
    // An empty list gives false, so an app without versions counts as unpublished.
    return std::any_of(versions.cbegin(), versions.cend(), isLiveVersion);
}

QList<QJsonObject> fetchAppList(const ASCClient& client)
{
    return client.getAll(QStringLiteral("/v1/apps?limit=200"), true).data;
}

QList<QJsonObject> fetchAppVersions(const ASCClient& client, const QString& appleID)
{
    // Encoding turns a slash into %2F, so the id stays one path segment.
    const QString id = QString::fromLatin1(QUrl::toPercentEncoding(appleID));
    return client.getPage(QStringLiteral("/v1/apps/") + id + QStringLiteral("/appStoreVersions?limit=200"));
}

} // namespace qf
