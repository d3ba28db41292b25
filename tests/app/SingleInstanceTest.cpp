// The single-instance step with its lock, sleep and sender injected.

#include "app/SingleInstance.h"

#include <gtest/gtest.h>

namespace qf {
namespace {

struct FakeWorld
{
    bool opens = true;
    int freedAtTry = 1; // the try that takes the lock (1 is the first); 0: never
    int tries = 0;
    int sleeps = 0;
    int sent = 0;
    int listens = 0;

    SingleInstance::Hooks hooks()
    {
        SingleInstance::Hooks hooks;
        hooks.openLockFile = [this] { return opens; };
        hooks.tryLock = [this] { return ++tries == freedAtTry; };
        hooks.sleep = [this](unsigned long ms) {
            EXPECT_EQ(ms, 100u);
            ++sleeps;
        };
        hooks.sendQuit = [this] { ++sent; };
        hooks.listen = [this] { ++listens; };
        return hooks;
    }
};

const char kMessage[] = "SingleInstance: the other copy didn't quit; carrying on\n";

TEST(SingleInstanceTest, ClaimsWaitsAndListensAsTheOlderCopyAllows)
{
    const struct
    {
        const char* older;
        int freedAtTry;
        bool locked;
        int sent;
        int sleeps;
        bool message;
    } cases[] = {
        {"none", 1, true, 0, 0, false},
        {"quits at once", 2, true, 1, 0, false},
        {"frees the lock at retry 5", 7, true, 1, 5, false},
        {"frees the lock at retry 100", 102, true, 1, 100, false},
        {"never frees it", 0, false, 1, 100, true},
    };
    for (const auto& c : cases) {
        FakeWorld world;
        world.freedAtTry = c.freedAtTry;
        testing::internal::CaptureStdout();
        const SingleInstance::Outcome outcome = SingleInstance::claim(world.hooks());
        const std::string output = testing::internal::GetCapturedStdout();
        SCOPED_TRACE(c.older);
        EXPECT_EQ(outcome.locked, c.locked);
        EXPECT_EQ(world.sent, c.sent);
        EXPECT_EQ(world.sleeps, c.sleeps);
        EXPECT_EQ(output, c.message ? kMessage : "");
        EXPECT_EQ(world.listens, 1);
        EXPECT_TRUE(outcome.listening);
    }
}

TEST(SingleInstanceTest, ALockFileThatCannotBeOpenedSkipsEverything)
{
    FakeWorld world;
    world.opens = false;
    testing::internal::CaptureStdout();
    const SingleInstance::Outcome outcome = SingleInstance::claim(world.hooks());
    EXPECT_EQ(testing::internal::GetCapturedStdout(), "");
    EXPECT_FALSE(outcome.locked);
    EXPECT_FALSE(outcome.listening);
    EXPECT_EQ(world.tries, 0);
    EXPECT_EQ(world.sent, 0);
    EXPECT_EQ(world.listens, 0);
}

} // namespace
} // namespace qf
