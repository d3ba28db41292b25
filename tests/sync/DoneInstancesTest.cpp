#include "sync/AnalyticsState.h"

#include "platform/Settings.h"
#include "support/TempHome.h"

#include <QVariantList>

#include <gtest/gtest.h>

namespace qf {
namespace {

QVariantList storedIDs()
{
    return Settings().list(QStringLiteral("doneAnalyticsInstances.v7")).value_or(QVariantList{QStringLiteral("none")});
}

// Each id is stored as it is added, so a sync that stops half-way goes on where it ended; after
// clear() the stored list is replaced, not extended.
TEST(DoneInstancesTest, StoresEachIdAtOnceAndClearReplacesTheStoredList)
{
    test::TempHome home;
    Settings settings;
    {
        DoneInstances done(settings);
        EXPECT_FALSE(done.wasStored());
        done.add("a");
        done.add("b");
        done.add("a"); // already there: stored once
        EXPECT_EQ(storedIDs(), QVariantList({"a", "b"}));
    }
    {
        DoneInstances done(settings);
        EXPECT_TRUE(done.wasStored());
        EXPECT_TRUE(done.contains("b"));
        done.add("c");
        EXPECT_EQ(storedIDs(), QVariantList({"a", "b", "c"}));
        done.clear();
        EXPECT_EQ(storedIDs(), QVariantList({"a", "b", "c"})) << "the stored list follows at the next add";
        done.add("d");
        EXPECT_EQ(storedIDs(), QVariantList({"d"}));
        done.add("e");
    }
    EXPECT_EQ(storedIDs(), QVariantList({"d", "e"}));

    // A stored value that is not a list of texts is replaced whole by the next add.
    settings.setValue(QStringLiteral("doneAnalyticsInstances.v7"), QVariantList{1, 2});
    settings.sync();
    DoneInstances done(settings);
    EXPECT_FALSE(done.contains("d"));
    done.add("f");
    EXPECT_EQ(storedIDs(), QVariantList({"f"}));
}

} // namespace
} // namespace qf
