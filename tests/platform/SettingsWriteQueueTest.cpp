#include "platform/Settings.h"
#include "platform/SettingsWriteQueue.h"

#include "support/TempHome.h"

#include <QDateTime>
#include <QDir>
#include <QFile>
#include <QJsonDocument>
#include <QJsonObject>

#include <gtest/gtest.h>

#include <memory>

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

// Holds every write back while a test looks at what is on its way.
std::shared_ptr<void> slowWrites(int milliseconds)
{
    SettingsWriteQueue::setWriteDelayForTesting(milliseconds);
    return std::shared_ptr<void>(nullptr, [](void*) { SettingsWriteQueue::setWriteDelayForTesting(0); });
}

// Readers of the process get what was handed over at once, as the file will give it, without
// waiting for the worker; the file itself has it only once the queue is through.
TEST(SettingsWriteQueueTest, ValuesOnTheirWayReadAsStored)
{
    const test::TempHome home;
    const QString path = home.file("settings.json");
    {
        Settings settings;
        settings.setValue("gone", "before");
        settings.setValue("kept", 7);
        settings.sync();
    }
    const auto slow = slowWrites(300);
    const QDateTime moment = QDateTime::fromString("2026-03-01T10:00:00.250Z", Qt::ISODateWithMs);
    SettingsWriteQueue::store("period", "Weeks");
    SettingsWriteQueue::store("gone", QVariant());
    // Another spelling of the same path, and a value made by the worker.
    SettingsWriteQueue::storeTogether(home.path() + "/./settings.json",
                                      {{"ids", [] { return QVariant(QStringList{"b", "a"}); }},
                                       {"at", SettingsWriteQueue::ready(moment)}});

    const Settings reader;
    EXPECT_EQ(reader.string("period"), "Weeks");
    EXPECT_FALSE(reader.contains("gone"));
    EXPECT_EQ(reader.value("gone"), QVariant());
    EXPECT_EQ(reader.list("ids"), (QVariantList{"b", "a"}));
    EXPECT_EQ(reader.date("at"), moment);
    EXPECT_EQ(reader.integer("kept"), 7);
    EXPECT_FALSE(fileKeys(path).contains("period")) << "the worker is held back";

    SettingsWriteQueue::waitForWrites();
    EXPECT_EQ(SettingsWriteQueue::pending(path, "period"), std::nullopt);
    const QJsonObject keys = fileKeys(path);
    EXPECT_EQ(keys.value("period").toString(), "Weeks");
    EXPECT_FALSE(keys.contains("gone"));
    const Settings after;
    EXPECT_EQ(after.list("ids"), (QVariantList{"b", "a"}));
    EXPECT_EQ(after.date("at"), moment);
}

// A file about to be cleared: what is queued for it never lands, a write under way ends first,
// and other files get theirs.
TEST(SettingsWriteQueueTest, DiscardDropsOneFilesValues)
{
    const test::TempHome home;
    const QString cleared = home.file("settings.json");
    const QString other = home.file("other.json");
    const auto slow = slowWrites(200);
    for (int i = 0; i < 5; ++i) {
        SettingsWriteQueue::store(cleared, QStringLiteral("key%1").arg(i), i);
        SettingsWriteQueue::store(other, QStringLiteral("key%1").arg(i), i);
    }
    SettingsWriteQueue::discard(cleared);
    EXPECT_EQ(SettingsWriteQueue::pending(cleared, "key4"), std::nullopt);
    QFile::remove(cleared);
    SettingsWriteQueue::waitForWrites();
    EXPECT_FALSE(QFile::exists(cleared)) << "a value handed over before came back";
    EXPECT_EQ(fileKeys(other).value("key4").toInt(), 4);
}

// A write that fails is said on stderr with its file and keys.
TEST(SettingsWriteQueueTest, AFailedWriteIsSaid)
{
    const test::TempHome home;
    QFile blocker(home.file("not-a-folder"));
    ASSERT_TRUE(blocker.open(QIODevice::WriteOnly));
    blocker.close();
    const QString path = home.file("not-a-folder/settings.json");
    testing::internal::CaptureStderr();
    SettingsWriteQueue::store(path, "period", "Weeks");
    SettingsWriteQueue::waitForWrites();
    const std::string said = testing::internal::GetCapturedStderr();
    EXPECT_NE(said.find("couldn't write period to " + path.toStdString()), std::string::npos) << said;
}

} // namespace
} // namespace qf
