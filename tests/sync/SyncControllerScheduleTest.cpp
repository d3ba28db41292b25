#include "connect/ASCClient.h"
#include "platform/ContinuousTimer.h"
#include "store/ReportEntities.h"
#include "support/ControllerHarness.h"
#include "support/FakeAccount.h"
#include "support/FakeAppStoreConnect.h"
#include "support/Gzip.h"
#include "support/TimerFds.h"
#include "sync/SyncController.h"

#include <QCoreApplication>
#include <QStringList>
#include <QVariantList>
#include <chrono>
#include <ctime>
#include <gtest/gtest.h>
#include <memory>
#include <mutex>
#include <vector>

namespace qf {
namespace {

using namespace std::chrono_literals;
using test::ControllerFixture;
using test::Started;

// The fixture clock stands at 2025-03-05 15:04:30 in the Pacific zone.
const QString kYesterday = QStringLiteral("2025-03-04");

// A controller whose hourly loop sleeps until the test wakes it, against a fake App Store
// Connect for the sales-arrival probe and the quick sync.
class SyncControllerScheduleTest : public ControllerFixture
{
protected:
    void SetUp() override
    {
        ControllerFixture::SetUp();
        ASCClient::setSleeperForTesting([](std::chrono::milliseconds, std::stop_token) {});
        pipeline.setScript([this](int, const std::shared_ptr<ModelContainer>&, SyncReporter&) { log("sync"); });
    }

    void TearDown() override
    {
        if (controller)
            controller->stopSchedule();
        if (loop) {
            EXPECT_TRUE(loop->waitForEnd());
        }
        loop.reset();
        ControllerFixture::TearDown();
        ASCClient::setSleeperForTesting({});
    }

    // Connects the fake server's key, or leaves the controller without one.
    SyncController& start(bool connected = true)
    {
        if (connected)
            server.credentials().save();
        SyncController& c = startController();
        c.setScheduleSleeper(sleeper.sleeper());
        QObject::connect(&c, &SyncController::ratesChanged, [this] { log("rates"); });
        return c;
    }

    // Starts the loop and waits until its first pass sleeps.
    void runFirstPass(SyncController& c)
    {
        loop = std::make_unique<Started>(c.runSchedule());
        ASSERT_TRUE(test::spinUntil([this] { return sleeper.sleeps() == 1; }));
    }

    // Moves the clock, ends the sleep and waits until the next pass sleeps.
    void runPassAfter(qint64 seconds)
    {
        const int before = sleeper.sleeps();
        clock.advance(seconds);
        events.clear();
        server.clearRequests();
        sleeper.wake();
        ASSERT_TRUE(test::spinUntil([&] { return sleeper.sleeps() == before + 1; }));
    }

    void log(const QString& event)
    {
        const std::lock_guard lock(eventsMutex);
        events.append(event);
    }

    QStringList loggedEvents()
    {
        const std::lock_guard lock(eventsMutex);
        return events;
    }

    QString probePath() const
    {
        return test::FakeAccount::salesReportPath(server.credentials().vendorNumber, kYesterday);
    }

    int probeRequests() const { return int(server.requests(probePath()).size()); }

    void storeLastSync(const QDateTime& at)
    {
        settings->setValue("lastSyncedAt", at);
        settings->sync();
    }

    test::FakeAppStoreConnect server;
    test::ManualSleeper sleeper;
    std::unique_ptr<Started> loop;
    std::mutex eventsMutex;
    QStringList events;
};

TEST_F(SyncControllerScheduleTest, TheFirstPassSyncsFullyWithRatesAroundAndSleepsAnHour)
{
    SyncController& c = start();
    ASSERT_EQ(c.lastFull(), distantPast());

    runFirstPass(c);

    EXPECT_EQ(loggedEvents(), (QStringList{"rates", "sync", "rates"}));
    EXPECT_TRUE(server.requests().isEmpty()) << "no probe and no quick sync";
    EXPECT_EQ(c.quickTriedAt(), std::nullopt);
    EXPECT_EQ(c.lastFull(), clock.now());
    EXPECT_EQ(c.nextCheck(), clock.now().addSecs(3600));
    EXPECT_EQ(sleeper.lastDuration(), 3600s);
}

// An hour after the daily sync, yesterday's report isn't out yet: the probe asks, gets 404 and
// the pass goes on to a quick sync, due 3000 seconds after the later of the last quick and full
// sync, not one second earlier.
TEST_F(SyncControllerScheduleTest, AMissingReportLeadsToAQuickSyncWhenOneIsDue)
{
    SyncController& c = start();
    runFirstPass(c);
    const QDateTime fullAt = clock.now();

    runPassAfter(3600);
    EXPECT_EQ(probeRequests(), 1);
    EXPECT_EQ(loggedEvents(), QStringList{}) << "no full sync";
    EXPECT_EQ(c.quickTriedAt(), clock.now());
    EXPECT_EQ(c.lastQuick(), clock.now());
    EXPECT_EQ(Settings().date("lastQuickSyncAt"), clock.now());
    EXPECT_EQ(c.lastFull(), fullAt);
    EXPECT_FALSE(Settings().contains("salesArrivals"));
    EXPECT_EQ(c.nextCheck(), clock.now().addSecs(3600));

    const QDateTime quickAt = clock.now();
    runPassAfter(2999);
    EXPECT_EQ(probeRequests(), 1);
    EXPECT_EQ(c.lastQuick(), quickAt);
    EXPECT_EQ(c.quickTriedAt(), quickAt);

    runPassAfter(1);
    EXPECT_EQ(c.lastQuick(), clock.now());
    EXPECT_EQ(pipeline.runs(), 1);
}

// The arrival is logged (the log kept to its last 30 entries) and the full sequence runs in
// the same pass, without a quick sync.
TEST_F(SyncControllerScheduleTest, AnArrivingReportIsLoggedAndSyncedAtOnce)
{
    QVariantList earlier;
    for (int i = 1; i <= 30; ++i)
        earlier.append(QStringLiteral("2025-02-%1 at earlier").arg(i, 2, 10, QLatin1Char('0')));
    settings->setValue("salesArrivals", earlier);
    storeLastSync(clock.now().addSecs(-3600));
    server.on(probePath()).reply(test::Reply::gzip(test::gzip("Provider\tSKU\nAPPLE\tQUILL\n")));
    SyncController& c = start();

    runFirstPass(c);

    EXPECT_EQ(probeRequests(), 1);
    EXPECT_EQ(loggedEvents(), (QStringList{"rates", "sync", "rates"}));
    EXPECT_EQ(c.quickTriedAt(), std::nullopt);
    EXPECT_EQ(c.lastFull(), clock.now());
    const QVariantList arrivals = Settings().list("salesArrivals").value_or(QVariantList());
    ASSERT_EQ(arrivals.size(), 30);
    EXPECT_EQ(arrivals.front(), "2025-02-02 at earlier");
    EXPECT_EQ(arrivals.back(), "2025-03-04 at 2025-03-05T23:04:30Z");
}

// The probe makes no request once yesterday's sales are stored, nor without a key; without a
// key no quick sync runs either.
TEST_F(SyncControllerScheduleTest, TheProbeAsksOnlyWhileYesterdayIsMissingAndAKeyIsThere)
{
    struct Case
    {
        const char* name;
        QString storedDay; // empty: no sales stored
        bool connected;
        bool quickSync;
    };
    const Case cases[] = {
        {"yesterday stored", kYesterday, true, true},
        {"today stored", "2025-03-05", true, true},
        {"no key", {}, false, false},
    };
    for (const Case& entry : cases) {
        SCOPED_TRACE(entry.name);
        context->deleteAll(Query<SalesRow>());
        if (!entry.storedDay.isEmpty())
            context->insert(std::make_shared<SalesRow>("100", entry.storedDay, "1.0", "1", "USD", 1, 0.7));
        context->save();
        settings->remove("lastQuickSyncAt");
        storeLastSync(clock.now().addSecs(-3600));
        server.clearRequests();
        SyncController& c = start(entry.connected);

        runFirstPass(c);

        EXPECT_TRUE(server.requests().isEmpty());
        EXPECT_EQ(pipeline.runs(), 0);
        EXPECT_EQ(c.quickTriedAt().has_value(), entry.quickSync);
        EXPECT_EQ(c.nextCheck(), clock.now().addSecs(3600));

        c.stopSchedule();
        ASSERT_TRUE(loop->waitForEnd());
        loop.reset();
        sleeper = test::ManualSleeper();
        Credentials::remove();
    }
}

// The product's sleep counts on the boot clock. Its first reading lags the kernel's by an hour,
// as when the machine slept for that hour right after the loop fell asleep: the monotonic clock
// saw none of it, and the next pass runs at once all the same.
TEST_F(SyncControllerScheduleTest, AnHourSpentSuspendedEndsTheSleep)
{
    const std::vector<int> timersBefore = test::openTimerFdClocks();
    SyncController& c = start();
    auto readings = std::make_shared<int>(0);
    c.setScheduleSleeper(continuousSleeper(&c, [readings] {
        return bootClockNow() - (++*readings == 1 ? std::chrono::nanoseconds(1h) : std::chrono::nanoseconds(0));
    }));
    loop = std::make_unique<Started>(c.runSchedule());

    // The first pass syncs fully; the second, already due, probes for yesterday's report.
    ASSERT_TRUE(test::spinUntil([&] { return probeRequests() == 1; }, 30000));
    EXPECT_EQ(pipeline.runs(), 1);
    ASSERT_TRUE(test::spinUntil([&] { return *readings == 2; }, 30000)) << "the second pass sleeps";
    EXPECT_EQ(c.nextCheck(), clock.now().addSecs(3600));
    // The kernel counts that sleep on the boot clock; a monotonic timer would agree with the
    // readings here all the same, on a machine that never slept.
    EXPECT_EQ(test::timerFdClocksAddedSince(timersBefore), std::vector<int>{CLOCK_BOOTTIME})
        << "ids of the sleeping timers' clocks; CLOCK_BOOTTIME is " << CLOCK_BOOTTIME;
}

// Started with the keyring locked: the first pass reads nothing more (no second prompt), a
// later one asks once more and, the keyring unlocked by then, syncs.
TEST_F(SyncControllerScheduleTest, ALockedKeyringIsAskedAgainOnTheNextPass)
{
    server.credentials().save();
    memoryStore()->setLocked(true);
    SyncController& c = start(false);
    const int readsAtStart = memoryStore()->reads();

    runFirstPass(c);
    EXPECT_EQ(memoryStore()->reads(), readsAtStart);
    EXPECT_TRUE(server.requests().isEmpty());
    EXPECT_EQ(pipeline.runs(), 0);
    EXPECT_EQ(c.status(), "Your keyring is locked. Unlock it to sync.");

    runPassAfter(3600);
    EXPECT_EQ(memoryStore()->reads(), readsAtStart + 1);
    EXPECT_TRUE(c.keyringLocked());
    EXPECT_EQ(pipeline.runs(), 0);

    memoryStore()->setLocked(false);
    runPassAfter(3600);
    EXPECT_FALSE(c.keyringLocked());
    EXPECT_TRUE(c.connected());
    EXPECT_EQ(loggedEvents(), (QStringList{"rates", "sync", "rates"}));
}

// Connected at the start, then the keyring locks (a screen lock) and its unlock is dismissed:
// the next pass says so as the start would, rather than "not connected", and asks again on the
// pass after.
TEST_F(SyncControllerScheduleTest, AKeyringThatLocksAfterTheStartIsSaidLockedByTheHourlyPass)
{
    SyncController& c = start();
    runFirstPass(c);
    ASSERT_TRUE(c.connected());
    // The window shows the user's data while connected or locked; never a moment of neither.
    int keyless = 0;
    const auto watch = [&] { keyless += !c.connected() && !c.keyringLocked(); };
    QObject::connect(&c, &SyncController::connectedChanged, watch);
    QObject::connect(&c, &SyncController::keyringLockedChanged, watch);

    memoryStore()->setLocked(true);
    runPassAfter(3600);
    EXPECT_TRUE(c.keyringLocked());
    EXPECT_FALSE(c.connected());
    EXPECT_EQ(c.status().toStdString(), "Your keyring is locked. Unlock it to sync.");
    EXPECT_TRUE(c.quickProblems().isEmpty());
    EXPECT_TRUE(server.requests().isEmpty()) << "neither the probe nor a quick sync went out";

    memoryStore()->setLocked(false);
    runPassAfter(3600);
    EXPECT_FALSE(c.keyringLocked());
    EXPECT_TRUE(c.connected());
    EXPECT_EQ(probeRequests(), 1);
    EXPECT_EQ(keyless, 0);
}

// The schedule's own sync is refused while the user's runs. What that sync brings decides the
// next pass: a failure is retried at once, a success counts as the day's sync.
TEST_F(SyncControllerScheduleTest, ARefusedSyncLeavesTheDayOpenUntilASyncSucceeds)
{
    for (const bool userSyncFails : {true, false}) {
        SCOPED_TRACE(userSyncFails ? "the user's sync fails" : "the user's sync succeeds");
        test::Gate gate;
        pipeline.setScript([&](int run, const std::shared_ptr<ModelContainer>&, SyncReporter&) {
            log("sync");
            if (run == 1) {
                gate.wait();
                if (userSyncFails)
                    throw std::runtime_error("The network connection was lost.");
            }
        });
        settings->remove("lastSyncedAt");
        settings->sync();
        SyncController& c = start();
        const Started userSync(c.sync());
        ASSERT_TRUE(test::spinUntil([&] { return pipeline.runs() == 1; }));

        runFirstPass(c);
        EXPECT_EQ(pipeline.runs(), 1) << "refused";
        EXPECT_EQ(c.lastFull(), distantPast());

        gate.open();
        ASSERT_TRUE(userSync.waitForEnd());
        EXPECT_EQ(c.failure().has_value(), userSyncFails);

        runPassAfter(3600);
        if (userSyncFails) {
            EXPECT_EQ(pipeline.runs(), 2);
            EXPECT_EQ(c.lastFull(), clock.now());
            EXPECT_EQ(c.failure(), std::nullopt);
            EXPECT_EQ(probeRequests(), 0);
        } else {
            EXPECT_EQ(pipeline.runs(), 1);
            EXPECT_EQ(c.lastFull(), distantPast());
            EXPECT_EQ(probeRequests(), 1);
            EXPECT_EQ(c.lastQuick(), clock.now());
        }

        c.stopSchedule();
        ASSERT_TRUE(loop->waitForEnd());
        loop.reset();
        sleeper = test::ManualSleeper();
        pipeline = test::ScriptedPipeline();
    }
}

// With the product's hour-long timer: a stop, or the controller going away, ends the sleep.
TEST_F(SyncControllerScheduleTest, AStopEndsTheHourlySleepAtOnce)
{
    const std::vector<int> timersBefore = test::openTimerFdClocks();
    for (const bool destroy : {false, true}) {
        SCOPED_TRACE(destroy ? "controller destroyed" : "stop request");
        SyncController& c = startController();
        const Started schedule(c.runSchedule());
        ASSERT_TRUE(test::spinUntil([&] { return c.nextCheck().has_value(); }));
        // Asleep on the hour-long timer, which the kernel holds.
        QCoreApplication::processEvents();
        EXPECT_EQ(test::timerFdClocksAddedSince(timersBefore).size(), 1u);
        EXPECT_FALSE(schedule.done());
        EXPECT_TRUE(c.scheduleRunning());

        const Started second(c.runSchedule());
        EXPECT_TRUE(second.done()) << "one loop per controller";

        if (destroy)
            stopController();
        else
            c.stopSchedule();
        EXPECT_TRUE(schedule.done());
        if (!destroy) {
            EXPECT_FALSE(c.scheduleRunning());
        }
    }
}

} // namespace
} // namespace qf
