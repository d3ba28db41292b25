/*
 * Gives a fake App Store Connect server its answers for a set of live apps, and lists the targets
 * it was asked for. One loop registers two answers for an app and adds it to the apps list, whose
 * own answer is registered once the loop has completed it. Targets keep the order of the server's
 * request list.
 */
#include "LiveApps.h"

#include <QJsonArray>
#include <QJsonObject>

namespace qf::test {

void serveLiveApps(FakeAppStoreConnect& server, const QList<LiveApp>& apps)
{
    QJsonArray list;
    for (const LiveApp& app : apps) {
        list.append(QJsonObject{{QStringLiteral("type"), QStringLiteral("apps")},
                                {QStringLiteral("id"), app.id},
                                {QStringLiteral("attributes"), QJsonObject{{QStringLiteral("name"), app.name}}}});
        const QJsonObject version{
            {QStringLiteral("type"), QStringLiteral("appStoreVersions")},
            {QStringLiteral("attributes"), QJsonObject{{QStringLiteral("appStoreState"), QStringLiteral("READY_FOR_SALE")}}}};
        server.on(QStringLiteral("/v1/apps/%1/appStoreVersions?limit=200").arg(app.id))
            .reply(200, server.document({version}));
        QJsonArray requests;
        if (app.on) {
            requests.append(QJsonObject{
                {QStringLiteral("type"), QStringLiteral("analyticsReportRequests")},
                {QStringLiteral("attributes"), QJsonObject{{QStringLiteral("accessType"), QStringLiteral("ONGOING")}}}});
        }
        // An app that is off still gets a 200 answer, with an empty list, so "off" differs from a
        // failed request.
        server.on(QStringLiteral("/v1/apps/%1/analyticsReportRequests").arg(app.id))
            .reply(200, server.document(requests));
    }
    server.on(QStringLiteral("/v1/apps?limit=200")).reply(200, server.document(list));
}

QStringList requestTargets(const FakeAppStoreConnect& server)
{
    QStringList targets;
    for (const RecordedRequest& request : server.requests())
        targets.append(request.target);
    return targets;
}

} // namespace qf::test
