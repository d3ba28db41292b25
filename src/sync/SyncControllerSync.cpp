/*
 * Runs the full sync on a worker thread and the exchange rate refresh around it. trySync waits for
 * a side task, starts the pipeline, records success or failure, recomputes, and only then ends the
 * syncing state and finishes the handle in m_runDone. syncWithRates puts a rate refresh before and
 * after that. Each coroutine tests a QPointer after an await before it goes on with the
 * controller's members.
 */
#include "connect/ASCError.h"
#include "fx/BaseCurrency.h"
#include "fx/RateSync.h"
#include "insight/Formatters.h"
#include "platform/Clock.h"
#include "platform/Settings.h"
#include "store/DayKey.h"
#include "store/ModelContainer.h"
#include "store/ModelContext.h"
#include "store/ReportEntities.h"
#include "sync/SyncController.h"
#include "sync/SyncControllerStored.h"
#include "sync/SyncReporter.h"

#include <QCoro/QCoroFuture>
#include <QPointer>
#include <QTimer>
#include <QtConcurrent/QtConcurrentRun>
#include <chrono>
#include <exception>
#include <stdexcept>

namespace qf {

// The error must not be null, as rethrowing a null pointer is undefined. Anything not derived from
// std::exception gets the fixed text.
QString SyncController::errorText(const std::exception_ptr& error, bool userFacing)
{
    try {
        std::rethrow_exception(error);
    } catch (const std::exception& e) {
        return userFacing ? userMessage(e) : QString::fromUtf8(e.what());
    } catch (...) {
        return QStringLiteral("The operation couldn't be completed.");
    }
}

// A finished handle may stay in m_sideTask; it counts as not running, so nobody has to clear it.
bool SyncController::sideTaskRunning() const
{
    return m_sideTask && !m_sideTask->done();
}

QCoro::Task<> SyncController::sync()
{
    QCoro::Task<bool> run = trySync();
    co_await run;
}

// True means that a run took place and ended without error. A refused call gives false just as a
// failed run does.
QCoro::Task<bool> SyncController::trySync()
{
    // A keyring that locked is asked again, which may offer to unlock it; still locked, it is
    // said so and nothing runs.
    retryLockedKeyring();
    if (m_syncing || m_syncPending || m_wipePending || m_storeFailed)
        co_return false;
    const QPointer<SyncController> self(this);

    // A side task started while this one waited is waited for as well, so a full sync never
    // runs beside one.
    m_syncPending = true;
    // m_sideTask is read anew on each turn, because another task may have taken its place during
    // the wait.
    while (sideTaskRunning()) {
        const std::shared_ptr<TaskHandle> running = m_sideTask;
        co_await running->wait();
        if (!self)
            co_return false;
    }
    m_syncPending = false;
    // Tested after the wait, during which a wipe or a disconnect may have come. No await lies
    // between here and setSyncing, so nothing can slip in.
    if (m_syncing || m_demo || !m_connected || m_wipePending)
        co_return false;

    setSyncing(true);
    setSteps({});
    setFailure(std::nullopt);
    setSyncProgress(std::nullopt);
    // The number tells runs apart for the delayed progress display.
    setSyncRun(m_syncRun + 1);
    const int run = m_syncRun;
    const QDateTime start = currentTime();
    const auto runDone = std::make_shared<TaskHandle>();
    m_runDone = runDone;
    startProgressDelay(run);
    setPhaseStarted({start});

    // The runner and the container are copied into the task, so the worker doesn't reach for them
    // through the controller. An error comes back as a value, so the await below hands it over
    // instead of throwing.
    QFuture<std::exception_ptr> pipeline = QtConcurrent::run(
        [runner = m_fullSyncRunner, container = m_container, reporter = SyncReporter(this)]() mutable {
            try {
                if (!runner)
                    throw std::runtime_error("This build has no sync pipeline.");
                runner(container, reporter);
                return std::exception_ptr();
            } catch (...) {
                return std::current_exception();
            }
        });
    const std::exception_ptr error = co_await pipeline;
    if (!self) {
        runDone->finish();
        co_return false;
    }

    if (error)
        finishFailedRun(error);
    else
        finishSucceededRun(start);
    // m_syncing is still set here, so the run doesn't count as over until the recomputed data is
    // in place.
    co_await recompute();
    if (!self) {
        runDone->finish();
        co_return false;
    }
    endSync();
    // Reads the stored marks again, as they stand after the run.
    loadAnalyticsState();
    // Comes last, so whoever waits for the run resumes with its state settled.
    runDone->finish();
    co_return !error;
}

// The controller is the timer's context object, so the callback is dropped if the controller is
// destroyed first.
void SyncController::startProgressDelay(int run)
{
    // A run that ends within the delay never shows progress, and an earlier run's delay never
    // marks a later run.
    QTimer::singleShot(std::chrono::seconds(2), Qt::PreciseTimer, this, [this, run] {
        // If run 3 ends after one second and run 4 starts at once, the timer of run 3 finds a sync
        // under way but another number, and does nothing.
        if (m_syncing && m_syncRun == run)
            setShowProgress(true);
    });
}

void SyncController::finishSucceededRun(const QDateTime& start)
{
    const QDateTime now = currentTime();
    QList<QDateTime> moments = m_phaseStarted;
    // Four phases need five moments, and those not reported are filled with the end. Starts at 0,
    // 10 and 25 seconds with an end at 40 become 0, 10, 25, 40, 40, which gives 10, 15, 15 and 0
    // seconds.
    while (moments.size() < 5)
        moments.append(now);
    QVariantList phaseSeconds;
    for (qsizetype i = 0; i < 4; ++i)
        phaseSeconds.append(double(moments[i].msecsTo(moments[i + 1])) / 1000.0);
    m_settings->setValue(QStringLiteral("syncPhaseSeconds"), phaseSeconds);

    setLastSyncedAt(now);
    // Must come before the write below, which reads the duration back from m_lastDuration.
    setLastDuration(double(start.msecsTo(now)) / 1000.0);
    m_settings->setValue(QStringLiteral("lastSyncedAt"), now);
    m_settings->setValue(QStringLiteral("lastSyncDuration"), *m_lastDuration);
    QVariantList steps;
    for (const SyncStep& step : std::as_const(m_steps)) {
        steps.append(QVariantMap{
            {QStringLiteral("name"), step.name},
            {QStringLiteral("detail"), step.detail},
            {QStringLiteral("ok"), step.ok},
        });
    }
    m_settings->setValue(QStringLiteral("lastSyncSteps"), steps);
    // One sync at the end covers all the values set above.
    m_settings->sync();

    setQuickProblems({});
    setCheckFailed({});
    setStatus(syncedAtText(now));
}

void SyncController::finishFailedRun(const std::exception_ptr& error)
{
    // A locked keyring leaves failure and status alone; noteKeyringLocked deals with it.
    if (isKeyringLocked(error)) {
        noteKeyringLocked(error);
        return;
    }
    const QString message = errorText(error, true);
    // The step reached is still known because endSync, which clears it, runs later. It goes into
    // the failure but not into the status.
    if (m_syncProgress)
        setFailure(QStringLiteral("Stopped at ") + m_syncProgress->text + QStringLiteral(". ") + message);
    else
        setFailure(message);
    setStatus(QStringLiteral("Sync failed: ") + message);
}

void SyncController::endSync()
{
    // With m_syncing off, a delay timer still pending can't turn progress on again after it is
    // cleared below.
    setSyncing(false);
    setSyncProgress(std::nullopt);
    setShowProgress(false);
}

// The second refresh runs even when the sync failed or was refused. The result speaks for the sync
// alone, so failed rates don't make it false.
QCoro::Task<bool> SyncController::syncWithRates()
{
    const QPointer<SyncController> self(this);
    QCoro::Task<> ratesBefore = refreshRates();
    co_await ratesBefore;
    if (!self)
        co_return false;
    QCoro::Task<bool> fullSync = trySync();
    const bool succeeded = co_await fullSync;
    if (!self)
        co_return false;
    QCoro::Task<> ratesAfter = refreshRates();
    co_await ratesAfter;
    co_return succeeded;
}

QCoro::Task<> SyncController::refreshRates()
{
    const QPointer<SyncController> self(this);
    const std::shared_ptr<ModelContext> context = m_context; // outlives the await in any case
    const QString base = preferredBaseCurrency(*m_settings);

    std::exception_ptr error;
    if (context) {
        try {
            QCoro::Task<> rateSync = FX::sync(*context, base);
            co_await rateSync;
        } catch (...) {
            error = std::current_exception();
        }
    } else {
        // A store that isn't open takes the same path as a failed fetch, so both end in the same
        // kind of step.
        error = std::make_exception_ptr(std::runtime_error("The store isn't open."));
    }
    if (!self)
        co_return;

    if (error) {
        setRates(SyncStep{QStringLiteral("Exchange rates"),
                          QStringLiteral("Unavailable, kept the last rates: ") + errorText(error, false),
                          false});
    } else {
        // Read again because the preference may have changed during the await; the day shown must
        // belong to the base now in use.
        const QString current = preferredBaseCurrency(*m_settings);
        std::shared_ptr<FXRate> newest;
        try {
            newest = context->fetchFirst(
                Query<FXRate>().where(&FXRate::base, current).orderBy(&FXRate::day, SortOrder::Descending));
        } catch (const std::exception&) {
            // Counts as no cached rate.
        }
        QString detail = QStringLiteral("None needed yet");
        // A day that can't be parsed is treated like a missing rate.
        if (newest && dayFormatter().parse(newest->day))
            detail = QStringLiteral("As of ") + screenDate(newest->day);
        setRates(SyncStep{QStringLiteral("Exchange rates"), detail, true});
    }
    // Runs after success and failure alike. No member is used after it, so no further test of self
    // is needed.
    co_await recompute();
}

} // namespace qf
