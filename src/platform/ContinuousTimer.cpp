#include "platform/ContinuousTimer.h"

#include <QSocketNotifier>

#include <algorithm>
#include <cstdint>
#include <ctime>
#include <sys/timerfd.h>
#include <unistd.h>

namespace qf {

std::chrono::nanoseconds bootClockNow()
{
    timespec now{};
    ::clock_gettime(CLOCK_BOOTTIME, &now);
    return std::chrono::seconds(now.tv_sec) + std::chrono::nanoseconds(now.tv_nsec);
}

ContinuousTimer::ContinuousTimer(QObject* parent, ClockReading now) : QObject(parent), m_now(std::move(now))
{
}

ContinuousTimer::~ContinuousTimer()
{
    stop();
}

bool ContinuousTimer::start(std::chrono::nanoseconds duration)
{
    stop();
    const int fd = ::timerfd_create(CLOCK_BOOTTIME, TFD_CLOEXEC | TFD_NONBLOCK);
    if (fd < 0)
        return false;

    // An absolute deadline: the reading and the kernel's clock are the same clock, and a zero
    // value would disarm the timer rather than fire it.
    const std::chrono::nanoseconds deadline = std::max(m_now() + duration, std::chrono::nanoseconds(1));
    itimerspec spec{};
    spec.it_value.tv_sec = time_t(std::chrono::duration_cast<std::chrono::seconds>(deadline).count());
    spec.it_value.tv_nsec = long((deadline % std::chrono::seconds(1)).count());
    if (::timerfd_settime(fd, TFD_TIMER_ABSTIME, &spec, nullptr) != 0) {
        ::close(fd);
        return false;
    }
    m_fd = fd;
    m_notifier = new QSocketNotifier(fd, QSocketNotifier::Read, this);
    connect(m_notifier, &QSocketNotifier::activated, this, &ContinuousTimer::expired);
    return true;
}

void ContinuousTimer::stop()
{
    if (m_notifier) {
        m_notifier->setEnabled(false);
        // It may be the sender of the signal being handled.
        m_notifier->deleteLater();
        m_notifier = nullptr;
    }
    if (m_fd >= 0) {
        ::close(m_fd);
        m_fd = -1;
    }
}

void ContinuousTimer::expired()
{
    std::uint64_t expirations = 0;
    if (::read(m_fd, &expirations, sizeof expirations) != ssize_t(sizeof expirations))
        return; // a spurious wake-up: the deadline is still ahead
    stop();
    emit timeout();
}

} // namespace qf
