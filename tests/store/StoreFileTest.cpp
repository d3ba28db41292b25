/*
 * Runs the opening, backup, pruning and deletion of the store against real files in a temporary
 * home folder. The options helper supplies a version and a fixed clock, so the name of a backup
 * folder is known beforehand. Tests then call openStore, or backupStore and deleteStoreFiles
 * directly, and judge the outcome by folder listings, file bytes, the "lastRunVersion" setting and
 * the lines printed to stdout. Where a test loops over cases, it makes a further TempHome for each
 * and asks for the store paths only after that.
 */
#include "store/StoreFile.h"

#include "platform/Settings.h"
#include "store/ModelContainer.h"
#include "support/TempHome.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QMap>

#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <optional>
#include <thread>

#include <fcntl.h>
#include <sys/stat.h>

namespace qf {
namespace {

// 08:00 at +10:00 is still the previous day in UTC, which is the day a backup is named after.
const QDateTime kNow(QDate(2025, 3, 5), QTime(8, 0), Qt::OffsetFromUTC, 10 * 3600);
// Ten hours before 08:00 on 5 March is 22:00 on 4 March, so a folder named after the local day
// would end in 2025-03-05 and fail the comparisons.
const QString kDay = QStringLiteral("2025-03-04");

class StoreFileTest : public ::testing::Test
{
protected:
    // The copy function keeps its default here; a test that needs a failing copy replaces it in
    // the returned options.
    static StoreFileOptions options(const QString& version)
    {
        StoreFileOptions result;
        result.version = version;
        result.now = [] { return kNow; };
        return result;
    }

    // A failed ASSERT leaves only this helper, not the calling test. The file is closed when the
    // helper returns, so the caller can read or copy it at once.
    static void writeFile(const QString& path, const QByteArray& bytes)
    {
        QFile file(path);
        ASSERT_TRUE(file.open(QIODevice::WriteOnly)) << path.toStdString();
        ASSERT_EQ(file.write(bytes), bytes.size());
    }

    // A file that is missing or can't be read gives empty bytes. Comparing with non-empty content
    // therefore also checks that the file exists.
    static QByteArray readFile(const QString& path)
    {
        QFile file(path);
        return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
    }

    // Hidden entries are listed too, so a stray dot file in a backup fails the comparison. The
    // result is sorted by name, and expected lists have to be written in that order.
    static QStringList entries(const QString& folder)
    {
        return QDir(folder).entryList(QDir::AllEntries | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot,
                                      QDir::Name);
    }

    // An empty optional never equals a string, so comparing with a version also requires the
    // setting to be present.
    static std::optional<QString> lastRunVersion() { return Settings().string(QStringLiteral("lastRunVersion")); }

    static void setLastRunVersion(const QString& version)
    {
        Settings settings;
        settings.setValue(QStringLiteral("lastRunVersion"), version);
        settings.sync();
    }

    // Creates a real, empty store as an earlier release would have left it.
    static void createStore(const QString& version)
    {
        // The opened store goes out of scope with this helper, which therefore holds no container
        // while the caller reads the files or opens them again.
        const OpenedStore opened = openStore(options(version));
        ASSERT_TRUE(opened.container);
    }

    // Old items get both creation order and modification times in the same order, so that their
    // age reads the same whether or not the file system records birth times.
    static void makeOldItem(const QString& path, bool folder, int daysAgo)
    {
        if (folder) {
            ASSERT_TRUE(QDir().mkpath(path));
            writeFile(path + QStringLiteral("/Quillfen.store"), "old");
        } else {
            writeFile(path, "note");
        }
        // The times are set last, because writing the file inside a folder moves the folder's own
        // modification time to the present. For 300 days the stamp lies 300 * 86400 = 25,920,000
        // seconds before kNow. Birth times can't be set this way, so callers have to create the
        // oldest item first.
        const timespec when{kNow.toSecsSinceEpoch() - daysAgo * 86400, 0};
        const timespec times[2] = {when, when};
        ASSERT_EQ(::utimensat(AT_FDCWD, QFile::encodeName(path).constData(), times, AT_SYMLINK_NOFOLLOW), 0);
        // File systems stamp times from a coarse clock; keep birth times apart.
        std::this_thread::sleep_for(std::chrono::milliseconds(30));
    }

    test::TempHome m_home;
};

// The order of storeFiles() matters to other tests, which use index 0 for the store, 1 for "-shm"
// and 2 for "-wal".
TEST_F(StoreFileTest, LocationsLiveInTheHomeFolder)
{
    const QString store = m_home.file(QStringLiteral("Quillfen.store"));
    EXPECT_EQ(defaultStoreUrl(), store);
    EXPECT_EQ(storeFiles(), QStringList({store, store + QStringLiteral("-shm"), store + QStringLiteral("-wal")}));
    EXPECT_EQ(backupsFolder(), m_home.file(QStringLiteral("Backups")));
}

// There is no recorded version on a first start, but no store file to copy either, so not even an
// empty backups folder may appear.
TEST_F(StoreFileTest, FirstStartCreatesTheStoreWithoutBackup)
{
    const OpenedStore opened = openStore(options(QStringLiteral("1.0 (1)")));

    ASSERT_TRUE(opened.container);
    EXPECT_FALSE(opened.backupExists);
    EXPECT_TRUE(QFileInfo::exists(defaultStoreUrl()));
    EXPECT_FALSE(QFileInfo::exists(backupsFolder()));
    EXPECT_EQ(lastRunVersion(), QStringLiteral("1.0 (1)"));
}

TEST_F(StoreFileTest, SameVersionMakesNoBackupAndLeavesTheSettingsFileAlone)
{
    createStore(QStringLiteral("1.0 (1)"));
    // Every rewrite of the settings file replaces it with a new one: a new inode.
    const auto inode = [] {
        // Inode 0 stands for a failed stat. Without the check that the first value isn't 0, two
        // failures would compare equal and the test would pass without having seen the file.
        struct stat info = {};
        return ::stat(QFile::encodeName(Settings().filePath()).constData(), &info) == 0 ? info.st_ino : ino_t(0);
    };
    const ino_t before = inode();
    ASSERT_NE(before, ino_t(0));

    const OpenedStore opened = openStore(options(QStringLiteral("1.0 (1)")));

    ASSERT_TRUE(opened.container);
    EXPECT_FALSE(QFileInfo::exists(backupsFolder()));
    EXPECT_EQ(lastRunVersion(), QStringLiteral("1.0 (1)"));
    EXPECT_EQ(inode(), before);
}

TEST_F(StoreFileTest, NewVersionBacksUpTheStoreAsTheOldReleaseLeftIt)
{
    // The bytes are read before version 1.1 opens the store. If the copy were made after that
    // open, it could already hold the newer version's changes.
    createStore(QStringLiteral("1.0 (1)"));
    QMap<QString, QByteArray> before;
    for (const QString& file : storeFiles()) {
        // Side files may be gone once the store is closed, so only those present are expected in
        // the backup. The map keeps its keys sorted, which matches the name order of entries().
        if (QFileInfo::exists(file))
            before.insert(QFileInfo(file).fileName(), readFile(file));
    }

    const OpenedStore opened = openStore(options(QStringLiteral("1.1 (2)")));

    ASSERT_TRUE(opened.container);
    EXPECT_TRUE(opened.backupExists);
    const QString folder = backupsFolder() + QStringLiteral("/1.1 (2) ") + kDay;
    EXPECT_EQ(entries(backupsFolder()), QStringList{QFileInfo(folder).fileName()});
    EXPECT_EQ(entries(folder), QStringList(before.keys()));
    for (auto it = before.cbegin(); it != before.cend(); ++it)
        EXPECT_EQ(readFile(folder + QLatin1Char('/') + it.key()), it.value()) << it.key().toStdString();
    EXPECT_EQ(lastRunVersion(), QStringLiteral("1.1 (2)"));
}

TEST_F(StoreFileTest, BackupCopiesWhicheverSideFilesExist)
{
    struct Case
    {
        bool shm;
        bool wal;
    };
    // All four combinations of the two side files; the store itself is present in each.
    const Case cases[] = {{false, false}, {false, true}, {true, false}, {true, true}};
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << "shm " << c.shm << ", wal " << c.wal);
        // A fresh home for each case keeps side files and backups of the previous case out of this
        // one. It has to exist before storeFiles() is called, since the paths depend on it.
        test::TempHome home;
        const QStringList files = storeFiles();
        QStringList expected{QStringLiteral("Quillfen.store")};
        writeFile(files[0], "store");
        if (c.shm) {
            writeFile(files[1], "shared memory");
            expected << QStringLiteral("Quillfen.store-shm");
        }
        if (c.wal) {
            writeFile(files[2], "log");
            expected << QStringLiteral("Quillfen.store-wal");
        }

        // Plain text is enough as a store here, because the backup is expected to copy bytes
        // whatever they contain.
        EXPECT_TRUE(backupStore(options(QStringLiteral("2.0 (7)"))));

        const QString folder = backupsFolder() + QStringLiteral("/2.0 (7) ") + kDay;
        EXPECT_EQ(entries(folder), expected);
        for (const QString& file : files) {
            if (QFileInfo::exists(file)) {
                EXPECT_EQ(readFile(folder + QLatin1Char('/') + QFileInfo(file).fileName()), readFile(file));
            }
        }
    }
}

TEST_F(StoreFileTest, NoStoreFileMeansNothingToBackUp)
{
    EXPECT_FALSE(backupStore(options(QStringLiteral("2.0 (7)"))));
    EXPECT_FALSE(QFileInfo::exists(backupsFolder()));
}

// Both opens see the same clock, so the version alone tells the folders apart.
TEST_F(StoreFileTest, TwoVersionsOnOneDayMakeTwoFolders)
{
    createStore(QStringLiteral("1.0 (1)"));

    ASSERT_TRUE(openStore(options(QStringLiteral("1.1 (2)"))).container);
    ASSERT_TRUE(openStore(options(QStringLiteral("1.2 (3)"))).container);

    EXPECT_EQ(entries(backupsFolder()),
              QStringList({QStringLiteral("1.1 (2) ") + kDay, QStringLiteral("1.2 (3) ") + kDay}));
}

// Whether or not this version opened the store before, a store that won't open is copied once
// per version and UTC day, and neither the file nor "lastRunVersion" changes. Only the start
// that made the copy counts it as a copy of the store as it is now.
TEST_F(StoreFileTest, UnopenableStoreIsBackedUpOncePerDayAndLeftAlone)
{
    const QByteArray garbage("this was never a database, just some bytes on the disk");
    // The first value makes 1.1 a new version, the second a repeated start, which makes no backup
    // as long as the store opens.
    for (const QString& lastRun : {QStringLiteral("1.0 (1)"), QStringLiteral("1.1 (2)")}) {
        SCOPED_TRACE(lastRun.toStdString());
        test::TempHome home;
        writeFile(defaultStoreUrl(), garbage);
        setLastRunVersion(lastRun);

        // The second start finds the folder "1.1 (2) 2025-03-04" already there, so it makes no
        // copy and has to report false.
        for (int start = 1; start <= 2; ++start) {
            SCOPED_TRACE(testing::Message() << "start " << start);
            testing::internal::CaptureStdout();
            const OpenedStore opened = openStore(options(QStringLiteral("1.1 (2)")));
            const std::string printed = testing::internal::GetCapturedStdout();

            EXPECT_FALSE(opened.container);
            EXPECT_EQ(opened.backupExists, start == 1);
            // Searching backwards from position 0 can only match at the very start, so this is a
            // prefix check. Together with the single newline it requires one whole line and leaves
            // the reason after the prefix open.
            EXPECT_EQ(printed.rfind("Store: couldn't open: ", 0), 0u) << printed;
            EXPECT_EQ(std::count(printed.begin(), printed.end(), '\n'), 1) << printed;
            EXPECT_EQ(lastRunVersion(), lastRun);
            EXPECT_EQ(readFile(defaultStoreUrl()), garbage);
        }

        const QString folder = QStringLiteral("1.1 (2) ") + kDay;
        EXPECT_EQ(entries(backupsFolder()), QStringList{folder});
        EXPECT_EQ(readFile(backupsFolder() + QLatin1Char('/') + folder + QStringLiteral("/Quillfen.store")), garbage);
    }
}

// This version's first open today made today's backup and went well; the store breaks later
// the same day. That backup holds the morning's store, not the one that fails now.
TEST_F(StoreFileTest, ABackupFromAnEarlierGoodOpenTodayIsNoCopyOfTheFailingStore)
{
    createStore(QStringLiteral("1.0 (1)"));
    {
        // The inner scope releases the morning's container before its files are removed below.
        const OpenedStore morning = openStore(options(QStringLiteral("1.1 (2)")));
        ASSERT_TRUE(morning.container);
        EXPECT_TRUE(morning.backupExists);
    }
    // The side files go as well, so nothing of the morning's database lies beside the broken one.
    for (const QString& file : storeFiles())
        QFile::remove(file);
    writeFile(defaultStoreUrl(), "a store that broke after the morning's backup");
    testing::internal::CaptureStdout();
    const OpenedStore later = openStore(options(QStringLiteral("1.1 (2)")));
    // This ends the capture; the text itself isn't checked here.
    testing::internal::GetCapturedStdout();

    EXPECT_FALSE(later.container);
    EXPECT_FALSE(later.backupExists);
}

TEST_F(StoreFileTest, PruningKeepsTheThreeNewestItemsHiddenOnesIncluded)
{
    writeFile(defaultStoreUrl(), "store");
    const QString backups = backupsFolder();
    // The first call also creates the backups folder, which the plain file ".notes" needs. With
    // ages of 300, 200 and 100 days plus the new backup there are four items, so exactly the
    // 300-day one has to go. The hidden file takes up one of the three places although it is no
    // backup.
    makeOldItem(backups + QStringLiteral("/0.7 (1) 2024-01-01"), true, 300);
    makeOldItem(backups + QStringLiteral("/.notes"), false, 200);
    makeOldItem(backups + QStringLiteral("/0.9 (3) 2024-09-01"), true, 100);

    EXPECT_TRUE(backupStore(options(QStringLiteral("1.0 (4)"))));

    EXPECT_EQ(entries(backups), QStringList({QStringLiteral(".notes"), QStringLiteral("0.9 (3) 2024-09-01"),
                                             QStringLiteral("1.0 (4) ") + kDay}));
}

TEST_F(StoreFileTest, FailedCopyLeavesNoFolderAndPrunesNothing)
{
    writeFile(storeFiles()[0], "store");
    // The store and its log make two files to copy. The failure comes on the second, so the new
    // folder already holds a finished copy that has to be removed with it.
    writeFile(storeFiles()[2], "log");
    const QString backups = backupsFolder();
    QStringList old;
    for (int i = 1; i <= 4; ++i) {
        // One argument fills all three markers: 2 gives "0.2 (2) 2024-02-01". Ages run from 99
        // down to 96 days, so the items are created oldest first. Four of them already exceed the
        // three that pruning keeps, which makes any pruning visible.
        old << QStringLiteral("0.%1 (%1) 2024-0%1-01").arg(i);
        makeOldItem(backups + QLatin1Char('/') + old.last(), true, 100 - i);
    }
    StoreFileOptions failing = options(QStringLiteral("1.0 (5)"));
    int copies = 0;
    // The first file goes through, the next finds the disk full.
    failing.copyFile = [&copies](const QString& source, const QString& target, QString& error) {
        if (++copies == 1)
            return copyFileWithQt(source, target, error);
        error = QStringLiteral("No space left on device");
        return false;
    };

    testing::internal::CaptureStdout();
    const bool exists = backupStore(failing);
    const std::string printed = testing::internal::GetCapturedStdout();

    EXPECT_FALSE(exists);
    EXPECT_EQ(copies, 2);
    EXPECT_EQ(printed, "Store: backup failed: No space left on device\n");
    EXPECT_EQ(entries(backups), old);
}

// A plain file already has the folder's name, so the folder can't be created. That file must
// survive the attempt.
TEST_F(StoreFileTest, UncreatableBackupFolderIsReportedNotFatal)
{
    writeFile(defaultStoreUrl(), "store");
    writeFile(backupsFolder(), "a file where the folder should be");

    testing::internal::CaptureStdout();
    const bool exists = backupStore(options(QStringLiteral("1.0 (5)")));
    const std::string printed = testing::internal::GetCapturedStdout();

    EXPECT_FALSE(exists);
    EXPECT_EQ(printed.rfind("Store: backup failed: ", 0), 0u) << printed;
    EXPECT_EQ(readFile(backupsFolder()), "a file where the folder should be");
}

// Each slash becomes a hyphen and the dots stay. Used as a path, the version would climb from
// Backups/1.0 up two levels and create "escape (1) 2025-03-04" in the home folder, which is why
// the home is searched too.
TEST_F(StoreFileTest, SlashInVersionStaysInsideBackups)
{
    writeFile(defaultStoreUrl(), "store");

    EXPECT_TRUE(backupStore(options(QStringLiteral("1.0/../../escape (1)"))));

    EXPECT_EQ(entries(backupsFolder()), QStringList{QStringLiteral("1.0-..-..-escape (1) ") + kDay});
    const QStringList home = entries(m_home.path());
    EXPECT_EQ(home.filter(QStringLiteral("escape")), QStringList());
}

// Neither side file exists here, so the empty output also shows that a missing file isn't
// reported.
TEST_F(StoreFileTest, DeleteStoreFilesRemovesOnlyTheStoreQuietly)
{
    writeFile(defaultStoreUrl(), "store");
    ASSERT_TRUE(QDir().mkpath(backupsFolder() + QStringLiteral("/1.0 (1) 2024-01-01")));
    setLastRunVersion(QStringLiteral("1.0 (1)"));

    testing::internal::CaptureStdout();
    deleteStoreFiles();
    const std::string printed = testing::internal::GetCapturedStdout();

    EXPECT_EQ(printed, "");
    for (const QString& file : storeFiles())
        EXPECT_FALSE(QFileInfo::exists(file)) << file.toStdString();
    EXPECT_EQ(entries(backupsFolder()), QStringList{QStringLiteral("1.0 (1) 2024-01-01")});
    EXPECT_EQ(lastRunVersion(), QStringLiteral("1.0 (1)"));
}

} // namespace
} // namespace qf
