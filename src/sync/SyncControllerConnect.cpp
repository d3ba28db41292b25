#include "platform/Clock.h"
#include "platform/JsonSettingsFormat.h"
#include "platform/Settings.h"
#include "platform/SettingsWriteQueue.h"
#include "store/Entities.h"
#include "store/ModelContainer.h"
#include "store/ModelContext.h"
#include "store/ReportEntities.h"
#include "store/StoreSetAside.h"
#include "sync/SyncController.h"

#include <QPointer>
#include <QSettings>
#include <cstdio>
#include <utility>

namespace qf {

namespace {

const QString kDataIssuerID = QStringLiteral("dataIssuerID");
// The new team's Issuer ID while a confirmed wipe waits for running work; a start that finds it
// finishes the wipe, so a quit in between never leaves two teams' data in one store.
const QString kPendingWipe = QStringLiteral("pendingWipeIssuerID");
// Which version ran last; losing it would force a needless store backup on the next launch.
const QString kLastRunVersion = QStringLiteral("lastRunVersion");

template <class T> void deleteEvery(ModelContext& context)
{
    try {
        context.deleteAll(Query<T>());
    } catch (const std::exception&) {
        // The next type is deleted all the same.
    }
}

// Issuer IDs are UUIDs, which don't depend on letter case; the connect form takes either.
bool sameIssuer(const QString& a, const QString& b)
{
    if (a.size() != b.size())
        return false;
    const auto lower = [](QChar c) { return c >= u'A' && c <= u'Z' ? QChar(c.unicode() + 32) : c; };
    for (qsizetype i = 0; i < a.size(); ++i) {
        if (lower(a[i]) != lower(b[i]))
            return false;
    }
    return true;
}

} // namespace

bool SyncController::wouldReplaceData(const QString& issuerID)
{
    if (m_demo)
        return false;
    const std::optional<QString> owner = m_settings->string(kDataIssuerID);
    if (!owner || sameIssuer(*owner, issuerID))
        return false;
    // The unopened store's apps can't be counted.
    if (m_storeFailed)
        return true;
    // A store that can't be counted may hold the other team's apps: ask before anything mixes.
    if (!m_context)
        return true;
    try {
        return m_context->count(Query<TrackedApp>()) > 0;
    } catch (const std::exception&) {
        return true;
    }
}

void SyncController::connect(const Credentials& credentials, bool replaceData)
{
    if (m_demo) {
        setConnected(true);
        return;
    }
    credentials.save();

    // The key just saved replaced the one a waiting wipe was confirmed for: that wipe would
    // erase the data of the team now connected and label the store with a team whose key is gone.
    if (m_wipePending && !sameIssuer(m_wipeIssuerID, credentials.issuerID))
        disarmWipe();
    // The same team again: the wipe already waiting stays the one that runs.
    const bool wipeWaits = m_wipePending;

    // Work already running would write the old team's rows into a store wiped under it; the
    // wipe then waits for that work to end. A recompute counts too: it would store the old
    // team's suggestion records and settings, and publish its subjects and live days again.
    const bool recomputeRunning = m_recomputing && !m_recomputing->done();
    const bool busy = m_syncing || m_syncPending || sideTaskRunning() || recomputeRunning;
    const bool wipeLater = replaceData && busy && !wipeWaits;
    if (replaceData && !busy && !wipeWaits)
        wipeStoredData();
    if (wipeLater) {
        m_wipePending = true;
        m_wipeIssuerID = credentials.issuerID;
        ++m_wipeArm;
        writeSetting(kPendingWipe, credentials.issuerID);
    } else if (!wipeWaits) {
        writeSetting(kDataIssuerID, credentials.issuerID);
    }
    setConnected(true);
    setStatus(QStringLiteral("Not synced yet"));
    setLastFull(currentTime());
    if (!wipeWaits) {
        QCoro::Task<> task = connectSyncTask(wipeLater);
    }
}

void SyncController::disarmWipe()
{
    m_wipePending = false;
    m_wipeIssuerID.clear();
    ++m_wipeArm; // the task still waiting to run it finds itself stale
    m_settings->remove(kPendingWipe);
    m_settings->sync();
}

QCoro::Task<> SyncController::connectSyncTask(bool wipeFirst)
{
    const QPointer<SyncController> self(this);
    if (wipeFirst) {
        QCoro::Task<bool> wipe = runPendingWipe(m_wipeArm);
        const bool wiped = co_await wipe;
        // A later connect took over, with a sync of its own, or the key couldn't be checked.
        if (!self || !wiped)
            co_return;
    }

    QCoro::Task<bool> sequence = syncWithRates();
    co_await sequence;
}

QCoro::Task<bool> SyncController::runPendingWipe(int arm)
{
    const QPointer<SyncController> self(this);
    for (;;) {
        std::shared_ptr<TaskHandle> running;
        if (m_syncing && m_runDone && !m_runDone->done())
            running = m_runDone;
        else if (sideTaskRunning())
            running = m_sideTask;
        else if (m_recomputing && !m_recomputing->done())
            running = m_recomputing; // the latest one, which ends after every earlier one
        else
            break;
        co_await running->wait();
        if (!self)
            co_return false;
    }
    if (!m_wipePending || arm != m_wipeArm)
        co_return false;

    // Erased only for the team whose key is stored now, whatever replaced it since the question.
    std::optional<QString> stored;
    bool readable = false;
    try {
        if (const std::optional<Credentials> key = Credentials::read())
            stored = key->issuerID;
        readable = true;
    } catch (const std::exception& error) {
        // The wipe stays pending, and nothing syncs, until the key can be read again.
        if (dynamic_cast<const KeyringLockedError*>(&error))
            noteKeyringLocked(std::current_exception());
        else
            std::fputs(("Sync: " + QString::fromUtf8(error.what()) + "; the erase waits for the next start\n")
                           .toUtf8()
                           .constData(),
                       stdout);
    }
    if (!readable)
        co_return false;
    if (!stored || !sameIssuer(*stored, m_wipeIssuerID)) {
        disarmWipe();
        co_return false;
    }
    const QString issuerID = m_wipeIssuerID;
    wipeStoredData();
    m_wipePending = false;
    m_wipeIssuerID.clear();
    writeSetting(kDataIssuerID, issuerID);
    co_return true;
}

void SyncController::finishPendingWipe(const std::optional<QString>& storedIssuer, bool keyRead)
{
    const std::optional<QString> issuerID = m_settings->string(kPendingWipe);
    if (!issuerID)
        return;
    // A later connect stored another team's key, or the key went: the old team's data stays its own.
    if (keyRead && (!storedIssuer || !sameIssuer(*storedIssuer, *issuerID))) {
        m_settings->remove(kPendingWipe);
        m_settings->sync();
        return;
    }
    // The stand-in for a store that didn't open holds none of the rows; the wipe waits for a
    // start that opens the file.
    if (!m_context || m_container->isInMemory())
        return;
    if (!keyRead) {
        // Whose key is stored is unknown: nothing syncs, and the wipe waits, until it can be read.
        m_wipePending = true;
        m_wipeIssuerID = *issuerID;
        return;
    }
    eraseStoredData();
    writeSetting(kDataIssuerID, *issuerID);
}

void SyncController::wipeStoredData()
{
    eraseStoredData();

    m_d.dismissed.clear();
    m_d.subjects.clear();
    m_d.liveSeen.clear();
    emit dChanged();
    setLastSyncedAt(std::nullopt);
    setSteps({});
    setFailure(std::nullopt);

    startRecompute();
}

void SyncController::eraseStoredData()
{
    if (m_storeFailed) {
        // The rows live in the file that didn't open, not in the empty store in use.
        const SetAsideStore setAside = setAsideStoreFiles(m_storeBackedUp);
        if (setAside.error) {
            QString line = "Store: couldn't keep a copy: " + *setAside.error;
            if (!setAside.stranded.isEmpty())
                line += "; left in " + setAside.folder + ": " + setAside.stranded.join(", ");
            std::fputs((line + '\n').toUtf8().constData(), stdout);
        }
    } else if (m_context) {
        ModelContext& context = *m_context;
        deleteEvery<TrackedApp>(context);
        deleteEvery<AppVersion>(context);
        deleteEvery<VersionLocalization>(context);
        deleteEvery<AppInfoSnapshot>(context);
        deleteEvery<SalesRow>(context);
        deleteEvery<ReleaseNote>(context);
        deleteEvery<DailyEngagement>(context);
        deleteEvery<FXRate>(context);
        deleteEvery<DailyBreakdown>(context);
        deleteEvery<SuggestionRecord>(context);
        deleteEvery<CustomerReview>(context);
        deleteEvery<RatingSnapshot>(context);
        deleteEvery<SubscriptionEvent>(context);
        deleteEvery<SubscriptionDay>(context);
        try {
            context.save();
        } catch (const std::exception&) {
            // The connection goes on; the next save tries the deletions again.
        }
    }

    // The old team's seen markers still on their way to the file would land in the cleared one.
    SettingsWriteQueue::discard(m_settings->filePath());
    QList<std::pair<QString, QVariant>> kept;
    for (const QString& key : keptSettingsKeys()) {
        if (m_settings->contains(key))
            kept.append({key, m_settings->value(key)});
    }
    const bool hadLastRun = m_settings->contains(kLastRunVersion);
    const QVariant lastRun = m_settings->value(kLastRunVersion);

    {
        // Only our own settings file is cleared; it is shared with the relay, so it is written
        // whole, as every write of it is.
        QSettings file(m_settings->filePath(), JsonSettingsFormat::format());
        file.setAtomicSyncRequired(true);
        file.clear();
        file.sync();
    }
    for (const auto& [key, value] : std::as_const(kept))
        m_settings->setValue(key, value);
    if (hadLastRun)
        m_settings->setValue(kLastRunVersion, lastRun);
    m_settings->sync();
}

} // namespace qf
