#include "platform/InstanceLock.h"

#include "support/TempHome.h"

#include <QFile>

#include <gtest/gtest.h>

namespace qf {
namespace {

TEST(InstanceLockTest, OneHolderAtATimeAndFreedWithItsOwner)
{
    test::TempHome home;
    const QString path = instanceLockPath();
    EXPECT_EQ(path, home.file("running.lock"));
    EXPECT_FALSE(InstanceLock::isHeld(path));
    EXPECT_FALSE(QFile::exists(path)) << "asking never creates the file";

    {
        std::optional<InstanceLock> first = InstanceLock::tryAcquire(path);
        ASSERT_TRUE(first);
        EXPECT_TRUE(InstanceLock::isHeld(path));
        EXPECT_FALSE(InstanceLock::tryAcquire(path)) << "a second open of the file is a second holder";

        InstanceLock moved = std::move(*first);
        first.reset();
        EXPECT_TRUE(InstanceLock::isHeld(path)) << "the moved-from lock must not release it";
    }
    EXPECT_FALSE(InstanceLock::isHeld(path));
    EXPECT_TRUE(InstanceLock::tryAcquire(path));
}

// Another process is covered by the qf-sync harness test, which meets a lock held here.

} // namespace
} // namespace qf
