#include "platform/ContinuousTimer.h"
#include "support/TimerFds.h"

#include <QCoreApplication>
#include <QDeadlineTimer>

#include <ctime>
#include <gtest/gtest.h>
#include <vector>

namespace qf {
namespace {

using namespace std::chrono_literals;

bool spinUntil(const std::function<bool()>& done)
{
    QDeadlineTimer limit(20s);
    while (!done() && !limit.hasExpired())
        QCoreApplication::processEvents(QEventLoop::AllEvents, 5);
    return done();
}

// The boot clock can't be moved here; a reading an hour behind it stands for a machine that
// slept for that hour after the reading, which the monotonic clock never saw.
TEST(ContinuousTimerTest, AnHourOfSleepEndsAnHourLongWaitAndNothingElseDoes)
{
    int slept = 0;
    int awake = 0;
    ContinuousTimer afterSleep(nullptr, [] { return bootClockNow() - 1h; });
    ContinuousTimer noSleep;
    QObject::connect(&afterSleep, &ContinuousTimer::timeout, [&] { ++slept; });
    QObject::connect(&noSleep, &ContinuousTimer::timeout, [&] { ++awake; });

    const std::vector<int> timersBefore = test::openTimerFdClocks();
    ASSERT_TRUE(noSleep.start(1h));
    ASSERT_TRUE(afterSleep.start(1h));
    // What the kernel counts them on: the readings alone can't tell the boot clock from the
    // monotonic one on a machine that never slept.
    EXPECT_EQ(test::timerFdClocksAddedSince(timersBefore), std::vector<int>(2, CLOCK_BOOTTIME))
        << "ids of the timers' clocks; CLOCK_BOOTTIME is " << CLOCK_BOOTTIME;

    ASSERT_TRUE(spinUntil([&] { return slept == 1; }));
    EXPECT_FALSE(afterSleep.isActive());
    EXPECT_EQ(awake, 0);
    EXPECT_TRUE(noSleep.isActive());

    // One shot only, and a stopped timer stays silent.
    noSleep.stop();
    ASSERT_TRUE(afterSleep.start(0s));
    ASSERT_TRUE(spinUntil([&] { return slept == 2; }));
    QCoreApplication::processEvents();
    EXPECT_EQ(slept, 2);
    EXPECT_EQ(awake, 0);
}

} // namespace
} // namespace qf
