#pragma once

#include <QJsonObject>
#include <QList>

namespace qf {

// Whether one analytics report request counts as switched on: its "accessType" is exactly
// "ONGOING" and it isn't stopped for inactivity. A "stoppedDueToInactivity" that is absent or
// not a boolean counts as not stopped.
bool isOngoingRequest(const QJsonObject& request);

// Whether any of an app's report requests counts as switched on; stops at the first one, and
// an empty list gives false.
bool anyOngoingRequest(const QList<QJsonObject>& requests);

} // namespace qf
