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

TEST(SettingsWriteQueueTest, KeysStoredTogetherLandInTheirOrder)
{
    const test::TempHome home;
    const QString path = home.file("settings.json");
    // "ids" goes first each round and only grows. While the worker writes, a reader of this
    // process (which sees, and on opening writes, another object's pending values) never finds a
    // round's "at" before its "ids", neither in its own view nor in the file's text.
    for (int round = 0; round < 40; ++round) {
        SettingsWriteQueue::storeTogether(path, {{"ids", [round] { return QVariant(round); }},
                                                 {"at", [round] { return QVariant(round); }}});
        for (int look = 0; look < 20; ++look) {
            const Settings settings(path);
            const int at = settings.integer("at").value_or(-1);
            const int ids = settings.integer("ids").value_or(-1);
            ASSERT_GE(ids, at) << "round " << round;
            if (!QFile::exists(path))
                continue;
            const QJsonObject keys = fileKeys(path);
            ASSERT_GE(keys.value("ids").toInt(-1), keys.value("at").toInt(-1)) << "round " << round;
        }
    }
    SettingsWriteQueue::waitForWrites();
    EXPECT_EQ(fileKeys(path).value("at").toInt(), 39);
    EXPECT_EQ(fileKeys(path).value("ids").toInt(), 39);
}

} // namespace
} // namespace qf
