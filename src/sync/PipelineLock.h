#pragma once

#include <qcoro/qcorotask.h>

#include <QtGlobal>

#include <condition_variable>
#include <functional>
#include <map>
#include <mutex>
#include <optional>

namespace qf {

// One run of the sync pipeline at a time across the process. The runs read the settings caches,
// change them in memory and write them back whole, so two interleaved runs would lose each
// other's entries.
//
// First come, first served: every caller takes a ticket and is let in in ticket order. The
// blocking form is for worker threads; a coroutine on a thread with an event loop (the main
// thread) awaits acquireAsync(), which suspends instead of blocking, so that loop keeps running.
// No std::mutex is held while anyone waits for their turn or holds the lock.
//
// Not reentrant: a holder that asks again waits for itself for ever.
class PipelineLock
{
public:
    // Holding a guard is holding the lock; destroying or resetting it lets the next ticket in.
    // Movable, so it may cross threads and outlive the scope that took it.
    class Guard
    {
    public:
        Guard() = default;
        Guard(Guard&& other) noexcept;
        Guard& operator=(Guard&& other) noexcept;
        Guard(const Guard&) = delete;
        Guard& operator=(const Guard&) = delete;
        ~Guard();

        bool ownsLock() const { return m_lock != nullptr; }
        void reset();

    private:
        friend class PipelineLock;
        explicit Guard(PipelineLock* lock)
            : m_lock(lock)
        {
        }
        PipelineLock* m_lock = nullptr;
    };

    PipelineLock() = default;
    PipelineLock(const PipelineLock&) = delete;
    PipelineLock& operator=(const PipelineLock&) = delete;

    // The lock the pipeline's entry points share.
    static PipelineLock& shared();

    // Blocks the calling thread until its turn. Never call it on the main thread.
    Guard acquire();

    // Suspends the calling coroutine until its turn and resumes it on the thread that awaited,
    // through that thread's event loop. The ticket is taken when the task starts.
    QCoro::Task<Guard> acquireAsync();

    // The lock when nobody holds it or waits for it, else nothing; never waits.
    std::optional<Guard> tryAcquire();

    // Callers that hold a ticket but haven't been let in yet.
    int waiting() const;
    // Someone holds the lock, or has been let in and is about to take it up.
    bool isHeld() const;

private:
    class TurnAwaiter;

    quint64 takeTicket();
    // Runs `resume` once `ticket` is being served: at once when it already is, else from release().
    void whenServed(quint64 ticket, std::function<void()> resume);
    void release();

    mutable std::mutex m_mutex;
    std::condition_variable m_turn;
    quint64 m_nextTicket = 0; // the ticket the next caller takes
    quint64 m_serving = 0;    // the ticket that may hold the lock now
    std::map<quint64, std::function<void()>> m_suspended; // coroutine waiters by ticket
};

} // namespace qf
