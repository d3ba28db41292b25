#pragma once

#include "support/FakeAppStoreConnect.h"

#include <QList>
#include <QString>

namespace qf::test {

// A live app of a fake account and whether its store analytics are on.
struct LiveApp
{
    QString id;
    QString name;
    bool on = false;
};

// Serves the apps list and each app's versions (one ready for sale) and report requests (one
// ongoing request when on, none when off). Serving again replaces the earlier answers.
void serveLiveApps(FakeAppStoreConnect& server, const QList<LiveApp>& apps);

// The requests the server has seen, by target.
QStringList requestTargets(const FakeAppStoreConnect& server);

} // namespace qf::test
