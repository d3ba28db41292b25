#pragma once

#include <QDateTime>

#include <functional>

namespace qf {

// The current instant, in UTC. Everything that asks "what time is it" goes through here, so
// that tests can set the time; the product reads the system clock.
QDateTime currentTime();

// Replaces the clock for the whole process; an empty function brings back the system clock.
void setClockForTesting(std::function<QDateTime()> clock);

} // namespace qf
