#pragma once

#include "connect/Credentials.h"
#include "insight/Navigation.h"
#include "derived/Derived.h"
#include "sync/Recompute.h"
#include "sync/SyncStep.h"

#include <QCoro/QCoroTask>
#include <QDateTime>
#include <QList>
#include <QMap>
#include <QObject>
#include <QSet>
#include <QString>
#include <QStringList>
#include <chrono>
#include <coroutine>
#include <functional>
#include <memory>
#include <optional>
#include <unicode/locid.h>
#include <unicode/timezone.h>
#include <vector>

namespace qf {

class ModelContainer;
class ModelContext;
class Settings;
class SyncReporter;

// Main-thread work that any number of callers can wait for, while it runs or after it ended.
class TaskHandle
{
    struct Awaiter
    {
        TaskHandle* handle;
        bool await_ready() const noexcept { return handle->m_done; }
        void await_suspend(std::coroutine_handle<> waiter) { handle->m_waiters.push_back(waiter); }
        void await_resume() const noexcept {}
    };

public:
    TaskHandle() = default;
    TaskHandle(const TaskHandle&) = delete;
    TaskHandle& operator=(const TaskHandle&) = delete;

    bool done() const { return m_done; }
    // Marks the work done and resumes the waiters, in the order they began to wait.
    void finish();
    // `co_await handle->wait();` The waiter keeps its shared handle alive while it waits.
    Awaiter wait() { return Awaiter{this}; }

private:
    bool m_done = false;
    std::vector<std::coroutine_handle<>> m_waiters;
};

// One full sync, run on a worker thread: reads the account into the store and reports
// through the reporter; throws what ends the sync.
using FullSyncRunner = std::function<void(const std::shared_ptr<ModelContainer>&, SyncReporter&)>;

// Calls `wake` once `duration` has passed. The schedule's sleep ends at the first of that call
// and a stop request; a late call after a stop changes nothing.
using ScheduleSleeper = std::function<void(std::chrono::seconds duration, std::function<void()> wake)>;

// The product's sleep: a timer on the boot clock, which keeps counting while the machine is
// suspended, owned by `owner`. `now` reads that clock (tests shift it); none reads it as is.
ScheduleSleeper continuousSleeper(QObject* owner, std::function<std::chrono::nanoseconds()> now = {});

// What a demo run brings along; the demo's data lives above this folder.
struct DemoStart
{
    QMap<QString, QStringList> subjects;   // the demo's suggestion subjects
    bool firstRun = false;                 // the setup flow is shown over the demo, so nothing is connected
    QMap<QString, QString> analytics = {}; // Apple ID → "on" / "off"; an app that is off is off since today
};

// True when the process was started with "-firstRun"; worked out on first use.
bool launchedAsFirstRun();

// The moment the platform counts "never" from.
QDateTime distantPast();

// "Synced at " and the time of day in the locale's short style ("Synced at 3:04 PM").
QString syncedAtText(const QDateTime& at, const icu::Locale& locale, const icu::TimeZone& zone);
QString syncedAtText(const QDateTime& at); // the user's locale and time zone

// The application's one sync-state object. It lives on the main thread; its asynchronous
// operations are coroutines on that thread, the pipeline and the derived computation run on
// workers with store contexts of their own and come back through SyncReporter or an awaited
// future.
//
// Every property notifies only on a real change, except syncProgress, steps, rates and d,
// which notify on every set; a change made in place always notifies. The listing-check
// dictionaries write their settings key on every set.
//
// Work started by the controller must end before the controller is destroyed; in the
// product it lives as long as the process.
class SyncController : public QObject
{
    Q_OBJECT
    Q_PROPERTY(QString status READ status WRITE setStatus NOTIFY statusChanged)
    Q_PROPERTY(bool syncing READ syncing WRITE setSyncing NOTIFY syncingChanged)
    Q_PROPERTY(std::optional<qf::SyncProgress> syncProgress READ syncProgress WRITE setSyncProgress NOTIFY
                   syncProgressChanged)
    Q_PROPERTY(bool showProgress READ showProgress WRITE setShowProgress NOTIFY showProgressChanged)
    Q_PROPERTY(int syncRun READ syncRun WRITE setSyncRun NOTIFY syncRunChanged)
    Q_PROPERTY(
        QList<QDateTime> phaseStarted READ phaseStarted WRITE setPhaseStarted NOTIFY phaseStartedChanged)
    Q_PROPERTY(bool connected READ connected WRITE setConnected NOTIFY connectedChanged)
    Q_PROPERTY(bool keyringLocked READ keyringLocked NOTIFY keyringLockedChanged)
    Q_PROPERTY(QDateTime lastFull READ lastFull WRITE setLastFull NOTIFY lastFullChanged)
    Q_PROPERTY(QDateTime lastQuick READ lastQuick WRITE setLastQuick NOTIFY lastQuickChanged)
    Q_PROPERTY(
        QStringList quickProblems READ quickProblems WRITE setQuickProblems NOTIFY quickProblemsChanged)
    Q_PROPERTY(std::optional<QDateTime> quickTriedAt READ quickTriedAt WRITE setQuickTriedAt NOTIFY
                   quickTriedAtChanged)
    Q_PROPERTY(
        StringMap analyticsState READ analyticsState WRITE setAnalyticsState NOTIFY analyticsStateChanged)
    Q_PROPERTY(StringMap analyticsRequestedOn READ analyticsRequestedOn WRITE setAnalyticsRequestedOn NOTIFY
                   analyticsRequestedOnChanged)
    Q_PROPERTY(StringMap analyticsOffSince READ analyticsOffSince WRITE setAnalyticsOffSince NOTIFY
                   analyticsOffSinceChanged)
    Q_PROPERTY(qf::Derived d READ d WRITE setD NOTIFY dChanged)
    Q_PROPERTY(bool loaded READ loaded WRITE setLoaded NOTIFY loadedChanged)
    Q_PROPERTY(std::shared_ptr<qf::TaskHandle> recomputing READ recomputing WRITE setRecomputing NOTIFY
                   recomputingChanged)
    Q_PROPERTY(std::optional<qf::Destination> openRequest READ openRequest WRITE setOpenRequest NOTIFY
                   openRequestChanged)
    Q_PROPERTY(std::optional<QDateTime> lastSyncedAt READ lastSyncedAt WRITE setLastSyncedAt NOTIFY
                   lastSyncedAtChanged)
    Q_PROPERTY(QList<qf::SyncStep> steps READ steps WRITE setSteps NOTIFY stepsChanged)
    Q_PROPERTY(std::optional<QString> failure READ failure WRITE setFailure NOTIFY failureChanged)
    Q_PROPERTY(
        std::optional<double> lastDuration READ lastDuration WRITE setLastDuration NOTIFY lastDurationChanged)
    Q_PROPERTY(std::optional<qf::SyncStep> rates READ rates WRITE setRates NOTIFY ratesChanged)
    Q_PROPERTY(std::optional<QDateTime> nextCheck READ nextCheck WRITE setNextCheck NOTIFY nextCheckChanged)
    Q_PROPERTY(
        std::optional<QString> checkingApp READ checkingApp WRITE setCheckingApp NOTIFY checkingAppChanged)
    Q_PROPERTY(DateMap checkedAt READ checkedAt WRITE setCheckedAt NOTIFY checkedAtChanged)
    Q_PROPERTY(StringMap checkFailed READ checkFailed WRITE setCheckFailed NOTIFY checkFailedChanged)
    Q_PROPERTY(DateMap checkTried READ checkTried WRITE setCheckTried NOTIFY checkTriedChanged)
    Q_PROPERTY(StringMap checkProblem READ checkProblem WRITE setCheckProblem NOTIFY checkProblemChanged)
    Q_PROPERTY(bool quickSyncing READ quickSyncing WRITE setQuickSyncing NOTIFY quickSyncingChanged)
    Q_PROPERTY(
        std::shared_ptr<qf::TaskHandle> sideTask READ sideTask WRITE setSideTask NOTIFY sideTaskChanged)

public:
    using NewsItem = qf::NewsItem;
    using VersionMoment = qf::VersionMoment;
    using StringMap = QMap<QString, QString>;
    using DateMap = QMap<QString, QDateTime>;

    // The settings a change of team keeps, in the order they are written back.
    static const QStringList& keptSettingsKeys();

    // A null container makes a controller without a store, which only takes reports.
    explicit SyncController(std::shared_ptr<ModelContainer> container = {}, bool demo = false,
                            QObject* parent = nullptr);
    SyncController(std::shared_ptr<ModelContainer> container, const DemoStart& demo,
                   QObject* parent = nullptr);
    ~SyncController() override;

    const std::shared_ptr<ModelContainer>& container() const { return m_container; }
    // The main context, which the assistant's store tools read through; null without a store.
    ModelContext* mainContext() const { return m_context.get(); }
    // Closes the main context at quit, after the last event: the last connection of the process
    // to close checkpoints the store into its file and removes the journal files beside it.
    void closeMainContext() { m_context.reset(); }
    bool demo() const { return m_demo; }

    // The store file couldn't be opened and the controller runs over an empty stand-in: syncs,
    // quick syncs and listing checks refuse, another team's key always counts as replacing data,
    // and replacing it sets the unopened store's files aside (moved when `backupExists` is false)
    // instead of erasing stored rows.
    void setStoreFailed(bool failed, bool backupExists);
    bool storeFailed() const { return m_storeFailed; }

    // The pipeline a full sync runs; without one a sync fails with a message.
    void setFullSyncRunner(FullSyncRunner runner);
    // What each recompute computes; takes effect from the next recompute on.
    void setDerivedComputation(DerivedComputation compute);

    const QString& status() const { return m_status; }
    void setStatus(const QString& status);
    bool syncing() const { return m_syncing; }
    void setSyncing(bool syncing);
    const std::optional<SyncProgress>& syncProgress() const { return m_syncProgress; }
    void setSyncProgress(const std::optional<SyncProgress>& progress);
    bool showProgress() const { return m_showProgress; }
    void setShowProgress(bool show);
    int syncRun() const { return m_syncRun; }
    void setSyncRun(int run);
    // The start of the running sync, then the moment each later phase began.
    const QList<QDateTime>& phaseStarted() const { return m_phaseStarted; }
    void setPhaseStarted(const QList<QDateTime>& started);
    bool connected() const { return m_connected; }
    void setConnected(bool connected);
    // The keyring was locked when the key was last read, so whether a key is stored is unknown;
    // not connected meanwhile, and each pass of the schedule reads it again.
    bool keyringLocked() const { return m_keyringLocked; }
    // Reads the key again when the keyring was locked; connects when it is found.
    void retryLockedKeyring();
    const QDateTime& lastFull() const { return m_lastFull; }
    void setLastFull(const QDateTime& at);
    const QDateTime& lastQuick() const { return m_lastQuick; }
    void setLastQuick(const QDateTime& at);
    const QStringList& quickProblems() const { return m_quickProblems; }
    void setQuickProblems(const QStringList& problems);
    const std::optional<QDateTime>& quickTriedAt() const { return m_quickTriedAt; }
    void setQuickTriedAt(const std::optional<QDateTime>& at);
    const StringMap& analyticsState() const { return m_analyticsState; }
    void setAnalyticsState(const StringMap& state);
    const StringMap& analyticsRequestedOn() const { return m_analyticsRequestedOn; }
    void setAnalyticsRequestedOn(const StringMap& days);
    const StringMap& analyticsOffSince() const { return m_analyticsOffSince; }
    void setAnalyticsOffSince(const StringMap& days);
    const Derived& d() const { return m_d; }
    void setD(const Derived& derived);
    bool loaded() const { return m_loaded; }
    void setLoaded(bool loaded);
    const std::shared_ptr<TaskHandle>& recomputing() const { return m_recomputing; }
    void setRecomputing(const std::shared_ptr<TaskHandle>& task);
    const std::optional<Destination>& openRequest() const { return m_openRequest; }
    void setOpenRequest(const std::optional<Destination>& request);
    const std::optional<QDateTime>& lastSyncedAt() const { return m_lastSyncedAt; }
    void setLastSyncedAt(const std::optional<QDateTime>& at);
    const QList<SyncStep>& steps() const { return m_steps; }
    void setSteps(const QList<SyncStep>& steps);
    const std::optional<QString>& failure() const { return m_failure; }
    void setFailure(const std::optional<QString>& failure);
    const std::optional<double>& lastDuration() const { return m_lastDuration; }
    void setLastDuration(const std::optional<double>& seconds);
    const std::optional<SyncStep>& rates() const { return m_rates; }
    void setRates(const std::optional<SyncStep>& rates);
    const std::optional<QDateTime>& nextCheck() const { return m_nextCheck; }
    void setNextCheck(const std::optional<QDateTime>& at);
    const std::optional<QString>& checkingApp() const { return m_checkingApp; }
    void setCheckingApp(const std::optional<QString>& appleID);
    const DateMap& checkedAt() const { return m_checkedAt; }
    void setCheckedAt(const DateMap& checked);
    const StringMap& checkFailed() const { return m_checkFailed; }
    void setCheckFailed(const StringMap& failed);
    const DateMap& checkTried() const { return m_checkTried; }
    void setCheckTried(const DateMap& tried);
    const StringMap& checkProblem() const { return m_checkProblem; }
    void setCheckProblem(const StringMap& problems);
    bool quickSyncing() const { return m_quickSyncing; }
    void setQuickSyncing(bool quickSyncing);
    const std::shared_ptr<TaskHandle>& sideTask() const { return m_sideTask; }
    void setSideTask(const std::shared_ptr<TaskHandle>& task);

    // One full sync. Returns when the run and its recompute are over, or (after any running
    // side task) at once when refused: while a sync runs or waits, in a demo, without a key,
    // or while another team's data waits to be erased.
    QCoro::Task<> sync();
    // sync(), answering true only when the run happened and ended without failure.
    QCoro::Task<bool> trySync();
    // Exchange rates, a full sync and the rates again; the answer is trySync()'s.
    QCoro::Task<bool> syncWithRates();

    // The hourly loop: a full sync once a day or as soon as yesterday's sales report appears,
    // quick syncs in the hours between. Returns once stopSchedule() is called; a second loop
    // asked for while one runs returns at once.
    QCoro::Task<> runSchedule();
    // Ends the running loop: its sleep ends at once, and a pass under way ends after the step
    // it is in.
    void stopSchedule();
    bool scheduleRunning() const { return m_schedule != nullptr; }
    // How the loop waits between passes; none brings back the default, continuousSleeper.
    void setScheduleSleeper(ScheduleSleeper sleeper);

    // The quick sync of every stored app's versions, listings and reviews, as the side task.
    // Returns when it is over; at once when refused (a listing check or a full sync runs or
    // waits, a wipe waits); joins a quick sync already running and returns when that ends.
    QCoro::Task<> quickSync();
    // Starts a quick sync without waiting for it, unless in a demo, without a key, or while
    // one runs.
    void requestQuickSync();
    // Starts the listing check of one app as the side task, unless any other work runs or
    // waits, in a demo or without a key.
    void checkListing(const QString& appleID);
    // The latest moment the app's listing data was read: its own check, a quick or a full sync.
    std::optional<QDateTime> listingCheckedAt(const QString& appleID) const;
    // The pipeline's reports; see SyncReporter for calls from a worker thread.
    void phase(int index, const QString& text, double fraction);
    void record(const SyncStep& step);
    // The fraction of the whole sync done, weighted by how long each phase took last time;
    // nothing while no progress is reported.
    std::optional<double> overallProgress() const;
    QString menuStatus() const;
    // The later of the last full and the last quick sync.
    std::optional<QDateTime> lastUpdated() const;

    // Brings the cached exchange rates up to date, publishes the outcome as `rates` and
    // recomputes.
    QCoro::Task<> refreshRates();

    // Whether connecting a key of this team would erase another team's stored data.
    bool wouldReplaceData(const QString& issuerID);
    // Saves the key (its error is the only one thrown), takes ownership of the stored data for
    // the key's team, erasing the earlier team's when `replaceData`, and starts the first
    // sync with exchange rates before and after it.
    void connect(const Credentials& credentials, bool replaceData);

    void loadAnalyticsState();
    void markRequested(const QStringList& appleIDs);

    // The complete new set of hidden suggestion keys; takes effect at once.
    void setDismissed(const QSet<QString>& dismissed);
    // How many of the app's detected suggestions are hidden.
    int dismissedSuggestions(const QString& appleID) const;
    void markAttentionSeen();
    StringMap appNames();     // appleID → name
    StringMap releaseNotes(); // versionID → the user's note
    std::optional<QString> analyticsNote(const QString& appleID) const;

    // Starts a recompute behind every earlier one and returns once it has published.
    QCoro::Task<> recompute();

signals:
    void statusChanged();
    void syncingChanged();
    void syncProgressChanged();
    void showProgressChanged();
    void syncRunChanged();
    void phaseStartedChanged();
    void connectedChanged();
    void keyringLockedChanged();
    void lastFullChanged();
    void lastQuickChanged();
    void quickProblemsChanged();
    void quickTriedAtChanged();
    void analyticsStateChanged();
    void analyticsRequestedOnChanged();
    void analyticsOffSinceChanged();
    void dChanged();
    void loadedChanged();
    void recomputingChanged();
    void openRequestChanged();
    void lastSyncedAtChanged();
    void stepsChanged();
    void failureChanged();
    void lastDurationChanged();
    void ratesChanged();
    void nextCheckChanged();
    void checkingAppChanged();
    void checkedAtChanged();
    void checkFailedChanged();
    void checkTriedChanged();
    void checkProblemChanged();
    void quickSyncingChanged();
    void sideTaskChanged();

private:
    SyncController(std::shared_ptr<ModelContainer> container, bool demo, const DemoStart& demoStart,
                   QObject* parent);
    void start(const DemoStart& demo);
    // Reads the stored key once; true when there is one. Notes a locked keyring. `issuerID`
    // gets the stored key's team and `keyRead` whether the keyring answered at all.
    bool readKey(std::optional<QString>* issuerID = nullptr, bool* keyRead = nullptr);
    void setKeyringLocked(bool locked);
    // A read of the key found the keyring locked after the start: said as the start says it.
    void noteKeyringLocked(const std::exception_ptr& error);
    static bool isKeyringLocked(const std::exception_ptr& error);
    void startRecompute();
    QCoro::Task<> runRecompute(std::shared_ptr<TaskHandle> previous, std::shared_ptr<TaskHandle> done);
    void notifyDigest();
    bool storeHoldsApps() const;

    // True when yesterday's sales report, not stored yet, can now be downloaded; logs the arrival.
    QCoro::Task<bool> probeSalesArrival();
    QCoro::Task<> runListingCheck(QString appleID, std::shared_ptr<TaskHandle> done);
    static QString errorText(const std::exception_ptr& error, bool userFacing);

    bool sideTaskRunning() const;
    void startProgressDelay(int run);
    void finishSucceededRun(const QDateTime& start);
    void finishFailedRun(const std::exception_ptr& error);
    void endSync();

    // With `wipeFirst` it runs the pending wipe first, and syncs only when that wipe ran.
    QCoro::Task<> connectSyncTask(bool wipeFirst);
    // Waits for the running work, then erases the stored data and stores the new team's issuer,
    // provided the wipe is still the one armed as `arm` and the key stored now is of that team.
    // True when it erased.
    QCoro::Task<bool> runPendingWipe(int arm);
    // Forgets the pending wipe, here and in the settings; a task waiting to run it does nothing.
    void disarmWipe();
    void wipeStoredData();
    // The stored rows and every setting but the kept ones; nothing held in memory.
    void eraseStoredData();
    // Completes a wipe that a quit cut short, before anything reads the stored state, when the
    // key stored now is of the team it was confirmed for; drops it when another team's is.
    void finishPendingWipe(const std::optional<QString>& storedIssuer, bool keyRead);

    void writeSetting(const QString& key, const QVariant& value);

    template <class T, class Signal> void assign(T& field, const T& value, Signal changed)
    {
        if (field == value)
            return;
        field = value;
        emit(this->*changed)();
    }

    std::shared_ptr<ModelContainer> m_container;
    std::shared_ptr<ModelContext> m_context; // the main context
    std::unique_ptr<Settings> m_settings;
    bool m_demo = false;
    bool m_storeFailed = false;
    bool m_storeBackedUp = false;
    FullSyncRunner m_fullSyncRunner;
    DerivedComputation m_compute;

    QString m_status;
    bool m_syncing = false;
    std::optional<SyncProgress> m_syncProgress;
    bool m_showProgress = false;
    int m_syncRun = 0;
    QList<QDateTime> m_phaseStarted;
    bool m_connected = false;
    bool m_keyringLocked = false;
    QDateTime m_lastFull;
    QDateTime m_lastQuick;
    QStringList m_quickProblems;
    std::optional<QDateTime> m_quickTriedAt;
    StringMap m_demoAnalytics;
    StringMap m_analyticsState;
    StringMap m_analyticsRequestedOn;
    StringMap m_analyticsOffSince;
    Derived m_d;
    bool m_loaded = false;
    std::shared_ptr<TaskHandle> m_recomputing;
    std::optional<Destination> m_openRequest;
    std::optional<QDateTime> m_lastSyncedAt;
    QList<SyncStep> m_steps;
    std::optional<QString> m_failure;
    std::optional<double> m_lastDuration;
    std::optional<SyncStep> m_rates;
    std::optional<QDateTime> m_nextCheck;
    std::optional<QString> m_checkingApp;
    DateMap m_checkedAt;
    StringMap m_checkFailed;
    DateMap m_checkTried;
    StringMap m_checkProblem;
    bool m_quickSyncing = false;
    std::shared_ptr<TaskHandle> m_sideTask;

    // A full sync waits for the side task to end; quick syncs and listing checks refuse meanwhile.
    bool m_syncPending = false;
    // Another team's data is erased once the running work ends; syncs and side tasks refuse.
    bool m_wipePending = false;
    QString m_wipeIssuerID; // the team the pending wipe was confirmed for
    int m_wipeArm = 0;      // counts armings and disarmings, so a stale waiting wipe can tell
    // Ends with the running full sync, for work that must come after it.
    std::shared_ptr<TaskHandle> m_runDone;

    // The running schedule loop's stop request and sleep; shared with the loop, so that the
    // loop can tell a stop even while the controller goes away.
    struct ScheduleState
    {
        bool stopped = false;
        std::shared_ptr<TaskHandle> wake;
    };
    std::shared_ptr<ScheduleState> m_schedule;
    ScheduleSleeper m_scheduleSleeper;
};

} // namespace qf
