#pragma once

#include "sync/SyncStep.h"

#include <QDateTime>
#include <QList>
#include <QObject>
#include <QString>

#include <optional>

namespace qf {

// The application's one sync-state object. It lives on the main thread; the pipeline reaches it
// only through SyncReporter, which brings every call here.
//
// Setting a property notifies only on a real change, except syncProgress and steps, which
// notify on every set.
class SyncController : public QObject
{
    Q_OBJECT
    Q_PROPERTY(QString status READ status WRITE setStatus NOTIFY statusChanged)
    Q_PROPERTY(std::optional<qf::SyncProgress> syncProgress READ syncProgress WRITE setSyncProgress NOTIFY
                   syncProgressChanged)
    Q_PROPERTY(QList<QDateTime> phaseStarted READ phaseStarted WRITE setPhaseStarted NOTIFY phaseStartedChanged)
    Q_PROPERTY(QList<qf::SyncStep> steps READ steps WRITE setSteps NOTIFY stepsChanged)

public:
    explicit SyncController(QObject* parent = nullptr);

    const QString& status() const { return m_status; }
    void setStatus(const QString& status);

    const std::optional<SyncProgress>& syncProgress() const { return m_syncProgress; }
    void setSyncProgress(const std::optional<SyncProgress>& progress);

    // The start of each phase reached so far; entry 0 is the start of the sync.
    const QList<QDateTime>& phaseStarted() const { return m_phaseStarted; }
    void setPhaseStarted(const QList<QDateTime>& started);

    const QList<SyncStep>& steps() const { return m_steps; }
    void setSteps(const QList<SyncStep>& steps);

    // Makes (index, text, fraction) the live progress and text the status line. Every phase up
    // to index that has no start moment yet gets the current instant, so a phase that reported
    // nothing lasts zero seconds.
    void phase(int index, const QString& text, double fraction);
    void record(const SyncStep& step);

signals:
    void statusChanged();
    void syncProgressChanged();
    void phaseStartedChanged();
    void stepsChanged();

private:
    QString m_status;
    std::optional<SyncProgress> m_syncProgress;
    QList<QDateTime> m_phaseStarted;
    QList<SyncStep> m_steps;
};

} // namespace qf
