#include "platform/JsonSettingsFormat.h"
#include "platform/Settings.h"
#include "platform/SettingsJournal.h"

#include "support/TempHome.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QPoint>
#include <QSettings>

#include <gtest/gtest.h>

#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <functional>
#include <limits>
#include <memory>
#include <vector>

namespace qf {
namespace {

const QString key = QStringLiteral("doneAnalyticsInstances.v7");

QByteArray readAll(const QString& path)
{
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

QJsonObject fileObject(const QString& path)
{
    return QJsonDocument::fromJson(readAll(path)).object();
}

void appendBytes(const QString& path, const QByteArray& bytes)
{
    QFile file(path);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly | QIODevice::Append));
    ASSERT_EQ(file.write(bytes), bytes.size());
}

ino_t inode(const QString& path)
{
    struct stat info = {};
    EXPECT_EQ(::stat(QFile::encodeName(path).constData(), &info), 0);
    return info.st_ino;
}

QVariantList texts(const QStringList& strings)
{
    QVariantList list;
    for (const QString& text : strings)
        list.append(text);
    return list;
}

// Settings over copies of the file and its journal under new names, so that the read goes
// through the text rather than this process's cache of the file, which also holds the changes
// other objects have not written yet.
std::unique_ptr<Settings> readCopy(const QString& path)
{
    static int copies = 0;
    const QString copy = path + QStringLiteral(".copy%1.json").arg(++copies);
    EXPECT_TRUE(QFile::copy(path, copy));
    if (QFile::exists(path + ".journal")) {
        EXPECT_TRUE(QFile::copy(path + ".journal", copy + ".journal"));
    }
    return std::make_unique<Settings>(copy);
}

// Runs body in a child process (a Settings of its own, a QSettings cache copied from ours as it
// stood) and returns whether it exited with 0.
pid_t startChild(const std::function<bool()>& body)
{
    const pid_t pid = ::fork();
    if (pid == 0)
        ::_exit(body() ? 0 : 1);
    return pid;
}

bool childSucceeded(pid_t pid)
{
    int status = 0;
    return pid > 0 && ::waitpid(pid, &status, 0) == pid && WIFEXITED(status) && WEXITSTATUS(status) == 0;
}

class SettingsJournalTest : public ::testing::Test
{
protected:
    QString path() const { return m_home.file(QStringLiteral("settings.json")); }
    QString journal() const { return path() + QStringLiteral(".journal"); }
    std::unique_ptr<Settings> reread() const { return readCopy(path()); }

    test::TempHome m_home;
};

TEST_F(SettingsJournalTest, AppendedItemsReadBackWithoutRewritingTheFile)
{
    const QDateTime at = QDateTime::fromString("2024-05-01T17:00:00.250Z", Qt::ISODateWithMs);
    Settings settings;
    settings.setValue(key, QStringList{"a"});
    settings.setValue("notList", "text");
    settings.setValue("other", 1);
    settings.sync();
    const QByteArray fileBefore = readAll(path());
    const ino_t inodeBefore = inode(path());

    ASSERT_TRUE(settings.appendToList(key, "b"));
    ASSERT_TRUE(settings.appendToList(key, "line\nbreak ✓"));
    ASSERT_TRUE(settings.appendToList("absent", at));
    ASSERT_TRUE(settings.appendToList("absent", qint64(1) << 60));
    ASSERT_TRUE(settings.appendToList("notList", QVariantMap{{"$date", "not a tag"}}));
    EXPECT_FALSE(settings.appendToList(key, QPoint(1, 2)));
    EXPECT_FALSE(settings.appendToList(key, std::numeric_limits<double>::quiet_NaN()));

    // The first append gave the file its journal token; the others left it alone.
    const QJsonObject file = fileObject(path());
    EXPECT_EQ(file.value(key).toArray(), QJsonArray({"a"}));
    EXPECT_NE(readAll(path()), fileBefore);
    EXPECT_NE(inode(path()), inodeBefore);
    const QByteArray fileWithToken = readAll(path());
    ASSERT_TRUE(settings.appendToList(key, "c"));
    EXPECT_EQ(readAll(path()), fileWithToken);

    const QVariantList expected = texts({"a", "b", "line\nbreak ✓", "c"});
    const QVariantList expectedAbsent{at, qint64(1) << 60};
    const QVariantList expectedNotList{QVariantMap{{"$date", "not a tag"}}};
    Settings samePath;
    const auto fresh = reread();
    for (const Settings* reader : {&settings, &samePath, fresh.get()}) {
        EXPECT_EQ(reader->list(key), expected);
        EXPECT_EQ(reader->value(key), expected);
        EXPECT_TRUE(reader->contains("absent"));
        EXPECT_EQ(reader->list("absent"), expectedAbsent);
        EXPECT_EQ(reader->list("absent")->at(0).typeId(), QMetaType::QDateTime);
        EXPECT_EQ(reader->list("absent")->at(1).typeId(), QMetaType::LongLong);
        EXPECT_EQ(reader->list("notList"), expectedNotList);
        EXPECT_FALSE(reader->string("notList"));
        EXPECT_EQ(reader->integer("other"), 1);
        EXPECT_FALSE(reader->contains("never"));
    }

    // Another process reads the same, through its own copy of our cached file.
    const pid_t child = startChild([&] {
        Settings other;
        return other.list(key) == expected && other.list("absent") == expectedAbsent;
    });
    EXPECT_TRUE(childSucceeded(child));

    constexpr QFile::Permissions all = QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner | QFile::ReadGroup
        | QFile::WriteGroup | QFile::ExeGroup | QFile::ReadOther | QFile::WriteOther | QFile::ExeOther;
    EXPECT_EQ(QFileInfo(journal()).permissions() & all, QFile::ReadOwner | QFile::WriteOwner);
    EXPECT_EQ(QFileInfo(path()).permissions() & all, QFile::ReadOwner | QFile::WriteOwner);
}

TEST_F(SettingsJournalTest, ARewriteFoldsTheJournalIntoTheFileAndDeletesIt)
{
    Settings settings;
    settings.setValue(key, QStringList{"a"});
    settings.sync();
    Settings other; // read before the appends
    settings.appendToList(key, "b");
    settings.appendToList("second", 2);
    ASSERT_TRUE(QFile::exists(journal()));

    // A sync with nothing pending only reads; one with changes writes and folds.
    settings.sync();
    EXPECT_TRUE(QFile::exists(journal()));
    other.setValue("unrelated", true);
    other.sync();
    EXPECT_FALSE(QFile::exists(journal()));
    EXPECT_EQ(QDir(m_home.path()).entryList(QDir::Files | QDir::Hidden), QStringList{"settings.json"});

    const QJsonObject file = fileObject(path());
    EXPECT_EQ(file.value(key).toArray(), QJsonArray({"a", "b"}));
    EXPECT_EQ(file.value("second").toArray(), QJsonArray({2}));
    EXPECT_EQ(file.value("unrelated"), QJsonValue(true));
    for (const Settings* reader : {&settings, &other}) {
        EXPECT_EQ(reader->list(key), texts({"a", "b"}));
        EXPECT_EQ(reader->list("second"), QVariantList{qint64(2)});
    }

    // Appends after the fold start a new journal on top of the folded list.
    settings.appendToList(key, "c");
    EXPECT_EQ(reread()->list(key), texts({"a", "b", "c"}));
}

TEST_F(SettingsJournalTest, SettingOrRemovingTheKeyDropsItsAppendedItems)
{
    struct Case
    {
        const char* what;
        std::function<void(Settings&)> change;
        QVariant after;
    };
    const std::vector<Case> cases{
        {"set", [](Settings& s) { s.setValue(key, QStringList{"new"}); }, texts({"new"})},
        {"set to text", [](Settings& s) { s.setValue(key, "text"); }, "text"},
        {"removed", [](Settings& s) { s.remove(key); }, QVariant()},
        {"set to nothing", [](Settings& s) { s.setValue(key, QVariant()); }, QVariant()},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        test::TempHome home;
        const QString file = home.file("settings.json");
        {
            Settings settings;
            settings.setValue(key, QStringList{"old"});
            settings.setValue("kept", QStringList{"k"});
            settings.sync();
        }
        // One object that saw the items, one that read the file before they were appended.
        Settings appender;
        Settings unaware;
        appender.appendToList(key, "x");
        appender.appendToList("kept", "k2");

        for (Settings* changer : {&appender, &unaware}) {
            SCOPED_TRACE(changer == &appender ? "changed where appended" : "changed elsewhere");
            if (changer == &unaware) {
                appender.setValue(key, QStringList{"old"});
                appender.sync();
                appender.appendToList(key, "x");
            }
            c.change(*changer);
            EXPECT_EQ(changer->value(key), c.after);

            // Before the change is written the file still holds the old list, without the items.
            EXPECT_EQ(readCopy(file)->value(key), texts({"old"}));

            changer->sync();
            appender.sync();
            for (const Settings* reader : {&appender, &unaware}) {
                EXPECT_EQ(reader->value(key), c.after);
                EXPECT_EQ(reader->contains(key), c.after.isValid());
                EXPECT_EQ(reader->list("kept"), texts({"k", "k2"}));
            }
            EXPECT_EQ(QSettings(file, JsonSettingsFormat::format()).contains(key), c.after.isValid());
        }

        // A later append goes on from the new value, an absent one counting as empty.
        appender.appendToList(key, "y");
        QVariantList expected = c.after.typeId() == QMetaType::QVariantList ? c.after.toList() : QVariantList();
        expected.append("y");
        EXPECT_EQ(Settings().list(key), expected);
    }
}

TEST_F(SettingsJournalTest, ClearingTheFileWithABareQSettingsClearsAppendedItems)
{
    Settings settings;
    settings.setValue("kept", 1);
    settings.sync();
    settings.appendToList(key, "x");
    settings.appendToList(key, "y");

    // The account wipe: the whole file cleared through QSettings, then a few keys put back.
    {
        QSettings bare(path(), JsonSettingsFormat::format());
        bare.setAtomicSyncRequired(true);
        bare.clear();
        bare.sync();
    }
    EXPECT_FALSE(settings.contains(key));
    EXPECT_FALSE(Settings().contains(key));
    const pid_t child = startChild([] { return !Settings().contains(key); });
    EXPECT_TRUE(childSucceeded(child));

    settings.setValue("kept", 2);
    settings.sync();
    EXPECT_FALSE(QFile::exists(journal()));
    EXPECT_FALSE(settings.contains(key));

    settings.appendToList(key, "z");
    EXPECT_EQ(reread()->list(key), texts({"z"}));
}

TEST_F(SettingsJournalTest, ALineCutShortIsIgnoredAndDoesNotSwallowTheNext)
{
    struct Case
    {
        const char* what;
        QByteArray tail;
    };
    const std::vector<Case> cases{
        {"cut inside the item", R"({"key":"doneAnalyticsInstances.v7","item":"z)"},
        {"cut inside the key", R"({"ke)"},
        {"one byte", "{"},
        {"a garbled line", "\x01\x02 not json\n"},
        {"a line of another shape", "{\"key\":7,\"item\":\"z\"}\n[\"z\"]\n"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        test::TempHome home;
        {
            Settings settings;
            settings.appendToList(key, "a");
        }
        appendBytes(home.file("settings.json.journal"), c.tail);
        EXPECT_EQ(Settings().list(key), texts({"a"}));

        Settings settings;
        settings.appendToList(key, "b");
        EXPECT_EQ(settings.list(key), texts({"a", "b"}));
        EXPECT_EQ(Settings().list(key), texts({"a", "b"}));

        settings.setValue("other", 1);
        settings.sync();
        EXPECT_EQ(QSettings(home.file("settings.json"), JsonSettingsFormat::format()).value(key), texts({"a", "b"}));
    }
}

TEST_F(SettingsJournalTest, AJournalWithoutItsFirstLineIsStartedAgain)
{
    {
        Settings settings;
        settings.setValue(key, QStringList{"a"});
        settings.sync();
        settings.appendToList(key, "b");
    }
    // Cut inside the first line: the journal no longer says which file it adds to.
    QFile file(journal());
    ASSERT_TRUE(file.resize(5));
    file.close();

    Settings settings;
    EXPECT_EQ(settings.list(key), texts({"a"}));
    settings.appendToList(key, "c");
    EXPECT_EQ(reread()->list(key), texts({"a", "c"}));
}

TEST_F(SettingsJournalTest, AJournalPastItsSizeIsFoldedIntoTheFile)
{
    Settings settings;
    QVariantList expected;
    const QString padding(200, QLatin1Char('p'));
    int after = -1; // appends after the fold
    for (int i = 0; after < 5; ++i) {
        const QString item = QStringLiteral("%1-").arg(i) + padding;
        settings.appendToList(key, item);
        expected.append(item);
        ASSERT_LE(QFileInfo(journal()).size(), SettingsJournal::foldSize);
        if (after >= 0 || !QFile::exists(journal()))
            ++after;
        ASSERT_LT(i, 10000) << "never folded";
    }
    EXPECT_EQ(settings.list(key), expected);
    EXPECT_EQ(reread()->list(key), expected);
    const QJsonArray inFile = fileObject(path()).value(key).toArray();
    EXPECT_EQ(inFile.size(), expected.size() - 5);
    EXPECT_EQ(inFile.last().toString(), expected.at(inFile.size() - 1));
}

// Two processes and this one append to one list, while each also writes a key of its own and
// so folds the journal under the others' appends; no item is lost or doubled.
TEST_F(SettingsJournalTest, ProcessesAppendingAndFoldingTogetherLoseNothing)
{
    constexpr int count = 150;
    {
        Settings settings;
        settings.setValue(key, QStringList{"start"});
        settings.sync();
    }
    int ready[2];
    ASSERT_EQ(::pipe(ready), 0);
    const auto writer = [&](const QString& prefix) {
        return [&, prefix] {
            char go = 0;
            if (::read(ready[0], &go, 1) != 1)
                return false;
            Settings settings;
            for (int i = 0; i < count; ++i) {
                settings.appendToList(key, prefix + QString::number(i));
                if (i % 10 == 9) {
                    settings.setValue(prefix + "at", i);
                    settings.sync();
                }
            }
            return true;
        };
    };
    const QStringList prefixes{"first.", "second.", "main."};
    std::vector<pid_t> children;
    for (int i = 0; i < 2; ++i)
        children.push_back(startChild(writer(prefixes[i])));
    ASSERT_EQ(::write(ready[1], "gg", 2), 2);
    ::close(ready[1]);
    {
        Settings settings;
        for (int i = 0; i < count; ++i) {
            settings.appendToList(key, "main." + QString::number(i));
            if (i % 10 == 9) {
                settings.setValue("main.at", i);
                settings.sync();
            }
        }
    }
    for (pid_t child : children)
        EXPECT_TRUE(childSucceeded(child));
    ::close(ready[0]);

    const QVariantList stored = reread()->list(key).value_or(QVariantList());
    ASSERT_FALSE(stored.isEmpty());
    EXPECT_EQ(stored.first(), "start");
    for (const QString& prefix : prefixes) {
        QStringList seen;
        for (const QVariant& item : stored) {
            if (item.toString().startsWith(prefix))
                seen.append(item.toString().mid(prefix.size()));
        }
        QStringList expected;
        for (int i = 0; i < count; ++i)
            expected.append(QString::number(i));
        EXPECT_EQ(seen.join(" ").toStdString(), expected.join(" ").toStdString()) << prefix.toStdString();
    }
    EXPECT_EQ(stored.size(), 1 + prefixes.size() * count);
}

} // namespace
} // namespace qf
