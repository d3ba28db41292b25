#pragma once

#include "sync/SyncStep.h"

#include <QPointer>
#include <QString>

namespace qf {

class SyncController;

// The pipeline's way to the controller. Worker-thread code calls it; each call runs on the
// controller's thread and returns only when the controller has taken it, so the controller
// sees phases and steps in exactly the order they were sent. Called on the controller's own
// thread it runs directly.
//
// The controller must outlive the sync, and its thread must run its event loop while a worker
// calls in.
class SyncReporter
{
public:
    explicit SyncReporter(SyncController* controller);

    void phase(int index, const QString& text, double fraction) const;
    void record(const SyncStep& step) const;

    // phase() as the callback the report steps take.
    ProgressCallback progressCallback() const;

private:
    QPointer<SyncController> m_controller;
};

} // namespace qf
