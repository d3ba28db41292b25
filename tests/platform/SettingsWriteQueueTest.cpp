#include "platform/Settings.h"
#include "platform/SettingsWriteQueue.h"

#include "support/TempHome.h"

#include <QFile>
#include <QJsonDocument>
#include <QJsonObject>

#include <gtest/gtest.h>

namespace qf {
namespace {

// The keys as the file's text holds them, past any cache of the process.
QJsonObject fileKeys(const QString& path)
{
    QFile file(path);
    EXPECT_TRUE(file.open(QIODevice::ReadOnly)) << path.toStdString();
    return QJsonDocument::fromJson(file.readAll()).object();
}

TEST(SettingsWriteQueueTest, TheLastValueOfAKeyLandsAndOtherKeysStay)
{
    const test::TempHome home;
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
    const QJsonObject keys = fileKeys(home.file("settings.json"));
    EXPECT_EQ(keys.value("period").toString(), "value 49");
    EXPECT_EQ(keys.value("other").toInt(), 49);
    EXPECT_EQ(keys.value("kept").toInt(), 7);
    EXPECT_EQ(keys.value("between").toBool(), true);
    EXPECT_EQ(Settings().string("period"), "value 49");
}

TEST(SettingsWriteQueueTest, EachFileGetsItsOwnKeys)
{
    const test::TempHome home;
    const QString second = home.file("second.json");
    SettingsWriteQueue::store("shared", "first file");
    SettingsWriteQueue::store(second, "shared", "second file");
    SettingsWriteQueue::store(second, "only", 1);
    SettingsWriteQueue::waitForWrites();
    const QJsonObject first = fileKeys(home.file("settings.json"));
    EXPECT_EQ(first.value("shared").toString(), "first file");
    EXPECT_FALSE(first.contains("only"));
    const QJsonObject other = fileKeys(second);
    EXPECT_EQ(other.value("shared").toString(), "second file");
    EXPECT_EQ(other.value("only").toInt(), 1);
}

} // namespace
} // namespace qf
