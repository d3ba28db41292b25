#pragma once

#include <vector>

namespace qf::test {

// The clock id (CLOCK_BOOTTIME, CLOCK_MONOTONIC, ...) of every timerfd this process holds open,
// as the kernel reports it: the clock a timer really counts on, which no reading of it shows
// on a machine that never slept.
std::vector<int> openTimerFdClocks();

// The clocks of the timerfds open now beyond those in `before` (an earlier reading).
std::vector<int> timerFdClocksAddedSince(const std::vector<int>& before);

} // namespace qf::test
