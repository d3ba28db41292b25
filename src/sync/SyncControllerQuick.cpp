/*
 * Reads app versions outside the full sync, for all apps in quickSync or for one in checkListing.
 * Each run publishes a TaskHandle as the side task, which trySync waits for before it starts, and
 * the guards at the top keep the two kinds of run apart. After an await the controller may be
 * gone, so a QPointer is tested before members are touched, and the handle is finished on those
 * early returns too.
 */
#include "connect/ASCError.h"
#include "platform/Clock.h"
#include "platform/Settings.h"
#include "sync/SyncController.h"
#include "sync/VersionRefresh.h"

#include <QPointer>
#include <exception>
#include <utility>

namespace qf {

namespace {

// Rethrowing is how the type behind the pointer is found. The pointer must not be null.
bool isRefusedKey(const std::exception_ptr& error)
{
    try {
        std::rethrow_exception(error);
    } catch (const ASCError& e) {
        return e.code == 401;
    } catch (...) {
        return false;
    }
}

} // namespace

QCoro::Task<> SyncController::quickSync()
{
    if (m_checkingApp || m_syncing || m_syncPending || m_wipePending || m_storeFailed || !m_container)
        co_return;
    if (m_quickSyncing) {
        // Joins the run under way: while it runs, the side task is that run.
        const std::shared_ptr<TaskHandle> running = m_sideTask;
        // The local copy keeps the handle alive through the wait even if the controller lets go of
        // its own.
        if (running)
            co_await running->wait();
        co_return;
    }

    const QPointer<SyncController> self(this);
    setQuickSyncing(true);
    // Set at the start whatever the outcome; m_lastQuick moves only on success.
    setQuickTriedAt(currentTime());
    const auto done = std::make_shared<TaskHandle>();
    setSideTask(done);

    QStringList problems;
    std::exception_ptr error;
    try {
        QCoro::Task<QStringList> refresh = refreshAllVersionsAsync(m_container);
        const QStringList result = co_await refresh;
        problems = result;
    } catch (...) {
        error = std::current_exception();
    }
    if (!self) {
        // Only the local handle may be used here; finishing it releases whoever waits for this
        // run.
        done->finish();
        co_return;
    }

    if (!error) {
        // Problems returned by the refresh don't make the run a failure: they are shown, and the
        // time of the last quick sync still moves.
        setQuickProblems(problems);
        const QDateTime now = currentTime();
        setLastQuick(now);
        writeSetting(QStringLiteral("lastQuickSyncAt"), now);
        setCheckFailed({});
    } else if (isKeyringLocked(error)) {
        noteKeyringLocked(error);
    } else {
        const QString message = errorText(error, true);
        setQuickProblems({message});
        // The key was refused: the status views say so until the next full sync starts.
        if (isRefusedKey(error))
            setFailure(message);
    }

    // Runs after a failure as well, with m_quickSyncing still set, so another call joins this run
    // instead of starting its own.
    QCoro::Task<> recomputed = recompute();
    co_await recomputed;
    if (!self) {
        done->finish();
        co_return;
    }
    // The flag drops before the handle finishes, so a resumed waiter doesn't find the run still
    // marked as under way.
    setQuickSyncing(false);
    done->finish();
}

void SyncController::requestQuickSync()
{
    // quickSync itself tests neither m_demo nor m_connected, so they are tested here.
    if (m_demo || m_storeFailed || !m_connected || m_quickSyncing)
        return;
    // Runs on by itself; nothing waits for it.
    QCoro::Task<> task = quickSync();
}

void SyncController::checkListing(const QString& appleID)
{
    if (m_checkingApp || m_quickSyncing || m_syncing || m_syncPending || m_wipePending || m_demo ||
        m_storeFailed || !m_connected || !m_container)
        return;
    // Set before the coroutine starts and cleared at its end, which keeps a second check or a
    // quick sync out meanwhile.
    setCheckingApp(appleID);
    const auto done = std::make_shared<TaskHandle>();
    setSideTask(done);
    QCoro::Task<> task = runListingCheck(appleID, done);
}

// The parameters are taken by value because the coroutine outlives the caller's arguments once it
// suspends.
QCoro::Task<> SyncController::runListingCheck(QString appleID, std::shared_ptr<TaskHandle> done)
{
    const QPointer<SyncController> self(this);
    std::exception_ptr error;
    try {
        QCoro::Task<> refresh = refreshAppVersionsAsync(m_container, appleID);
        co_await refresh;
    } catch (...) {
        error = std::current_exception();
    }
    if (!self) {
        done->finish();
        co_return;
    }

    const QDateTime now = currentTime();
    // A locked keyring says nothing about the app, so no failure and no attempt is recorded for
    // it.
    if (error && isKeyringLocked(error)) {
        noteKeyringLocked(error);
        setCheckingApp(std::nullopt);
        done->finish();
        co_return;
    }
    if (!error) {
        DateMap checked = m_checkedAt;
        checked.insert(appleID, now);
        setCheckedAt(checked);
        StringMap failed = m_checkFailed;
        failed.remove(appleID);
        setCheckFailed(failed);
        StringMap problems = m_checkProblem;
        problems.remove(appleID);
        setCheckProblem(problems);
    } else {
        // m_checkedAt stays as it was, so listingCheckedAt doesn't count a failed check.
        const QString message = errorText(error, true);
        StringMap failed = m_checkFailed;
        failed.insert(appleID, message);
        setCheckFailed(failed);
        StringMap problems = m_checkProblem;
        problems.insert(appleID, message);
        setCheckProblem(problems);
    }
    DateMap tried = m_checkTried;
    tried.insert(appleID, now);
    setCheckTried(tried);

    QCoro::Task<> recomputed = recompute();
    co_await recomputed;
    if (!self) {
        done->finish();
        co_return;
    }
    setCheckingApp(std::nullopt);
    done->finish();
}

// Gives the latest of three reads. With the app's own check at 10:00, a quick sync at 12:00 and a
// full sync at 11:00, the result is 12:00.
std::optional<QDateTime> SyncController::listingCheckedAt(const QString& appleID) const
{
    std::optional<QDateTime> latest;
    const auto consider = [&latest](const QDateTime& at) {
        if (!latest || at > *latest)
            latest = at;
    };
    if (const auto checked = m_checkedAt.constFind(appleID); checked != m_checkedAt.cend())
        consider(*checked);
    // distantPast stands for no quick sync yet; letting it in would give an app that was never
    // read a date instead of nothing.
    if (m_lastQuick != distantPast())
        consider(m_lastQuick);
    if (m_lastSyncedAt)
        consider(*m_lastSyncedAt);
    return latest;
}

} // namespace qf
