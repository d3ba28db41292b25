#pragma once

#include "demo/Relaunch.h"

#include <QObject>

#include <sys/types.h>

class QDBusMessage;
class QSocketNotifier;
class QTimer;

namespace qf {

// One hand-over to a started child: listens for the child's ready on the session bus, watches
// the child through a pidfd and times the wait. Whatever comes first ends it, and with it the
// listener, the watcher and the timer.
class HandOver : public QObject
{
    Q_OBJECT

public:
    HandOver(RelaunchFailure onFailure, std::chrono::milliseconds timeout);
    ~HandOver() override;

    // Starts the child; a failure is reported after the current event.
    void launch(const QByteArray& program);

    pid_t child() const { return m_child; }
    // False once the hand-over has ended; the object goes after the current event.
    bool active() const { return !m_done; }

public slots:
    void ready(const QString& pid, const QDBusMessage& message);

private:
    void childEnded();
    void timedOut();
    bool childRunning() const;
    void end();
    void fail(const QString& text);
    void succeed();

    std::chrono::milliseconds m_timeout;
    pid_t m_child = -1;
    int m_pidfd = -1;
    RelaunchFailure m_onFailure;
    QSocketNotifier* m_watcher = nullptr;
    QTimer* m_timer = nullptr;
    bool m_done = false;
};

} // namespace qf
