#pragma once

#include <QObject>

#include <chrono>
#include <functional>

class QSocketNotifier;

namespace qf {

// The boot clock (CLOCK_BOOTTIME): like the monotonic clock, but it keeps counting while the
// machine is suspended.
std::chrono::nanoseconds bootClockNow();

// A one-shot timer on the boot clock, so that a wait of an hour ends an hour later in real time,
// sleep included; a QTimer counts on the monotonic clock, which stops during a suspend. The
// kernel (a timerfd) keeps the deadline; it fires on resume when the deadline passed meanwhile.
class ContinuousTimer : public QObject
{
    Q_OBJECT

public:
    using ClockReading = std::function<std::chrono::nanoseconds()>;

    // `now` reads the boot clock; the deadline is that reading plus the duration.
    explicit ContinuousTimer(QObject* parent = nullptr, ClockReading now = bootClockNow);
    ~ContinuousTimer() override;

    // Fires timeout() once, `duration` from now; replaces an earlier start. False when the
    // system gives no timer.
    bool start(std::chrono::nanoseconds duration);
    void stop();
    bool isActive() const { return m_fd >= 0; }

signals:
    void timeout();

private:
    void expired();

    ClockReading m_now;
    int m_fd = -1;
    QSocketNotifier* m_notifier = nullptr;
};

} // namespace qf
