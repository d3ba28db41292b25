/*
 * Drives Settings against a JSON file in a temporary home and checks what survives the trip
 * through the text: types, values, dates, refusals, deletions and file permissions. Tests
 * typically write through one Settings object, call sync(), then compare against a second object
 * opened on a freshly named copy, because an object on the same path may be answered from memory.
 * Some steps bypass Settings and read or write the raw bytes, to pin down the stored form or to
 * plant input that Settings itself would not produce. The last test runs other processes against
 * the same file.
 */
#include "platform/JsonSettingsFormat.h"
#include "platform/Settings.h"

#include "support/TempHome.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QJsonDocument>
#include <QJsonObject>
#include <QPoint>
#include <QProcess>
#include <QSettings>

#include <gtest/gtest.h>

#include <sys/stat.h>

#include <cmath>
#include <limits>
#include <memory>
#include <vector>

namespace qf {
namespace {

// Text that does not parse gives an invalid QDateTime rather than a test failure, so a typing
// mistake in a literal shows up only in the comparison that uses it.
QDateTime utc(const char* iso)
{
    return QDateTime::fromString(QString::fromLatin1(iso), Qt::ISODateWithMs).toUTC();
}

// A file that cannot be opened and an empty file both give an empty array, so a comparison with
// non-empty contents also proves that the file exists.
QByteArray readAll(const QString& path)
{
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

// The owner, group and other bits of the file's mode (not those of the user running us).
QFile::Permissions modeBits(const QString& path)
{
    constexpr QFile::Permissions all = QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner
        | QFile::ReadGroup | QFile::WriteGroup | QFile::ExeGroup
        | QFile::ReadOther | QFile::WriteOther | QFile::ExeOther;
    // permissions() also reports the current user's own access as separate bits. Left in, they
    // would make an equality test against ownerOnly fail even for a file of mode 0600.
    return QFileInfo(path).permissions() & all;
}

constexpr QFile::Permissions ownerOnly = QFile::ReadOwner | QFile::WriteOwner;

// The ASSERT macros return from this helper only, so the calling test runs on after a failure. The
// file is closed on return, which flushes the contents before a Settings object opens it.
void writeFile(const QString& path, const QByteArray& contents)
{
    QFile file(path);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly | QIODevice::Truncate));
    ASSERT_EQ(file.write(contents), contents.size());
}

class SettingsTest : public ::testing::Test
{
protected:
    // Has to match the path that a Settings built without arguments picks, since the tests write
    // through that object and then inspect this file.
    QString path() const { return m_home.file(QStringLiteral("settings.json")); }

    // QSettings keeps a file's parsed contents per process while its size and time stay the
    // same, so a fresh object on the same path may never parse the file. Reading a copy under
    // a new name makes every read-back below go through the text.
    std::unique_ptr<Settings> reread()
    {
        // QFile::copy refuses to overwrite an existing target, so the counter goes up before each
        // use: copy1.json, copy2.json and so on within one test.
        const QString copy = m_home.file(QStringLiteral("copy%1.json").arg(++m_copies));
        EXPECT_TRUE(QFile::copy(path(), copy));
        return std::make_unique<Settings>(copy);
    }

    test::TempHome m_home;
    int m_copies = 0;
};

TEST_F(SettingsTest, DefaultPathIsTheSettingsFileInTheHome)
{
    Settings settings;
    EXPECT_EQ(settings.filePath(), path());
}

TEST_F(SettingsTest, NestedValuesWithDatesRoundTripThroughTheFile)
{
    const QDateTime checked = utc("2024-05-01T17:00:00.123Z");
    const QDateTime tried = utc("1999-12-31T23:59:59.000Z");
    // 2^53 + 1 is 9007199254740993, the first positive integer a double cannot hold; a detour
    // through double would give back 9007199254740992.
    const qint64 beyondDouble = (qint64(1) << 53) + 1;
    // Slashes, dots and dashes in inner keys must stay plain text instead of becoming groups. The
    // inner map whose "$date" is not a date has to come back as a map.
    const QVariantMap nested{
        {"com.example.app/watch", QVariantList{checked, "text", qint64(7), true}},
        {"en-US.v2", QVariantMap{{"a/b", tried}, {"$date", "not a tag"}}},
        {"empty map", QVariantMap{}},
        {"empty list", QVariantList{}},
        {"big", beyondDouble},
    };
    // The lookalikes guard the date tag from both sides: a string in date form stays a string, and
    // a real map with a "$date" member stays a map. The blob passes its length of 9 because it
    // starts with a zero byte, which would otherwise end it at once.
    const std::vector<std::pair<QString, QVariant>> cases{
        {"listingCheckedAt", nested},
        {"lastSyncedAt", checked},
        {"lookalike", "2024-05-01T17:00:00.000Z"},
        {"tagLookalike", QVariantMap{{"$date", "2024-05-01T17:00:00.000Z"}}},
        {"max", std::numeric_limits<qint64>::max()},
        {"min", std::numeric_limits<qint64>::min()},
        {"beyondDouble", beyondDouble},
        {"notify.review", false},
        {"notify", true},
        {"lastSyncDuration", 12.625},
        {"tiny", 1e-300},
        {"syncPhaseSeconds", QVariantList{0.1, 2.5, qint64(3), -4.75}},
        {"emptyMap", QVariantMap{}},
        {"emptyList", QVariantList{}},
        {"doneAnalyticsInstances.v7", QVariantList{"ö ✓ 日本", ""}},
        {"blob", QByteArray("\0\xff binary", 9)},
    };
    {
        Settings settings;
        for (const auto& [key, value] : cases)
            settings.setValue(key, value);
        settings.sync();
    }

    // This object may be served from the contents QSettings already holds, while the copy is
    // parsed from text; running both through the same loop shows that the two routes agree.
    Settings samePath;
    const auto fresh = reread();
    for (const Settings* settings : {&samePath, fresh.get()}) {
        for (const auto& [key, value] : cases) {
            SCOPED_TRACE(key.toStdString());
            ASSERT_TRUE(settings->contains(key));
            EXPECT_EQ(settings->value(key), value);
            // Comparing QVariants converts between number types, so 3 equals 3.0; only the type id
            // reveals an integer that came back as a double.
            EXPECT_EQ(settings->value(key).typeId(), value.typeId());
        }
    }

    // Exact 64-bit integers and dates inside containers keep their type through the text.
    EXPECT_EQ(fresh->integer("beyondDouble"), beyondDouble);
    EXPECT_EQ(fresh->integer("max"), std::numeric_limits<qint64>::max());
    const QVariantMap map = fresh->dictionary("listingCheckedAt").value();
    const QVariantList list = map.value("com.example.app/watch").toList();
    // Stops the test before the at() calls below, which must not be given an index past the end.
    ASSERT_EQ(list.size(), 4);
    EXPECT_EQ(list.at(0).typeId(), QMetaType::QDateTime);
    EXPECT_EQ(list.at(0).toDateTime(), checked);
    EXPECT_EQ(list.at(2).typeId(), QMetaType::LongLong);
    EXPECT_EQ(list.at(3).typeId(), QMetaType::Bool);
    EXPECT_EQ(map.value("big").typeId(), QMetaType::LongLong);
    EXPECT_EQ(map.value("en-US.v2").toMap().value("a/b").toDateTime(), tried);
    EXPECT_EQ(fresh->string("lookalike"), "2024-05-01T17:00:00.000Z");
    EXPECT_FALSE(fresh->date("lookalike"));
    EXPECT_FALSE(fresh->date("tagLookalike"));

    // The file is plain JSON: one member per key, dates tagged in UTC with milliseconds.
    const QJsonObject json = QJsonDocument::fromJson(readAll(path())).object();
    EXPECT_EQ(json.value("lastSyncedAt").toObject().value("$date").toString(), "2024-05-01T17:00:00.123Z");
    // The dot does not nest: "notify.review" and "notify" are two separate members at the top
    // level, so one can hold false while the other holds true.
    EXPECT_EQ(json.value("notify.review"), QJsonValue(false));
    EXPECT_TRUE(json.value("listingCheckedAt").toObject().contains("com.example.app/watch"));
    // Equal counts mean that this write put no extra bookkeeping member into the file.
    EXPECT_EQ(json.size(), qsizetype(cases.size()));
}

TEST_F(SettingsTest, DatesAreStoredAsInstantsInUtc)
{
    // 10:00:00.250 at seven hours behind UTC is 17:00:00.250 in UTC, the text expected in the
    // file.
    const QDateTime offset = QDateTime::fromString("2024-05-01T10:00:00.250-07:00", Qt::ISODateWithMs);
    {
        Settings settings;
        settings.setValue("at", offset);
        settings.sync();
    }
    EXPECT_EQ(QJsonDocument::fromJson(readAll(path())).object().value("at").toObject().value("$date").toString(),
              "2024-05-01T17:00:00.250Z");
    const auto fresh = reread();
    EXPECT_EQ(fresh->date("at"), offset);
    // QDateTime equality compares instants and would accept any offset, so the time spec is
    // checked on its own.
    EXPECT_EQ(fresh->date("at")->timeSpec(), Qt::UTC);
}

TEST_F(SettingsTest, IntegralDoubleReadsAsNumberAndInteger)
{
    {
        Settings settings;
        settings.setValue("whole", 3.0);
        settings.setValue("fraction", 3.5);
        // 1e19 is a whole number but exceeds the largest qint64, about 9.22e18, so it must answer
        // as a number and never as a clamped integer.
        settings.setValue("huge", 1e19);
        // Asked before sync(), so the pending double in memory has to follow the same rule as the
        // value parsed later.
        EXPECT_EQ(settings.integer("whole"), 3);
        settings.sync();
    }
    const auto fresh = reread();
    EXPECT_EQ(fresh->number("whole"), 3.0);
    EXPECT_EQ(fresh->integer("whole"), 3);
    EXPECT_EQ(fresh->number("fraction"), 3.5);
    EXPECT_FALSE(fresh->integer("fraction"));
    EXPECT_EQ(fresh->number("huge"), 1e19);
    EXPECT_FALSE(fresh->integer("huge"));
}

// One bit per typed reader.
constexpr unsigned String = 1u << 0;
constexpr unsigned Boolean = 1u << 1;
constexpr unsigned Integer = 1u << 2;
constexpr unsigned Number = 1u << 3;
constexpr unsigned Date = 1u << 4;
constexpr unsigned Dictionary = 1u << 5;
constexpr unsigned List = 1u << 6;

// Tests whether each reader returned something, not what it returned, so a stored false, 0 or
// empty string still sets its bit. The combined mask also exposes readers that answer when they
// should not.
unsigned readersThatAnswer(const Settings& settings, const QString& key)
{
    unsigned answered = 0;
    answered |= settings.string(key) ? String : 0u;
    answered |= settings.boolean(key) ? Boolean : 0u;
    answered |= settings.integer(key) ? Integer : 0u;
    answered |= settings.number(key) ? Number : 0u;
    answered |= settings.date(key) ? Date : 0u;
    answered |= settings.dictionary(key) ? Dictionary : 0u;
    answered |= settings.list(key) ? List : 0u;
    return answered;
}

TEST_F(SettingsTest, ValueOfAnotherTypeReadsAsMissing)
{
    struct Case
    {
        const char* key;
        QVariant value;
        unsigned readers;
    };
    // Only whole numbers answer two readers: 1 gives Integer | Number, which is 4 + 8 = 12, while
    // 1.5 gives Number alone. Text such as "5" or "true" is not converted, and bytes answer none
    // of the typed readers although they can be stored.
    const std::vector<Case> cases{
        {"text", "hello", String},
        {"digits", "5", String},
        {"textTrue", "true", String},
        {"textDate", "2024-05-01T17:00:00.000Z", String},
        {"emptyText", "", String},
        {"one", 1, Integer | Number},
        {"zero", qint64(0), Integer | Number},
        {"true", true, Boolean},
        {"false", false, Boolean},
        {"fraction", 1.5, Number},
        {"date", utc("2024-05-01T17:00:00.000Z"), Date},
        {"map", QVariantMap{{"k", 1}}, Dictionary},
        {"hash", QVariantHash{{"k", 1}}, Dictionary},
        {"list", QVariantList{1, "a"}, List},
        {"strings", QStringList{"a", "b"}, List},
        {"bytes", QByteArray("raw"), 0},
        {"absent", QVariant(), 0},
    };
    {
        Settings settings;
        for (const Case& c : cases)
            settings.setValue(c.key, c.value);
        // The same table is checked before and after writing, so a caller gets the same answer
        // whether or not the value has reached the file. A hash and a string list must therefore
        // already read as dictionary and list here.
        for (const Case& c : cases)
            EXPECT_EQ(readersThatAnswer(settings, c.key), c.readers) << c.key << " before writing";
        settings.sync();
    }
    const auto fresh = reread();
    for (const Case& c : cases)
        EXPECT_EQ(readersThatAnswer(*fresh, c.key), c.readers) << c.key << " read from the file";
}

TEST_F(SettingsTest, TaggedDatesThatLeaveTheStoredYearsInUtcStayInTheFile)
{
    // Five hours behind UTC moves the end of 9999 to 04:59:59.999 on the first day of year 10000,
    // and five hours ahead moves the start of year 1 to the day before it. Both fall outside
    // four-digit years 0001 to 9999.
    const QVariantMap far{{"$date", "9999-12-31T23:59:59.999-05:00"}};
    const QVariantMap early{{"$date", "0001-01-01T00:00:00.000+05:00"}};
    // Planted as raw text, because dates set through Settings are written in UTC and would not
    // carry these offsets.
    writeFile(path(), R"({"far": {"$date": "9999-12-31T23:59:59.999-05:00"},
                         "early": {"$date": "0001-01-01T00:00:00.000+05:00"},
                         "last": {"$date": "9999-12-31T23:59:59.999+05:00"}})");
    {
        Settings settings;
        EXPECT_FALSE(settings.date("far"));
        EXPECT_FALSE(settings.date("early"));
        // The same local time with the opposite offset becomes 18:59:59.999 in UTC, still in 9999,
        // so the reader must judge the converted instant and not the year as written.
        EXPECT_EQ(settings.date("last"), utc("9999-12-31T18:59:59.999Z"));
        // Any write rewrites the whole file.
        settings.setValue("other", true);
        settings.sync();
    }
    const auto fresh = reread();
    // The unreadable date comes back as an ordinary map with its original text and offset, so
    // rewriting the file for another key does not lose it.
    EXPECT_EQ(fresh->value("far"), far);
    EXPECT_EQ(fresh->value("early"), early);
    EXPECT_EQ(fresh->date("last"), utc("9999-12-31T18:59:59.999Z"));
}

TEST_F(SettingsTest, ValuesTheFileCannotHoldAreRefused)
{
    Settings settings;
    settings.setValue("kept", "before");
    // The QDateTime here is invalid but still a typed value, unlike an empty QVariant, which would
    // delete the key. The last entry hides the unsupported point two levels down, so the check has
    // to descend into containers.
    const std::vector<QVariant> refused{
        QPoint(1, 2),
        std::numeric_limits<double>::quiet_NaN(),
        std::numeric_limits<double>::infinity(),
        QDateTime(),
        QVariantMap{{"inner", QVariantList{QPoint(1, 2)}}},
    };
    for (const QVariant& value : refused) {
        settings.setValue("kept", value);
        // Read after every attempt, since a refused value must leave the pending one untouched,
        // not just stay out of the file.
        EXPECT_EQ(settings.string("kept"), "before") << value.typeName();
    }
    settings.sync();
    EXPECT_EQ(reread()->string("kept"), "before");
}

TEST_F(SettingsTest, RemovingAndSettingNothingDeleteTheKey)
{
    {
        Settings settings;
        settings.setValue("a", 1);
        settings.setValue("b", 2);
        settings.setValue("c", 3);
        // Puts all three keys in the file first, so that the deletions below have to take members
        // out of it instead of merely dropping pending changes.
        settings.sync();
        settings.remove("a");
        settings.setValue("b", QVariant());
        settings.sync();
        EXPECT_FALSE(settings.contains("a"));
        EXPECT_FALSE(settings.contains("b"));
    }
    const auto fresh = reread();
    EXPECT_FALSE(fresh->contains("a"));
    EXPECT_FALSE(fresh->contains("b"));
    EXPECT_EQ(fresh->integer("c"), 3);
}

TEST_F(SettingsTest, MalformedFileReadsAsEmptyAndIsKeptAside)
{
    // Covers a truncated object, plain text, valid JSON whose top level is not an object, and an
    // object holding bytes that are not valid UTF-8.
    const std::vector<QByteArray> malformed{
        "{\"lastSyncedAt\": ",
        "not json at all",
        "[1, 2, 3]",
        "\"just text\"",
        "null",
        QByteArray("{\"a\": \"\xff\xfe\"}"),
    };
    for (const QByteArray& contents : malformed) {
        SCOPED_TRACE(contents.toStdString());
        // Each case gets its own home, so neither an earlier ".bad" file nor contents cached by
        // QSettings for the same path can influence it.
        test::TempHome home;
        const QString file = home.file("settings.json");
        writeFile(file, contents);

        {
            // Opens the file through the format alone, to show that the parser reports the damage
            // instead of passing it off as an empty file.
            QSettings raw(file, JsonSettingsFormat::format());
            EXPECT_EQ(raw.status(), QSettings::FormatError);
            EXPECT_TRUE(raw.allKeys().isEmpty());
        }
        Settings settings;
        EXPECT_FALSE(settings.contains("lastSyncedAt"));
        EXPECT_FALSE(settings.date("lastSyncedAt"));
        // The bytes must already be set aside before anything is written, because the next sync()
        // replaces the original.
        EXPECT_EQ(readAll(file + ".bad"), contents);

        settings.setValue("lastRunVersion", "1.0 (3)");
        settings.sync();
        const QJsonDocument written = QJsonDocument::fromJson(readAll(file));
        EXPECT_TRUE(written.isObject());
        EXPECT_EQ(written.object().value("lastRunVersion").toString(), "1.0 (3)");
        EXPECT_EQ(readAll(file + ".bad"), contents);
        // The planted file got its mode from the process defaults, so the copy has to be narrowed
        // explicitly to stay private.
        EXPECT_EQ(modeBits(file + ".bad"), ownerOnly);
    }
}

TEST_F(SettingsTest, EmptyFileIsEmptySettingsWithoutACopy)
{
    // Zero bytes are not JSON either, but there is nothing to preserve, so this counts as empty
    // instead of malformed.
    writeFile(path(), "");
    Settings settings;
    EXPECT_FALSE(settings.contains("x"));
    EXPECT_FALSE(QFile::exists(path() + ".bad"));
}

ino_t inode(const QString& path)
{
    // Zeroed so that a failed stat returns inode 0 instead of garbage. ASSERT cannot be used in a
    // function that returns a value, hence the EXPECT.
    struct stat info = {};
    EXPECT_EQ(::stat(QFile::encodeName(path).constData(), &info), 0);
    return info.st_ino;
}

TEST_F(SettingsTest, FileIsPrivateAndReplacedWhole)
{
    Settings settings;
    settings.setValue("a", 1);
    settings.sync();
    EXPECT_EQ(modeBits(path()), ownerOnly);

    // A reader in another process sees the old file or the new one, never a half-written one.
    const ino_t before = inode(path());
    settings.setValue("a", 2);
    settings.sync();
    // Writing in place would keep the inode number. A new one shows that a separate file took the
    // old one's place, which is what spares readers a partial file.
    EXPECT_NE(inode(path()), before);

    // A file made readable by others, or removed behind our back, is private again after a write.
    QFile(path()).setPermissions(ownerOnly | QFile::ReadGroup | QFile::ReadOther);
    // A new key gives sync() something to write; the mode is corrected as part of that write.
    settings.setValue("b", 2);
    settings.sync();
    EXPECT_EQ(modeBits(path()), ownerOnly);

    QFile::remove(path());
    settings.setValue("c", 3);
    settings.sync();
    EXPECT_EQ(modeBits(path()), ownerOnly);

    // Nothing is left beside the file: no temporary copy, no lock.
    EXPECT_EQ(QDir(m_home.path()).entryList(QDir::Files | QDir::Hidden), QStringList{"settings.json"});
}

TEST_F(SettingsTest, TwoProcessesWritingDifferentKeysLoseNothing)
{
    constexpr int count = 120;
    const QStringList prefixes{"first.", "second."};
    std::vector<std::unique_ptr<QProcess>> writers;
    for (const QString& prefix : prefixes) {
        auto writer = std::make_unique<QProcess>();
        writer->setProcessChannelMode(QProcess::ForwardedErrorChannel);
        writer->start(QStringLiteral(QF_SETTINGS_WRITER), {path(), prefix, QString::number(count)});
        ASSERT_TRUE(writer->waitForStarted()) << writer->errorString().toStdString();
        writers.push_back(std::move(writer));
    }
    // Released together, so that the writers and this process overlap.
    for (auto& writer : writers) {
        writer->write("go\n");
        // No event loop runs here, so without this wait the line could stay in QProcess's buffer
        // and the writer would not be released.
        writer->waitForBytesWritten();
    }

    {
        // Syncing after every key forces 120 merges with whatever the other writers have stored
        // meanwhile. A merge based on stale contents would drop some of their keys.
        Settings settings;
        for (int i = 0; i < count; ++i) {
            settings.setValue(QStringLiteral("main.%1").arg(i), i);
            settings.sync();
        }
    }
    for (auto& writer : writers) {
        // Allows two minutes instead of QProcess's default of thirty seconds, as three processes
        // compete for one file.
        ASSERT_TRUE(writer->waitForFinished(120000));
        EXPECT_EQ(writer->exitStatus(), QProcess::NormalExit);
        EXPECT_EQ(writer->exitCode(), 0);
    }

    const auto fresh = reread();
    const QStringList allPrefixes = QStringList(prefixes) << "main.";
    for (const QString& prefix : allPrefixes) {
        for (int i = 0; i < count; ++i)
            EXPECT_EQ(fresh->integer(prefix + QString::number(i)), i) << prefix.toStdString() << i;
    }
    for (const QString& prefix : prefixes) {
        // A missing entry becomes an empty map, so index reads as 0 and fails against 119 instead
        // of throwing.
        const QVariantMap last = fresh->dictionary(prefix + "last").value_or(QVariantMap());
        EXPECT_EQ(last.value("index").toLongLong(), count - 1);
        // The timestamp follows the index: 119 stands for 119 ms after the epoch, so date and
        // index must come from the same final write.
        EXPECT_EQ(last.value("at").toDateTime(), QDateTime::fromMSecsSinceEpoch(count - 1, Qt::UTC));
    }
}

} // namespace
} // namespace qf
