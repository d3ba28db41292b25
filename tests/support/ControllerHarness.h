#pragma once

#include "connect/Credentials.h"
#include "platform/Clock.h"
#include "platform/SecretStore.h"
#include "platform/Settings.h"
#include "store/ModelContainer.h"
#include "store/ModelContext.h"
#include "support/FakeRateService.h"
#include "support/TempHome.h"
#include "support/TestClock.h"
#include "sync/SyncController.h"
#include "sync/SyncReporter.h"

#include <QCoreApplication>
#include <QCoro/QCoroTask>
#include <QDateTime>
#include <QElapsedTimer>
#include <atomic>
#include <chrono>
#include <condition_variable>
#include <functional>
#include <gtest/gtest.h>
#include <memory>
#include <mutex>
#include <utility>
#include <vector>

// Header-only helpers for tests that drive a SyncController on this thread's event loop.
namespace qf::test {

// Runs the event loop until `done` holds or the time is up; true when it holds.
inline bool spinUntil(const std::function<bool()>& done, int timeoutMs = 10000)
{
    QElapsedTimer timer;
    timer.start();
    while (!done()) {
        if (timer.elapsed() > timeoutMs)
            return false;
        QCoreApplication::processEvents(QEventLoop::AllEvents, 5);
    }
    return true;
}

// Runs the event loop for a while whatever happens.
inline void spinFor(int milliseconds)
{
    QElapsedTimer timer;
    timer.start();
    while (timer.elapsed() < milliseconds)
        QCoreApplication::processEvents(QEventLoop::AllEvents, 5);
}

inline QCoro::Task<> flagWhenDone(QCoro::Task<> task, std::shared_ptr<bool> done)
{
    co_await task;
    *done = true;
}

// Drives a task of the controller to its end; false when it didn't end in time.
inline bool runToEnd(QCoro::Task<> task, int timeoutMs = 10000)
{
    const auto done = std::make_shared<bool>(false);
    QCoro::Task<> watcher = flagWhenDone(std::move(task), done);
    return spinUntil([&] { return *done; }, timeoutMs);
}

// Observes a task of the controller without waiting for it.
class Started
{
public:
    explicit Started(QCoro::Task<> task)
        : m_done(std::make_shared<bool>(false)), m_watcher(flagWhenDone(std::move(task), m_done))
    {
    }
    bool done() const { return *m_done; }
    bool waitForEnd(int timeoutMs = 10000) const
    {
        return spinUntil([this] { return *m_done; }, timeoutMs);
    }

private:
    std::shared_ptr<bool> m_done;
    QCoro::Task<> m_watcher;
};

// A barrier a worker thread waits at until the test opens it.
class Gate
{
public:
    void open()
    {
        {
            const std::lock_guard lock(m_mutex);
            m_open = true;
        }
        m_changed.notify_all();
    }
    void wait()
    {
        std::unique_lock lock(m_mutex);
        m_changed.wait(lock, [this] { return m_open; });
    }

private:
    std::mutex m_mutex;
    std::condition_variable m_changed;
    bool m_open = false;
};

// A full sync played from a script on the worker thread, counting its runs (from 1).
class ScriptedPipeline
{
public:
    using Script = std::function<void(int run, const std::shared_ptr<ModelContainer>&, SyncReporter&)>;

    void setScript(Script script) { m_state->script = std::move(script); }
    int runs() const { return m_state->runs.load(); }

    FullSyncRunner runner() const
    {
        return [state = m_state](const std::shared_ptr<ModelContainer>& container, SyncReporter& reporter) {
            const int run = ++state->runs;
            if (state->script)
                state->script(run, container, reporter);
        };
    }

private:
    struct State
    {
        Script script;
        std::atomic<int> runs = 0;
    };
    std::shared_ptr<State> m_state = std::make_shared<State>();
};

// The schedule's sleep in tests: each sleep is recorded and lasts until the test wakes it, after
// moving the clock as far as it likes.
class ManualSleeper
{
public:
    ScheduleSleeper sleeper() const
    {
        return [state = m_state](std::chrono::seconds duration, std::function<void()> wake) {
            state->durations.push_back(duration);
            state->wake = std::move(wake);
        };
    }
    int sleeps() const { return int(m_state->durations.size()); }
    std::chrono::seconds lastDuration() const
    {
        return m_state->durations.empty() ? std::chrono::seconds(-1) : m_state->durations.back();
    }
    // Ends the current sleep; the next pass starts at once and runs until it first waits.
    void wake() const
    {
        if (std::function<void()> wake = std::exchange(m_state->wake, {}))
            wake();
    }

private:
    struct State
    {
        std::vector<std::chrono::seconds> durations;
        std::function<void()> wake;
    };
    std::shared_ptr<State> m_state = std::make_shared<State>();
};

// True when the controller has nothing of its own running, so it may be destroyed.
inline bool idle(const SyncController& controller)
{
    return !controller.syncing() && !controller.quickSyncing() && !controller.checkingApp() &&
           (!controller.recomputing() || controller.recomputing()->done());
}

// A controller over a store file in a temporary home, with a scripted pipeline, a test clock
// and a local rate service, so that nothing reaches the network or the real home.
class ControllerFixture : public ::testing::Test
{
protected:
    void SetUp() override
    {
        container = ModelContainer::open(home.file(QStringLiteral("Quillfen.store")));
        context = container->makeContext();
        settings = std::make_unique<Settings>();
        settings->setValue(QStringLiteral("baseCurrency"), QStringLiteral("USD"));
        settings->sync();
        Credentials::remove();
    }

    void TearDown() override
    {
        stopController();
        memoryStore()->setFailure(std::nullopt);
        memoryStore()->setLocked(false);
        Credentials::remove();
    }

    static std::shared_ptr<MemorySecretStore> memoryStore()
    {
        return std::dynamic_pointer_cast<MemorySecretStore>(secretStore());
    }

    static Credentials key(const QString& issuerID = QStringLiteral("team-A"))
    {
        return Credentials{
            QStringLiteral("ABCDE12345"), issuerID, QStringLiteral("85012345"),
            QStringLiteral("-----BEGIN PRIVATE KEY-----\nnot a real key\n-----END PRIVATE KEY-----\n")};
    }

    // Makes the controller, hands it the pipeline and the computation, and waits for its first
    // recompute.
    SyncController& startController(bool demo = false)
    {
        return startWith(std::make_unique<SyncController>(container, demo));
    }
    SyncController& startDemo(const DemoStart& demo)
    {
        return startWith(std::make_unique<SyncController>(container, demo));
    }

    void stopController()
    {
        if (!controller)
            return;
        EXPECT_TRUE(spinUntil([this] { return idle(*controller); }));
        controller.reset();
    }

    TempHome home;
    TestClock clock{QDateTime(QDate(2025, 3, 5), QTime(23, 4, 30), Qt::UTC)};
    FakeRateService rateService;
    std::shared_ptr<ModelContainer> container;
    std::unique_ptr<ModelContext> context;
    std::unique_ptr<Settings> settings;
    ScriptedPipeline pipeline;
    DerivedComputation computation;
    std::unique_ptr<SyncController> controller;

private:
    SyncController& startWith(std::unique_ptr<SyncController> made)
    {
        stopController();
        controller = std::move(made);
        controller->setFullSyncRunner(pipeline.runner());
        if (computation)
            controller->setDerivedComputation(computation);
        EXPECT_TRUE(spinUntil([this] { return controller->loaded(); }));
        return *controller;
    }
};

} // namespace qf::test
