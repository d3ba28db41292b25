#include "platform/ContinuousTimer.h"

#include <QCoreApplication>
#include <QDeadlineTimer>

#include <gtest/gtest.h>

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

    ASSERT_TRUE(noSleep.start(1h));
    ASSERT_TRUE(afterSleep.start(1h));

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
