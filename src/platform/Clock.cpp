/*
 * Gives the time from a replaceable function held for the whole process, behind a mutex, or from
 * the system clock when none is set.
 */
#include "platform/Clock.h"

#include <memory>
#include <mutex>

namespace qf {

namespace {

std::mutex& clockMutex()
{
    static std::mutex mutex;
    return mutex;
}

std::shared_ptr<const std::function<QDateTime()>>& clockOverride()
{
    static std::shared_ptr<const std::function<QDateTime()>> clock;
    return clock;
}

} // namespace

QDateTime currentTime()
{
    std::shared_ptr<const std::function<QDateTime()>> clock;
    {
        std::lock_guard lock(clockMutex());
        // The copy keeps the function alive while it runs outside the lock, even if it is replaced
        // meanwhile.
        clock = clockOverride();
    }
    return clock ? (*clock)().toUTC() : QDateTime::currentDateTimeUtc();
}

void setClockForTesting(std::function<QDateTime()> clock)
{
    std::lock_guard lock(clockMutex());
    clockOverride() = clock ? std::make_shared<const std::function<QDateTime()>>(std::move(clock)) : nullptr;
}

} // namespace qf
