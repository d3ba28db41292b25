#pragma once

#include "sync/SyncStep.h"

#include <QJsonObject>
#include <QList>
#include <QMap>
#include <QString>
#include <QStringList>

#include <stop_token>

namespace qf {

class ASCClient;
class ModelContext;
class Settings;

// App Apple ID → "off", "requested" or "on".
using AnalyticsState = QMap<QString, QString>;

// Reads every analytics report instance of the published apps not read before into
// DailyEngagement and DailyBreakdown rows, saving each instance on its own and remembering it in
// "doneAnalyticsInstances.v7"; reports progress in phase 2. `apps` are the app resources of the
// published apps in the order of the account's app list. Afterwards it resolves referrer names
// and stores "analyticsState" and "analyticsOffSince".
//
// Never throws: returns one problem per app whose reading stopped ("name: message"), in app
// order. Requests are made one after another on the calling (worker) thread; `stop` ends the
// referrer name lookups early (the client carries its own stop token).
QStringList fetchAnalyticsReports(const QList<QJsonObject>& apps, const ASCClient& client, ModelContext& context,
                                  Settings& settings, const ProgressCallback& progress, std::stop_token stop = {});

// Replaces "analyticsState" with `state` and keeps "analyticsOffSince" in step with it: an app
// seen "off" keeps the day it was first seen off (today when new), any other state drops its
// day, apps missing from `state` keep theirs.
void saveAnalyticsState(const AnalyticsState& state, Settings& settings);

// "analyticsState" as stored; empty when absent or not a text → text dictionary.
AnalyticsState readAnalyticsState(const Settings& settings);

// The step "Analytics" the driver records: built from the step's problems and the stored
// "analyticsState"; ok exactly when there are no problems.
SyncStep analyticsStep(const QStringList& problems, const Settings& settings);

} // namespace qf
