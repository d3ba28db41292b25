#include "sync/PipelineLock.h"

#include <QCoreApplication>
#include <QThread>
#include <QTimer>

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <functional>
#include <future>
#include <mutex>
#include <thread>
#include <vector>

namespace qf {
namespace {

using namespace std::chrono_literals;

// Spins (without an event loop) until the condition holds or a generous time has passed.
bool eventually(const std::function<bool()>& condition)
{
    const auto deadline = std::chrono::steady_clock::now() + 10s;
    while (!condition()) {
        if (std::chrono::steady_clock::now() > deadline)
            return false;
        std::this_thread::sleep_for(1ms);
    }
    return true;
}

struct Turns
{
    void add(const std::string& name)
    {
        std::lock_guard lock(mutex);
        names.push_back(name);
        onMainThread.push_back(QThread::currentThread() == QCoreApplication::instance()->thread());
    }
    std::mutex mutex;
    std::vector<std::string> names;
    std::vector<bool> onMainThread;
};

QCoro::Task<> takeTurn(PipelineLock* lock, Turns* turns, std::string name)
{
    const PipelineLock::Guard turn = co_await lock->acquireAsync();
    turns->add(name);
}

TEST(PipelineLockTest, ThreadsAreLetInInTheOrderTheyCame)
{
    PipelineLock lock;
    std::optional<PipelineLock::Guard> holder = lock.tryAcquire();
    ASSERT_TRUE(holder);
    EXPECT_FALSE(lock.tryAcquire());

    Turns turns;
    std::vector<std::thread> threads;
    for (int i = 0; i < 6; ++i) {
        threads.emplace_back([&lock, &turns, i] {
            const PipelineLock::Guard turn = lock.acquire();
            turns.add(std::to_string(i));
        });
        ASSERT_TRUE(eventually([&] { return lock.waiting() == i + 1; }));
    }
    holder.reset();
    for (std::thread& thread : threads)
        thread.join();

    EXPECT_EQ(turns.names, (std::vector<std::string>{"0", "1", "2", "3", "4", "5"}));
    EXPECT_FALSE(lock.isHeld());
    EXPECT_TRUE(lock.tryAcquire());
}

TEST(PipelineLockTest, AWaitingCoroutineLeavesItsEventLoopRunning)
{
    PipelineLock lock;
    std::atomic<int> ticks = 0;
    std::promise<void> taken;
    // The worker lets go only once the main thread's timer has fired a few times, which it
    // can't while the main thread is blocked in the wait.
    std::thread worker([&] {
        const PipelineLock::Guard turn = lock.acquire();
        taken.set_value();
        eventually([&] { return ticks >= 5; });
    });
    taken.get_future().wait();

    QTimer timer;
    QObject::connect(&timer, &QTimer::timeout, [&] { ++ticks; });
    timer.start(2);
    PipelineLock::Guard guard = QCoro::waitFor(lock.acquireAsync());
    timer.stop();
    worker.join();

    EXPECT_TRUE(guard.ownsLock());
    EXPECT_GE(ticks, 5);
    EXPECT_TRUE(lock.isHeld());
    guard.reset();
    EXPECT_FALSE(lock.isHeld());
}

TEST(PipelineLockTest, CoroutinesAndThreadsShareOneQueue)
{
    PipelineLock lock;
    std::optional<PipelineLock::Guard> holder = lock.tryAcquire();
    Turns turns;

    QCoro::Task<> first = takeTurn(&lock, &turns, "first");
    std::thread second([&] {
        const PipelineLock::Guard turn = lock.acquire();
        turns.add("second");
    });
    ASSERT_TRUE(eventually([&] { return lock.waiting() == 2; }));
    QCoro::Task<> third = takeTurn(&lock, &turns, "third");
    EXPECT_EQ(lock.waiting(), 3);

    holder.reset();
    QCoro::waitFor(third);
    second.join();

    EXPECT_EQ(turns.names, (std::vector<std::string>{"first", "second", "third"}));
    // A coroutine goes on on the thread that awaited, whoever let go of the lock.
    EXPECT_EQ(turns.onMainThread, (std::vector<bool>{true, false, true}));
    EXPECT_FALSE(lock.isHeld());
}

TEST(PipelineLockTest, AFreeLockIsTakenWithoutSuspending)
{
    PipelineLock lock;
    QCoro::Task<PipelineLock::Guard> task = lock.acquireAsync();
    EXPECT_TRUE(task.isReady());
    EXPECT_TRUE(lock.isHeld());
    PipelineLock::Guard moved = QCoro::waitFor(task);
    PipelineLock::Guard other = std::move(moved);
    EXPECT_FALSE(moved.ownsLock());
    EXPECT_TRUE(other.ownsLock());
    other = PipelineLock::Guard();
    EXPECT_FALSE(lock.isHeld());
}

} // namespace
} // namespace qf
