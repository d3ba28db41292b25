#include "platform/Settings.h"
#include "platform/SettingsWriteQueue.h"

#include "support/TempHome.h"

#include <QFile>

#include <gtest/gtest.h>

namespace qf {
namespace {

class SettingsWriteQueueTest : public ::testing::Test
{
protected:
    // A copy under a new name, so that the read goes through the text (see SettingsTest).
    std::unique_ptr<Settings> reread()
    {
        const QString copy = m_home.file(QStringLiteral("copy%1.json").arg(++m_copies));
        EXPECT_TRUE(QFile::copy(m_home.file("settings.json"), copy));
        return std::make_unique<Settings>(copy);
    }

    test::TempHome m_home;
    int m_copies = 0;
};

TEST_F(SettingsWriteQueueTest, TheLastValueOfAKeyLandsAndOtherKeysStay)
{
    {
        Settings settings;
        settings.setValue("kept", 7);
        settings.sync();
    }
    for (int i = 0; i < 50; ++i) {
        SettingsWriteQueue::store("period", QStringLiteral("value %1").arg(i));
        SettingsWriteQueue::store("other", i);
        if (i == 25) {
            // A writer on this thread meanwhile: neither side loses the other's keys.
            Settings settings;
            settings.setValue("between", true);
            settings.sync();
        }
    }
    SettingsWriteQueue::waitForWrites();
    const auto file = reread();
    EXPECT_EQ(file->string("period"), "value 49");
    EXPECT_EQ(file->integer("other"), 49);
    EXPECT_EQ(file->integer("kept"), 7);
    EXPECT_EQ(file->boolean("between"), true);
    EXPECT_EQ(Settings().string("period"), "value 49");
}

TEST_F(SettingsWriteQueueTest, EachFileGetsItsOwnKeys)
{
    const QString second = m_home.file("second.json");
    SettingsWriteQueue::store("shared", "first file");
    SettingsWriteQueue::store(second, "shared", "second file");
    SettingsWriteQueue::store(second, "only", 1);
    SettingsWriteQueue::waitForWrites();
    EXPECT_EQ(reread()->string("shared"), "first file");
    EXPECT_FALSE(reread()->contains("only"));
    const Settings other(second);
    EXPECT_EQ(other.string("shared"), "second file");
    EXPECT_EQ(other.integer("only"), 1);
}

} // namespace
} // namespace qf
