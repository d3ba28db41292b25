// The whole-file read and write of the settings: a copy taken with snapshot() and a file replaced
// with replaceAll(), also while another process and the journal add to the file.

#include "platform/Settings.h"

#include "support/TempHome.h"

#include <QFile>
#include <QPoint>
#include <QProcess>

#include <gtest/gtest.h>

namespace qf {
namespace {

QByteArray readAll(const QString& path)
{
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

QDateTime utc(const char* iso)
{
    return QDateTime::fromString(QString::fromLatin1(iso), Qt::ISODateWithMs).toUTC();
}

class SettingsWholeFileTest : public ::testing::Test
{
protected:
    QString path() const { return m_home.file(QStringLiteral("settings.json")); }
    // Holds list items that were appended but not yet folded into the main file.
    QString journal() const { return path() + QStringLiteral(".journal"); }

    // Writes "<prefix>0" and "<prefix>last" from another process.
    void writeFromAnotherProcess(const QString& prefix)
    {
        QProcess writer;
        writer.setProcessChannelMode(QProcess::ForwardedErrorChannel);
        writer.start(QStringLiteral(QF_SETTINGS_WRITER), {path(), prefix, QStringLiteral("1")});
        ASSERT_TRUE(writer.waitForStarted()) << writer.errorString().toStdString();
        writer.write("go\n");
        // Ends the writer's input after the starting line, so it cannot wait for more.
        writer.closeWriteChannel();
        // Waiting here makes the outside write complete before the test goes on. A failed ASSERT
        // leaves only this helper.
        ASSERT_TRUE(writer.waitForFinished());
        ASSERT_EQ(writer.exitCode(), 0);
    }

private:
    test::TempHome m_home;
};

TEST_F(SettingsWholeFileTest, ASnapshotHoldsEveryKeyWithTheJournalFoldedIn)
{
    EXPECT_TRUE(Settings(path()).snapshot().isEmpty()) << "no file yet";
    EXPECT_FALSE(QFile::exists(path())) << "reading makes no file";

    {
        Settings writer(path());
        writer.setValue(QStringLiteral("baseCurrency"), QStringLiteral("EUR"));
        writer.setValue(QStringLiteral("done"), QVariantList{"one"});
        writer.setValue(QStringLiteral("at"), utc("2025-03-31T10:00:00.250Z"));
        writer.sync();
        // Appended without a rewrite: the items live only in the journal.
        ASSERT_TRUE(writer.appendToList(QStringLiteral("done"), QStringLiteral("two")));
        ASSERT_TRUE(writer.appendToList(QStringLiteral("clients"), QStringLiteral("c")));
    }
    // Without a journal on disk the snapshot below would prove nothing about folding.
    ASSERT_TRUE(QFile::exists(journal()));

    Settings settings(path());
    // Not synced, yet the snapshot must include it: pending values count along with the file and
    // the journal.
    settings.setValue(QStringLiteral("pending"), 7);
    // "done" joins one item from the file with one from the journal, while "clients" exists in the
    // journal alone.
    const QVariantMap expected{
        {"baseCurrency", "EUR"},
        {"done", QVariantList{"one", "two"}},
        {"clients", QVariantList{"c"}},
        {"at", utc("2025-03-31T10:00:00.250Z")},
        {"pending", qint64(7)},
    };
    EXPECT_EQ(settings.snapshot(), expected) << "the file's own bookkeeping is left out";
}

TEST_F(SettingsWholeFileTest, ReplaceAllLeavesExactlyTheGivenKeys)
{
    Settings early(path()); // read before the other writers below
    early.setValue(QStringLiteral("old"), true);
    early.sync();
    ASSERT_TRUE(Settings(path()).appendToList(QStringLiteral("kept"), QStringLiteral("appended before")));
    // Last, so that nothing in this process has read its keys.
    writeFromAnotherProcess(QStringLiteral("late."));

    // "kept" is given a new list while an older item for it waits in the journal. Were that item
    // folded in afterwards, the list would hold two entries instead of one.
    const QVariantMap values{
        {"kept", QVariantList{"new"}},
        {"appearance", "dark"},
        {"count", qint64(3)},
        {"nested", QVariantMap{{"v1", QVariantMap{{"en-US", QVariantList{"a", "b"}}}}}},
    };
    ASSERT_TRUE(early.replaceAll(values));
    EXPECT_FALSE(QFile::exists(journal())) << "what was appended before counts no more";

    // The object that did the replacing must also forget its own "old" key, not only remove it
    // from the file.
    EXPECT_EQ(early.snapshot(), values);
    const Settings fresh(path());
    EXPECT_EQ(fresh.snapshot(), values) << "keys of another process that this object never read are gone too";

    // The journal starts afresh on the new file.
    Settings later(path());
    // Shows that clearing the journal did not break appending: the new item lands after "new",
    // without "appended before" returning.
    ASSERT_TRUE(later.appendToList(QStringLiteral("kept"), QStringLiteral("after")));
    EXPECT_EQ(Settings(path()).list(QStringLiteral("kept")), (QVariantList{"new", "after"}));
}

TEST_F(SettingsWholeFileTest, AValueWithoutStoredFormChangesNothing)
{
    {
        Settings settings(path());
        settings.setValue(QStringLiteral("keep"), QStringLiteral("me"));
        settings.sync();
        ASSERT_TRUE(settings.appendToList(QStringLiteral("list"), 1));
    }
    // The raw bytes of both files are kept, so that even a rewrite with equal meaning would be
    // noticed.
    const QByteArray file = readAll(path());
    const QByteArray items = readAll(journal());

    Settings settings(path());
    testing::internal::CaptureStderr();
    // One bad value rejects the whole map, so "fine" must not be stored either. All values have to
    // be checked before the first change.
    EXPECT_FALSE(settings.replaceAll({{"fine", 1}, {"point", QPoint(1, 2)}}));
    const std::string warning = testing::internal::GetCapturedStderr();
    // The warning has to name the offending key, since the return value only says that something
    // was refused.
    EXPECT_NE(warning.find("point"), std::string::npos) << warning;

    EXPECT_EQ(readAll(path()), file);
    EXPECT_EQ(readAll(journal()), items);
    // The object's own view must be unchanged too, including the item that lives in the journal.
    EXPECT_EQ(settings.snapshot(), (QVariantMap{{"keep", "me"}, {"list", QVariantList{qint64(1)}}}));
}

} // namespace
} // namespace qf
