#include "sync/SyncController.h"

#include "platform/Clock.h"

namespace qf {

SyncController::SyncController(QObject* parent)
    : QObject(parent)
    , m_status(QStringLiteral("Not synced yet"))
{
}

void SyncController::setStatus(const QString& status)
{
    if (status == m_status)
        return;
    m_status = status;
    emit statusChanged();
}

void SyncController::setSyncProgress(const std::optional<SyncProgress>& progress)
{
    m_syncProgress = progress;
    emit syncProgressChanged();
}

void SyncController::setPhaseStarted(const QList<QDateTime>& started)
{
    if (started == m_phaseStarted)
        return;
    m_phaseStarted = started;
    emit phaseStartedChanged();
}

void SyncController::setSteps(const QList<SyncStep>& steps)
{
    m_steps = steps;
    emit stepsChanged();
}

void SyncController::phase(int index, const QString& text, double fraction)
{
    if (m_phaseStarted.size() <= index) {
        const QDateTime now = currentTime();
        while (m_phaseStarted.size() <= index)
            m_phaseStarted.append(now);
        emit phaseStartedChanged();
    }
    setSyncProgress(SyncProgress{index, text, fraction});
    setStatus(text);
}

void SyncController::record(const SyncStep& step)
{
    m_steps.append(step);
    emit stepsChanged();
}

} // namespace qf
