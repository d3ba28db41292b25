/*
 * Carries each report from a worker to the controller's thread through one helper, which blocks
 * the caller until the controller has handled it. The report methods copy their arguments into the
 * call, and progressCallback() captures a copy of the reporter, so the callback may outlive the
 * reporter it came from.
 */
#include "sync/SyncReporter.h"

#include "sync/SyncController.h"

#include <QMetaObject>
#include <QThread>

#include <utility>

namespace qf {

namespace {

template <class Call>
void runOnControllerThread(const QPointer<SyncController>& controller, Call call)
{
    SyncController* target = controller.data();
    if (!target)
        return;
    // A blocking queued call to the caller's own thread would deadlock, so here the call is made
    // directly.
    if (QThread::currentThread() == target->thread()) {
        call(*target);
        return;
    }
    QMetaObject::invokeMethod(
        target,
        [controller, call = std::move(call)] {
            if (SyncController* c = controller.data())
                call(*c);
        },
        Qt::BlockingQueuedConnection);
}

} // namespace

SyncReporter::SyncReporter(SyncController* controller)
    : m_controller(controller)
{
}

void SyncReporter::phase(int index, const QString& text, double fraction) const
{
    runOnControllerThread(m_controller, [index, text, fraction](SyncController& c) { c.phase(index, text, fraction); });
}

void SyncReporter::record(const SyncStep& step) const
{
    runOnControllerThread(m_controller, [step](SyncController& c) { c.record(step); });
}

ProgressCallback SyncReporter::progressCallback() const
{
    return [reporter = *this](int index, const QString& text, double fraction) {
        reporter.phase(index, text, fraction);
    };
}

} // namespace qf
