/*
 * Holds the sync state that the interface follows, restores it from the settings at launch and
 * turns the reports of a running sync into progress and status texts. Every constructor ends in
 * start, which reads the stored key, passes the outcome to the pending wipe, loads the saved state
 * and queues the first recompute on the event loop. Later changes go through setters that raise a
 * change signal, and some of these also write the setting that the next launch reads. A locked
 * keyring is kept apart from a missing key, so that retryLockedKeyring can pick up once it opens.
 */
#include "sync/SyncController.h"

#include "platform/Clock.h"
#include "platform/LaunchArguments.h"
#include "platform/Locale.h"
#include "platform/SecretStore.h"
#include "platform/Settings.h"
#include "store/ModelContainer.h"
#include "store/ModelContext.h"
#include "sync/FullSync.h"
#include "sync/SyncControllerStored.h"

#include <QCoreApplication>
#include <QTimer>
#include <QVariantList>
#include <QVariantMap>
#include <algorithm>
#include <array>
#include <cstdio>
#include <unicode/datefmt.h>
#include <utility>

namespace qf {

namespace {

// Indexed by phase number, like the weights below, so a new phase needs an entry in both and a
// wider clamp in overallProgress and menuStatus.
constexpr std::array<const char*, 4> kPhaseNames{"Apps", "Sales", "Analytics", "Subscriptions"};
constexpr std::array<double, 4> kDefaultPhaseWeights{1, 4, 3, 2};

void diagnostic(const QString& line)
{
    // The temporary from toUtf8 lives until the end of the full expression, so the pointer stays
    // valid during fputs, which adds no line break of its own.
    std::fputs(("Sync: " + line + '\n').toUtf8().constData(), stdout);
}

const QString kKeyringLockedStatus = QStringLiteral("Your keyring is locked. Unlock it to sync.");

// An entry that is not a map discards the whole list, while a map whose name, detail or ok is
// absent or of another type is only skipped. Two good maps and a third with ok stored as text
// therefore give two steps.
std::optional<QList<SyncStep>> decodeSteps(const std::optional<QVariantList>& stored)
{
    if (!stored)
        return std::nullopt;
    QList<SyncStep> steps;
    for (const QVariant& entry : *stored) {
        if (entry.typeId() != QMetaType::QVariantMap)
            return std::nullopt;
        const QVariantMap step = entry.toMap();
        const QVariant name = step.value(QStringLiteral("name"));
        const QVariant detail = step.value(QStringLiteral("detail"));
        const QVariant ok = step.value(QStringLiteral("ok"));
        // The types are checked before converting, because toString and toBool would quietly turn
        // a wrong value into a plausible one.
        if (name.typeId() != QMetaType::QString || detail.typeId() != QMetaType::QString ||
            ok.typeId() != QMetaType::Bool)
            continue;
        steps.append(SyncStep{name.toString(), detail.toString(), ok.toBool()});
    }
    return steps;
}

} // namespace

// Resumes the waiters inside this call, one after the other, so their code runs before finish
// returns. A second call does nothing.
void TaskHandle::finish()
{
    if (m_done)
        return;
    m_done = true;
    // The list is moved into a local one before anything is resumed. A waiter may register another
    // waiter, call finish again or let go of this handle, and the loop still walks a list nobody
    // else touches.
    const std::vector<std::coroutine_handle<>> waiters = std::exchange(m_waiters, {});
    for (const std::coroutine_handle<>& waiter : waiters)
        waiter.resume();
}

// The launch arguments are looked up on the first call only; later calls return the same answer.
bool launchedAsFirstRun()
{
    static const bool firstRun = hasLaunchArgument(QStringLiteral("-firstRun"));
    return firstRun;
}

// Stands for "never" in m_lastFull and m_lastQuick, which are plain dates and have no empty state.
// It sorts before any real sync time, but code that shows a date has to test for it, as
// lastUpdated does.
QDateTime distantPast()
{
    return QDateTime(QDate(1, 1, 1), QTime(0, 0), Qt::UTC);
}

QString syncedAtText(const QDateTime& at, const icu::Locale& locale, const icu::TimeZone& zone)
{
    std::unique_ptr<icu::DateFormat> format(
        icu::DateFormat::createTimeInstance(icu::DateFormat::kShort, locale));
    // Without a format from ICU, the time is written in plain 24-hour form.
    if (!format)
        return QStringLiteral("Synced at ") + at.toString(QStringLiteral("HH:mm"));
    format->setTimeZone(zone);
    icu::UnicodeString text;
    // A UDate is a count of milliseconds since the epoch held in a double, the same unit as
    // toMSecsSinceEpoch, so no scaling is needed.
    format->format(static_cast<UDate>(at.toMSecsSinceEpoch()), text);
    return QStringLiteral("Synced at ") + toQString(text);
}

QString syncedAtText(const QDateTime& at)
{
    // createDefault hands over a new object that the caller has to delete, hence the unique_ptr;
    // it outlives the call that uses the zone.
    const std::unique_ptr<icu::TimeZone> zone(icu::TimeZone::createDefault());
    return syncedAtText(at, userLocale(), *zone);
}

const QStringList& SyncController::keptSettingsKeys()
{
    static const QStringList keys{
        QStringLiteral("baseCurrency"),  QStringLiteral("sidebarOrder"),   QStringLiteral("notify"),
        QStringLiteral("notify.review"), QStringLiteral("notify.version"), QStringLiteral("notify.money"),
        QStringLiteral("notify.result"), QStringLiteral("notify.day"),     QStringLiteral("notify.crash"),
        QStringLiteral("appearance"),
    };
    return keys;
}

// The first-run flag is set only for a demo: without one, && stops before the launch argument is
// looked at.
SyncController::SyncController(std::shared_ptr<ModelContainer> container, bool demo, QObject* parent)
    : SyncController(std::move(container), demo, DemoStart{{}, demo && launchedAsFirstRun()}, parent)
{
}

SyncController::SyncController(std::shared_ptr<ModelContainer> container, const DemoStart& demo,
                               QObject* parent)
    : SyncController(std::move(container), true, demo, parent)
{
}

// The other two constructors delegate here. start comes last so that it finds the settings, the
// default runner and computation and, when there is a container, the context in place.
SyncController::SyncController(std::shared_ptr<ModelContainer> container, bool demo,
                               const DemoStart& demoStart, QObject* parent)
    : QObject(parent), m_container(std::move(container)), m_settings(std::make_unique<Settings>()),
      m_demo(demo), m_fullSyncRunner(runFullSync), m_compute(defaultDerivedComputation())
{
    setScheduleSleeper({});
    if (m_container)
        m_context = m_container->makeContext();
    start(demoStart);
}

SyncController::~SyncController()
{
    // A loop still sleeping wakes, sees the stop in its shared state and ends without touching
    // the controller.
    stopSchedule();
}

// Emits no signal, so a reader sees the new values only when it next asks for them.
void SyncController::setStoreFailed(bool failed, bool backupExists)
{
    m_storeFailed = failed;
    m_storeBackedUp = backupExists;
}

void SyncController::setFullSyncRunner(FullSyncRunner runner)
{
    m_fullSyncRunner = std::move(runner);
}

void SyncController::setDerivedComputation(DerivedComputation compute)
{
    m_compute = std::move(compute);
}

// Assigns fields such as m_status directly instead of through their setters, which is enough
// because it runs inside the constructor, before anyone can have connected to the signals.
void SyncController::start(const DemoStart& demo)
{
    // Read once: a locked keyring may prompt, and a dismissed prompt is not asked again at once.
    if (m_demo) {
        m_connected = !demo.firstRun && Credentials::load().has_value();
    } else {
        std::optional<QString> storedIssuer;
        bool keyRead = false;
        // readKey returns false both when no key is stored and when reading failed; keyRead tells
        // the two apart for finishPendingWipe. The wipe step also comes before the settings are
        // loaded below.
        m_connected = readKey(&storedIssuer, &keyRead);
        finishPendingWipe(storedIssuer, keyRead);
    }
    m_status = QStringLiteral("Not synced yet");

    const Settings& settings = *m_settings;
    m_lastFull = distantPast();
    m_lastQuick = distantPast();
    // Replaces the whole value, so it has to come before the lines that fill single fields of m_d.
    m_d = Derived::empty();
    // A demo's settings start as a copy of the user's: their sync state is the user's account,
    // not the demo's, so a demo starts as never synced.
    if (!m_demo) {
        // One setting feeds two fields: m_lastFull falls back to distantPast, while m_lastSyncedAt
        // stays empty when nothing is stored.
        m_lastFull = settings.date(QStringLiteral("lastSyncedAt")).value_or(distantPast());
        m_lastQuick = settings.date(QStringLiteral("lastQuickSyncAt")).value_or(distantPast());
        m_lastSyncedAt = settings.date(QStringLiteral("lastSyncedAt"));
        m_steps = decodeSteps(settings.list(QStringLiteral("lastSyncSteps"))).value_or(QList<SyncStep>());
        m_lastDuration = settings.number(QStringLiteral("lastSyncDuration"));
        m_checkedAt = stored::dates(settings, QStringLiteral("listingCheckedAt"));
        m_checkTried = stored::dates(settings, QStringLiteral("listingCheckTried"));
        m_checkProblem = stored::strings(settings, QStringLiteral("listingCheckProblem"));
    }

    m_d.demo = m_demo;
    if (m_demo) {
        m_status = QStringLiteral("Demo data · sync is off");
        m_d.subjects = demo.subjects;
        m_demoAnalytics = demo.analytics;
    } else {
        // The lock is tested first because a locked keyring leaves m_connected false as well; in
        // the other order the user would read "Not connected".
        if (m_keyringLocked)
            m_status = kKeyringLockedStatus;
        else if (!m_connected)
            m_status = QStringLiteral("Not connected");
        m_d.dismissed = stored::stringSet(settings, QStringLiteral("dismissedSuggestions"));
        m_d.subjects = stored::stringLists(settings, QStringLiteral("suggestionSubjects"));
        m_d.liveSeen = stored::strings(settings, QStringLiteral("versionLiveSeen"));
    }

    loadAnalyticsState();

    // Runs from the event loop, like any task started here, so that whoever made the controller
    // can still hand it its computation.
    QTimer::singleShot(0, this, [this] { startRecompute(); });
}

// Has three outcomes: a key was found (true), none is stored (false, with keyRead set), or reading
// failed (false, with both outputs left as they were). Only KeyringLockedError marks the keyring
// as locked; a successful read and the other failures caught here clear the mark. Either pointer
// may be null.
bool SyncController::readKey(std::optional<QString>* issuerID, bool* keyRead)
{
    try {
        std::optional<Credentials> key = Credentials::read();
        // Connected before the lock clears: a view that follows both never takes the moment
        // between for "no key" and swaps the user's data for the setup flow.
        if (key && m_keyringLocked)
            setConnected(true);
        setKeyringLocked(false);
        if (keyRead)
            *keyRead = true;
        if (key && issuerID)
            *issuerID = key->issuerID;
        return key.has_value();
    } catch (const KeyringLockedError& error) {
        setKeyringLocked(true);
        diagnostic(QString::fromUtf8(error.what()) + QStringLiteral("; not connected until it is unlocked"));
    } catch (const std::exception& error) {
        // Says why without a byte of the key.
        setKeyringLocked(false);
        diagnostic(QString::fromUtf8(error.what()) + QStringLiteral("; starting not connected"));
    }
    return false;
}

// Does nothing unless the keyring is marked as locked, so calling it again after a successful
// retry has no effect.
void SyncController::retryLockedKeyring()
{
    if (!m_keyringLocked || m_demo)
        return;
    const bool found = readKey();
    // readKey has just updated this mark. If it is still set, the connection and the status text
    // stay as they are.
    if (m_keyringLocked)
        return;
    // A key that could not be read for another reason also ends up here, with the lock cleared,
    // and shows as not connected.
    setConnected(found);
    setStatus(found ? QStringLiteral("Not synced yet") : QStringLiteral("Not connected"));
    // A wipe that waited for the keyring can now tell whose key is stored.
    if (m_wipePending) {
        // A QCoro task starts running when it is created. It is not awaited here, so this function
        // can return before the wipe has finished.
        QCoro::Task<bool> wipe = runPendingWipe(m_wipeArm);
    }
}

// An exception_ptr cannot be inspected directly, so the exception is thrown again and told apart
// by its type. The pointer must not be null, which rethrow_exception requires.
bool SyncController::isKeyringLocked(const std::exception_ptr& error)
{
    try {
        std::rethrow_exception(error);
    } catch (const KeyringLockedError&) {
        return true;
    } catch (...) {
        return false;
    }
}

// The lock is set before the connection is dropped, the counterpart of the order in readKey: a
// view that follows both never sees a missing key without the lock that explains it.
void SyncController::noteKeyringLocked(const std::exception_ptr& error)
{
    diagnostic(errorText(error, false) + QStringLiteral("; not connected until it is unlocked"));
    setKeyringLocked(true);
    setConnected(false);
    setStatus(kKeyringLockedStatus);
}

void SyncController::setKeyringLocked(bool locked)
{
    assign(m_keyringLocked, locked, &SyncController::keyringLockedChanged);
}

void SyncController::writeSetting(const QString& key, const QVariant& value)
{
    m_settings->setValue(key, value);
    m_settings->sync();
}

// Hands the field to assign together with its change signal, as many setters below do. Writing
// m_status directly after construction would leave views with the old text.
void SyncController::setStatus(const QString& status)
{
    assign(m_status, status, &SyncController::statusChanged);
}

void SyncController::setSyncing(bool syncing)
{
    assign(m_syncing, syncing, &SyncController::syncingChanged);
}

// Emits on each call without comparing. Passing no value makes overallProgress return nothing and
// menuStatus drop the percentage.
void SyncController::setSyncProgress(const std::optional<SyncProgress>& progress)
{
    m_syncProgress = progress;
    emit syncProgressChanged();
}

void SyncController::setShowProgress(bool show)
{
    assign(m_showProgress, show, &SyncController::showProgressChanged);
}

void SyncController::setSyncRun(int run)
{
    assign(m_syncRun, run, &SyncController::syncRunChanged);
}

void SyncController::setPhaseStarted(const QList<QDateTime>& started)
{
    assign(m_phaseStarted, started, &SyncController::phaseStartedChanged);
}

void SyncController::setConnected(bool connected)
{
    assign(m_connected, connected, &SyncController::connectedChanged);
}

void SyncController::setLastFull(const QDateTime& at)
{
    assign(m_lastFull, at, &SyncController::lastFullChanged);
}

void SyncController::setLastQuick(const QDateTime& at)
{
    assign(m_lastQuick, at, &SyncController::lastQuickChanged);
}

void SyncController::setQuickProblems(const QStringList& problems)
{
    assign(m_quickProblems, problems, &SyncController::quickProblemsChanged);
}

void SyncController::setQuickTriedAt(const std::optional<QDateTime>& at)
{
    assign(m_quickTriedAt, at, &SyncController::quickTriedAtChanged);
}

void SyncController::setAnalyticsState(const StringMap& state)
{
    assign(m_analyticsState, state, &SyncController::analyticsStateChanged);
}

void SyncController::setAnalyticsRequestedOn(const StringMap& days)
{
    assign(m_analyticsRequestedOn, days, &SyncController::analyticsRequestedOnChanged);
}

void SyncController::setAnalyticsOffSince(const StringMap& days)
{
    assign(m_analyticsOffSince, days, &SyncController::analyticsOffSinceChanged);
}

// Replaces the whole derived value and emits even when nothing in it differs.
void SyncController::setD(const Derived& derived)
{
    m_d = derived;
    emit dChanged();
}

void SyncController::setLoaded(bool loaded)
{
    assign(m_loaded, loaded, &SyncController::loadedChanged);
}

void SyncController::setRecomputing(const std::shared_ptr<TaskHandle>& task)
{
    assign(m_recomputing, task, &SyncController::recomputingChanged);
}

void SyncController::setOpenRequest(const std::optional<Destination>& request)
{
    assign(m_openRequest, request, &SyncController::openRequestChanged);
}

void SyncController::setLastSyncedAt(const std::optional<QDateTime>& at)
{
    assign(m_lastSyncedAt, at, &SyncController::lastSyncedAtChanged);
}

void SyncController::setSteps(const QList<SyncStep>& steps)
{
    m_steps = steps;
    emit stepsChanged();
}

void SyncController::setFailure(const std::optional<QString>& failure)
{
    assign(m_failure, failure, &SyncController::failureChanged);
}

void SyncController::setLastDuration(const std::optional<double>& seconds)
{
    assign(m_lastDuration, seconds, &SyncController::lastDurationChanged);
}

void SyncController::setRates(const std::optional<SyncStep>& rates)
{
    m_rates = rates;
    emit ratesChanged();
}

void SyncController::setNextCheck(const std::optional<QDateTime>& at)
{
    assign(m_nextCheck, at, &SyncController::nextCheckChanged);
}

void SyncController::setCheckingApp(const std::optional<QString>& appleID)
{
    assign(m_checkingApp, appleID, &SyncController::checkingAppChanged);
}

// Replaces the whole map, so a caller that changes one app has to pass the other entries along.
// The setting is written from the member after the change, under the key that start reads; the
// setters for tried checks and problems work the same way.
void SyncController::setCheckedAt(const DateMap& checked)
{
    assign(m_checkedAt, checked, &SyncController::checkedAtChanged);
    writeSetting(QStringLiteral("listingCheckedAt"), stored::mapValue(m_checkedAt));
}

// Kept in memory only: this setter writes no setting, and start does not restore the map.
void SyncController::setCheckFailed(const StringMap& failed)
{
    assign(m_checkFailed, failed, &SyncController::checkFailedChanged);
}

void SyncController::setCheckTried(const DateMap& tried)
{
    assign(m_checkTried, tried, &SyncController::checkTriedChanged);
    writeSetting(QStringLiteral("listingCheckTried"), stored::mapValue(m_checkTried));
}

void SyncController::setCheckProblem(const StringMap& problems)
{
    assign(m_checkProblem, problems, &SyncController::checkProblemChanged);
    writeSetting(QStringLiteral("listingCheckProblem"), stored::mapValue(m_checkProblem));
}

void SyncController::setQuickSyncing(bool quickSyncing)
{
    assign(m_quickSyncing, quickSyncing, &SyncController::quickSyncingChanged);
}

void SyncController::setSideTask(const std::shared_ptr<TaskHandle>& task)
{
    assign(m_sideTask, task, &SyncController::sideTaskChanged);
}

// Takes a progress report: notes when the phase began, then publishes the progress and uses the
// same text as the status.
void SyncController::phase(int index, const QString& text, double fraction)
{
    // Start times are only added for phases that have none, so further reports of a phase keep its
    // first time. If the list holds one entry and phase 3 reports, phases 1, 2 and 3 all get the
    // current time. The list is built in a copy, so the setter is called once with the finished
    // list.
    if (m_phaseStarted.size() <= index) {
        QList<QDateTime> started = m_phaseStarted;
        const QDateTime now = currentTime();
        while (started.size() <= index)
            started.append(now);
        setPhaseStarted(started);
    }
    setSyncProgress(SyncProgress{index, text, fraction});
    setStatus(text);
}

void SyncController::record(const SyncStep& step)
{
    m_steps.append(step);
    emit stepsChanged();
}

// Weighs the phases by how long they take. With the default weights 1, 4, 3 and 2, half of phase 2
// gives 0.1 + 0.4 + 0.3 * 0.5 = 0.65. Without a progress report there is no value.
std::optional<double> SyncController::overallProgress() const
{
    if (!m_syncProgress)
        return std::nullopt;

    std::array<double, 4> weights = kDefaultPhaseWeights;
    if (const std::optional<QVariantList> stored = m_settings->list(QStringLiteral("syncPhaseSeconds"));
        stored && stored->size() == 4) {
        std::array<double, 4> seconds{};
        bool numbers = true;
        double sum = 0;
        for (qsizetype i = 0; i < 4; ++i) {
            const QVariant& value = stored->at(i);
            // One entry that is not stored as a number rules out all four, so measured and default
            // weights are never mixed.
            numbers = numbers && (value.typeId() == QMetaType::Double ||
                                  value.typeId() == QMetaType::LongLong || value.typeId() == QMetaType::Int);
            seconds[size_t(i)] = value.toDouble();
            sum += seconds[size_t(i)];
        }
        // A sum of zero says nothing about the proportions, so the defaults stay. Otherwise each
        // phase weighs at least 0.5, so one that took no time still moves the bar: 0, 10, 0 and 9
        // seconds become 0.5, 10, 0.5 and 9.
        if (numbers && sum > 0) {
            for (size_t i = 0; i < 4; ++i)
                weights[i] = std::max(seconds[i], 0.5);
        }
    }
    double total = 0;
    for (double weight : weights)
        total += weight;

    // The phase comes from the pipeline as 0 to 3; anything else is held to that range.
    const int phase = std::clamp(m_syncProgress->phase, 0, 3);
    double fraction = m_syncProgress->fraction;
    // Written as a test for greater than zero so that a NaN, which fails every comparison, ends up
    // as 0 like a negative fraction.
    fraction = fraction > 0 ? std::min(fraction, 1.0) : 0.0;
    double progress = 0;
    for (int i = 0; i < phase; ++i)
        progress += weights[size_t(i)] / total;
    progress += weights[size_t(phase)] / total * fraction;
    // Adding the rounded shares could end slightly above 1.
    return std::min(progress, 1.0);
}

QString SyncController::menuStatus() const
{
    if (!m_syncing)
        return m_status;
    if (m_showProgress && m_syncProgress) {
        // The conversion cuts off the decimals, so 0.657 shows as 65 and 100 appears only when the
        // progress is complete.
        const int percent = int(overallProgress().value_or(0) * 100);
        const int phase = std::clamp(m_syncProgress->phase, 0, 3);
        return QStringLiteral("Syncing · %1% · %2")
            .arg(percent)
            .arg(QLatin1String(kPhaseNames[size_t(phase)]));
    }
    return QStringLiteral("Syncing…");
}

// Gives the later of the last full and the last quick sync, or no value when neither has happened.
std::optional<QDateTime> SyncController::lastUpdated() const
{
    std::optional<QDateTime> latest = m_lastSyncedAt;
    // Without the test for distantPast, a user who has never synced would be shown a date in the
    // year 1.
    if (m_lastQuick != distantPast() && (!latest || m_lastQuick > *latest))
        latest = m_lastQuick;
    return latest;
}

} // namespace qf
