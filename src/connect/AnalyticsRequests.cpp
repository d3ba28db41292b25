/*
 * Judges analytics report requests by their attributes; the list check uses the single-request
 * check as its predicate, so both follow one rule.
 */
#include "connect/AnalyticsRequests.h"

#include "connect/JsonReaders.h"

#include <QJsonValue>

#include <algorithm>

namespace qf {

bool isOngoingRequest(const QJsonObject& request)
{
    const QJsonObject attributes = jsonAttributes(request);
    if (jsonString(attributes.value(QLatin1String("accessType"))) != QLatin1String("ONGOING"))
        return false;
    // An absent member reads as Undefined, so only a JSON true gives false here.
    const QJsonValue stopped = attributes.value(QLatin1String("stoppedDueToInactivity"));
    return !stopped.isBool() || !stopped.toBool();
}

bool anyOngoingRequest(const QList<QJsonObject>& requests)
{
    return std::any_of(requests.cbegin(), requests.cend(), isOngoingRequest);
}

} // namespace qf
