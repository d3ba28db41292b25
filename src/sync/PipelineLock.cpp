/*
 * Serves callers in ticket order with two counters: m_nextTicket is handed out, m_serving is let
 * in, and the lock is free when they are equal. Blocked threads wait on m_turn, while suspended
 * coroutines leave a callback in m_suspended. Both are woken by release(), which a Guard calls
 * when it lets go.
 */
#include "sync/PipelineLock.h"

#include <QMetaObject>
#include <QObject>

#include <coroutine>
#include <memory>
#include <utility>

namespace qf {

// Suspends a coroutine until its ticket is served. The resumption is posted to a context object
// made on the awaiting thread, so the coroutine goes on on its own thread and never inside
// release() on the thread that let go of the lock.
class PipelineLock::TurnAwaiter
{
public:
    TurnAwaiter(PipelineLock* lock, quint64 ticket)
        : m_lock(lock)
        , m_ticket(ticket)
    {
    }

    // The turn may come between this check and await_suspend. whenServed therefore checks again
    // under the mutex, so the wakeup isn't lost.
    bool await_ready() const
    {
        std::lock_guard lock(m_lock->m_mutex);
        return m_lock->m_serving == m_ticket;
    }

    void await_suspend(std::coroutine_handle<> waiter)
    {
        m_context = std::make_shared<QObject>();
        QObject* context = m_context.get();
        m_lock->whenServed(m_ticket, [context, waiter] {
            QMetaObject::invokeMethod(context, [waiter] { waiter.resume(); }, Qt::QueuedConnection);
        });
    }

    void await_resume() const {}

private:
    PipelineLock* m_lock;
    quint64 m_ticket;
    std::shared_ptr<QObject> m_context; // lives until the coroutine has resumed
};

PipelineLock::Guard::Guard(Guard&& other) noexcept
    : m_lock(std::exchange(other.m_lock, nullptr))
{
}

PipelineLock::Guard& PipelineLock::Guard::operator=(Guard&& other) noexcept
{
    // The lock already held is released first, or its ticket would block all later ones. The
    // self-move test keeps a guard from giving up its own lock.
    if (this != &other) {
        reset();
        m_lock = std::exchange(other.m_lock, nullptr);
    }
    return *this;
}

PipelineLock::Guard::~Guard()
{
    reset();
}

void PipelineLock::Guard::reset()
{
    // The pointer is cleared before the release, so a second reset or the destructor does nothing.
    // A double release would advance m_serving past a ticket still in use.
    if (PipelineLock* lock = std::exchange(m_lock, nullptr))
        lock->release();
}

PipelineLock& PipelineLock::shared()
{
    static PipelineLock lock;
    return lock;
}

quint64 PipelineLock::takeTicket()
{
    std::lock_guard lock(m_mutex);
    return m_nextTicket++;
}

PipelineLock::Guard PipelineLock::acquire()
{
    std::unique_lock lock(m_mutex);
    const quint64 ticket = m_nextTicket++;
    m_turn.wait(lock, [&] { return m_serving == ticket; });
    return Guard(this);
}

QCoro::Task<PipelineLock::Guard> PipelineLock::acquireAsync()
{
    const quint64 ticket = takeTicket();
    co_await TurnAwaiter(this, ticket);
    co_return Guard(this);
}

std::optional<PipelineLock::Guard> PipelineLock::tryAcquire()
{
    std::lock_guard lock(m_mutex);
    // With both counters at 5 the lock is free: this caller takes ticket 5, which is already being
    // served, and the next one gets 6.
    if (m_serving != m_nextTicket)
        return std::nullopt;
    ++m_nextTicket;
    return Guard(this);
}

int PipelineLock::waiting() const
{
    std::lock_guard lock(m_mutex);
    // With m_nextTicket at 8 and m_serving at 5, tickets 5, 6 and 7 are outstanding. Ticket 5 has
    // been let in, so 2 are waiting.
    const quint64 outstanding = m_nextTicket - m_serving;
    return outstanding == 0 ? 0 : int(outstanding - 1);
}

bool PipelineLock::isHeld() const
{
    std::lock_guard lock(m_mutex);
    return m_serving != m_nextTicket;
}

void PipelineLock::whenServed(quint64 ticket, std::function<void()> resume)
{
    {
        std::lock_guard lock(m_mutex);
        if (m_serving != ticket) {
            m_suspended.emplace(ticket, std::move(resume));
            return;
        }
    }
    resume();
}

void PipelineLock::release()
{
    std::function<void()> resume;
    {
        std::lock_guard lock(m_mutex);
        ++m_serving;
        if (const auto next = m_suspended.find(m_serving); next != m_suspended.end()) {
            resume = std::move(next->second);
            m_suspended.erase(next);
        }
    }
    // All blocked threads share one condition variable, so all are woken: notify_one could pick a
    // thread with a later ticket, which would go back to sleep while the right one slept on.
    m_turn.notify_all();
    if (resume)
        resume();
}

} // namespace qf
