#pragma once

#include <qcoro/qcorotask.h>

#include <QList>
#include <QString>
#include <QStringList>

#include <exception>

namespace qf {

class ASCClient;

// A live app whose store analytics reports are off: nobody has created an ongoing analytics
// report request for it yet, or Apple stopped the one there was.
struct OffApp
{
    QString id;
    QString name; // empty when App Store Connect gave none

    bool operator==(const OffApp&) const = default;
};

// The live apps of the account whose analytics are off, in the order of the account's app
// list. Reads the apps (every page), then per app the first page of its versions and, for a
// live app, the first page of its report requests, one request after the other. The first
// failed request ends the check with its error, unchanged. Blocking.
QList<OffApp> readOffApps(const ASCClient& client);

// The same on the global thread pool, resuming the caller on its own thread with the result
// or the error. Cancel it through the client's stop token (ASCClient::withStopToken).
QCoro::Task<QList<OffApp>> findOffApps(ASCClient client);

// The sentence for a failed check: a refused key needs reconnecting, which the client's
// general sentence for 401 doesn't say.
QString problemText(const std::exception& error);

// Remembers that the user switched on the apps' analytics today: each id is "requested" in
// "analyticsState" and today's Pacific day in "analyticsRequestedOn". The sync controller
// reads both (SyncController::loadAnalyticsState); its caller tells it.
void recordRequested(const QStringList& ids);

} // namespace qf
