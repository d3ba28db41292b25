#pragma once

#include <QMetaType>
#include <QString>

#include <functional>

namespace qf {

// One finished part of a full sync. The name is unique within a sync and serves as its identity.
struct SyncStep
{
    QString name;
    QString detail;
    bool ok = true; // false when part of the step was not read and older stored data was kept

    const QString& id() const { return name; }

    friend bool operator==(const SyncStep&, const SyncStep&) = default;
};

// The live progress of a running sync.
struct SyncProgress
{
    int phase = 0; // 0 Apps, 1 Sales, 2 Analytics, 3 Subscriptions
    QString text;  // also the controller's status line
    double fraction = 0; // within the phase; below 1 while the phase runs

    friend bool operator==(const SyncProgress&, const SyncProgress&) = default;
};

// How pipeline code on a worker thread reports progress: it returns once the controller on
// the main thread has taken the value, so phases arrive in order.
using ProgressCallback = std::function<void(int phase, const QString& text, double fraction)>;

} // namespace qf

Q_DECLARE_METATYPE(qf::SyncStep)
Q_DECLARE_METATYPE(qf::SyncProgress)
