#pragma once

#include "platform/InstanceSignals.h"
#include "support/ControllerHarness.h"

#include <QDBusConnection>
#include <QObject>
#include <QStringList>

namespace qf::test {

// Every "ready" on the session bus, as process ids.
class ReadyListener : public QObject
{
    Q_OBJECT

public:
    QStringList pids;

    bool listen()
    {
        return InstanceSignals::listen(QDBusConnection::sessionBus(), InstanceSignals::ready, this,
                                       SLOT(ready(QString)));
    }
    // A sanitized copy starting beside others on a loaded machine can take well over 30 s.
    bool waitFor(const QString& pid, int count = 1, int timeoutMs = 120000)
    {
        return spinUntil([&] { return pids.count(pid) >= count; }, timeoutMs);
    }

public slots:
    void ready(const QString& pid) { pids.append(pid); }
};

} // namespace qf::test
