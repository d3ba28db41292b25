#include "connect/ASCClient.h"
#include "platform/Clock.h"
#include "platform/ContinuousTimer.h"
#include "platform/Settings.h"
#include "store/DayKey.h"
#include "store/ModelContext.h"
#include "store/Query.h"
#include "store/ReportEntities.h"
#include "sync/SyncController.h"
#include "sync/SyncControllerStored.h"

#include <QCoro/QCoroFuture>
#include <QPointer>
#include <QTimer>
#include <QVariantList>
#include <QtConcurrent/QtConcurrentRun>
#include <exception>
#include <optional>
#include <utility>

namespace qf {

namespace {

constexpr qint64 kFullSyncDueSeconds = 86400;
constexpr qint64 kQuickSyncDueSeconds = 3000;
constexpr std::chrono::seconds kLoopPeriod{3600};
constexpr qsizetype kArrivalLogLength = 30;

const QString kSalesArrivals = QStringLiteral("salesArrivals");

QDateTime later(const QDateTime& a, const std::optional<QDateTime>& b)
{
    return b && *b > a ? *b : a;
}

} // namespace

ScheduleSleeper continuousSleeper(QObject* owner, std::function<std::chrono::nanoseconds()> now)
{
    if (!now)
        now = bootClockNow;
    return [owner, now = std::move(now)](std::chrono::seconds duration, std::function<void()> wake) {
        auto* timer = new ContinuousTimer(owner, now);
        if (!timer->start(duration)) {
            delete timer;
            QTimer::singleShot(duration, Qt::PreciseTimer, owner, std::move(wake));
            return;
        }
        QObject::connect(timer, &ContinuousTimer::timeout, timer, [timer, wake = std::move(wake)] {
            timer->deleteLater();
            wake();
        });
    };
}

void SyncController::setScheduleSleeper(ScheduleSleeper sleeper)
{
    // The hour is counted on a clock that goes on while the machine sleeps, so a pass overdue
    // at resume runs then; a change of the wall clock neither shortens nor stretches it.
    m_scheduleSleeper = sleeper ? std::move(sleeper) : continuousSleeper(this);
}

void SyncController::stopSchedule()
{
    const std::shared_ptr<ScheduleState> state = std::exchange(m_schedule, nullptr);
    if (!state)
        return;
    state->stopped = true;
    if (state->wake)
        state->wake->finish();
}

QCoro::Task<> SyncController::runSchedule()
{
    if (m_schedule)
        co_return;
    const auto state = std::make_shared<ScheduleState>();
    m_schedule = state;

    for (bool firstPass = true;; firstPass = false) {
        if (state->stopped)
            co_return;
        // The start-up has just read the keyring; a later pass asks again, once.
        if (!firstPass)
            retryLockedKeyring();

        // A successful sync started by the user counts as well, and one refused because the
        // user's was running moves nothing, so a failure of that one is retried next pass.
        const QDateTime since = later(m_lastFull, m_lastSyncedAt);
        bool runFull = false;
        if (since.secsTo(currentTime()) >= kFullSyncDueSeconds) {
            runFull = m_connected;
        } else if (!m_keyringLocked) {
            QCoro::Task<bool> probe = probeSalesArrival();
            const bool arrived = co_await probe;
            if (state->stopped)
                co_return;
            runFull = arrived && m_connected;
        }

        if (runFull) {
            QCoro::Task<bool> sequence = syncWithRates();
            const bool succeeded = co_await sequence;
            if (state->stopped)
                co_return;
            if (succeeded)
                setLastFull(currentTime());
        } else if (m_connected) {
            const QDateTime lastRead = later(m_lastQuick, m_lastSyncedAt);
            if (lastRead.secsTo(currentTime()) >= kQuickSyncDueSeconds) {
                QCoro::Task<> quick = quickSync();
                co_await quick;
                if (state->stopped)
                    co_return;
            }
        }

        setNextCheck(currentTime().addSecs(kLoopPeriod.count()));
        const auto wake = std::make_shared<TaskHandle>();
        state->wake = wake;
        m_scheduleSleeper(kLoopPeriod, [weak = std::weak_ptr<TaskHandle>(wake)] {
            if (const std::shared_ptr<TaskHandle> handle = weak.lock())
                handle->finish();
        });
        co_await wake->wait();
        // Nothing of the controller is touched before this test: a stop may come from its
        // destructor.
        if (state->stopped)
            co_return;
        state->wake.reset();
    }
}

QCoro::Task<bool> SyncController::probeSalesArrival()
{
    const QString yesterday = yesterdayKey(currentTime());

    if (m_context) {
        try {
            const std::shared_ptr<SalesRow> newest =
                m_context->fetchFirst(Query<SalesRow>().orderBy(&SalesRow::day, SortOrder::Descending));
            if (newest && newest->day >= yesterday)
                co_return false;
        } catch (const std::exception&) {
            // Counts as an empty store: the report is asked for.
        }
    }

    std::optional<ASCClient> client;
    try {
        client = ASCClient::fromKeychain();
    } catch (const KeyringLockedError&) {
        noteKeyringLocked(std::current_exception());
        co_return false;
    } catch (const std::exception&) {
        co_return false;
    }

    // The report's text is not kept: the full sync that follows reads it again.
    QFuture<bool> request = QtConcurrent::run([client = *client, yesterday]() {
        try {
            return client
                .salesReport(QStringLiteral("SALES"), QStringLiteral("SUMMARY"), QStringLiteral("DAILY"),
                             std::nullopt, yesterday)
                .has_value();
        } catch (...) {
            return false;
        }
    });
    const QPointer<SyncController> self(this);
    const bool arrived = co_await request;
    if (!self || !arrived)
        co_return false;

    QStringList log = stored::stringList(*m_settings, kSalesArrivals);
    log.append(yesterday + QStringLiteral(" at ") + currentTime().toUTC().toString(Qt::ISODate));
    if (log.size() > kArrivalLogLength)
        log = log.mid(log.size() - kArrivalLogLength);
    writeSetting(kSalesArrivals, QVariant(log).toList());
    co_return true;
}

} // namespace qf
