#pragma once

#include "platform/Clock.h"

#include <QDateTime>
#include <atomic>

namespace qf::test {

// The clock of one test, safe to move from any thread; the system clock comes back at the end.
class TestClock
{
public:
    explicit TestClock(const QDateTime& start) : m_msecs(start.toMSecsSinceEpoch())
    {
        setClockForTesting([this] { return QDateTime::fromMSecsSinceEpoch(m_msecs.load(), Qt::UTC); });
    }
    ~TestClock() { setClockForTesting({}); }
    TestClock(const TestClock&) = delete;
    TestClock& operator=(const TestClock&) = delete;

    QDateTime now() const { return QDateTime::fromMSecsSinceEpoch(m_msecs.load(), Qt::UTC); }
    void set(const QDateTime& at) { m_msecs = at.toMSecsSinceEpoch(); }
    void advance(qint64 seconds) { m_msecs += seconds * 1000; }

private:
    std::atomic<qint64> m_msecs;
};

} // namespace qf::test
