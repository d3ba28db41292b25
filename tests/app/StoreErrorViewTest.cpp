// The screen shown when the store couldn't be opened, at a fixed clock.

#include "app/MainWindow.h"
#include "app/StoreErrorView.h"
#include "platform/ProcessLaunch.h"
#include "store/StoreFile.h"
#include "support/ControllerHarness.h"
#include "support/Screenshot.h"
#include "support/TempHome.h"

#include <QDir>
#include <QFile>
#include <QLabel>
#include <QPushButton>
#include <QTest>

#include <gtest/gtest.h>

namespace qf {
namespace {

using namespace test;

// The options' clock returns this instant and the expected texts are worked out from it. Backup
// folder names therefore carry 2025-03-31, and the loss date falls one year earlier, on March 31,
// 2024.
const QDateTime kNow(QDate(2025, 3, 31), QTime(12, 0), Qt::UTC);

// A file that can't be opened reads as empty, just like an empty one. Tests that expect a file to
// be gone therefore ask QFile::exists as well.
QByteArray readAll(const QString& path)
{
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

// The folder must exist already, because opening a file for writing doesn't create it. A failed
// assertion leaves this helper but not the test that called it. The file closes on return, so the
// bytes can be read back straight away.
void writeFile(const QString& path, const QByteArray& bytes)
{
    QFile file(path);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    file.write(bytes);
}

// Flattens a folder into a list that two moments can be compared by. A file adds its name and then
// its bytes in hex; a folder adds its name and then its own listing with the folder's name in
// front. Folder "a" holding file "b" with the bytes "hi" gives "a", "a/b", "a/6869". Sorting by
// name keeps the order the same between calls.
QStringList listing(const QString& folder)
{
    QStringList entries;
    QDir dir(folder);
    for (const QString& name : dir.entryList(QDir::AllEntries | QDir::NoDotAndDotDot, QDir::Name)) {
        entries.append(name);
        const QFileInfo info(dir.filePath(name));
        if (info.isDir()) {
            for (const QString& inner : listing(info.filePath()))
                entries.append(name + QLatin1Char('/') + inner);
        } else {
            entries.append(QString::fromLatin1(readAll(info.filePath()).toHex()));
        }
    }
    return entries;
}

// Gives the tests a store with known contents, one earlier backup, a fixed clock and a launcher
// that starts nothing. The home is the first member, so it is made before the others and before
// SetUp writes into it, and goes last.
class StoreErrorViewTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        // The contents differ by index ("store file 0", "store file 1" and so on), so a file that
        // ended up under another's name would show.
        const QStringList files = storeFiles();
        for (int i = 0; i < files.size(); ++i)
            writeFile(files[i], "store file " + QByteArray::number(i));
        // mkpath makes the backups folder on the way. The version and day differ from those in the
        // options, so this backup can't take the name a test's own backup needs.
        QDir().mkpath(backupsFolder() + QStringLiteral("/0.9 (8) 2025-03-30"));
        writeFile(backupsFolder() + QStringLiteral("/0.9 (8) 2025-03-30/Quillfen.store"), "earlier copy");
    }

    // Stands in for starting a process: it records the program it was asked to run and answers
    // with a process id, which startFresh takes as success. The returned function points at the
    // fixture and mustn't outlive it.
    InstanceLauncher launcher()
    {
        return [this](const QByteArray& program) -> std::variant<pid_t, QString> {
            launched.append(program);
            return pid_t(4242);
        };
    }

    TempHome home;
    TestClock clock{kNow};
    QList<QByteArray> launched;
    // The version and the clock decide the name of the folder the store is moved to. The way files
    // are moved is left at its default here; one test replaces it to make moves fail.
    StoreFileOptions options{QStringLiteral("1.0 (2)"), [] { return kNow; }, copyFileWithQt};
};

TEST_F(StoreErrorViewTest, ShowsTheThreeTextsWithTheLossDate)
{
    StoreErrorView view([] {}, [] {});
    EXPECT_EQ(view.findChild<QLabel*>(QStringLiteral("title"))->text(),
              QStringLiteral("Quillfen couldn\u2019t open your data after the update."));
    EXPECT_EQ(view.findChild<QLabel*>(QStringLiteral("copy"))->text(),
              QStringLiteral("A copy is saved, and it\u2019s kept whichever you choose."));
    // lossText puts a ready-made date into the sentence, while lossDateText works the date out and
    // words it for a locale. Testing them apart keeps the sentence's check free of the clock.
    EXPECT_EQ(StoreErrorView::lossText(QStringLiteral("March 31, 2024")),
              QStringLiteral("Start Fresh syncs everything Apple still has. These won\u2019t come back: sales "
                             "before March 31, 2024, rating history, name and subtitle history, your release "
                             "notes, and the results of what you addressed."));
    EXPECT_EQ(lossDateText(kNow, icu::Locale("en", "US")), QStringLiteral("March 31, 2024"));
    EXPECT_EQ(lossDateText(kNow, icu::Locale("de", "DE")), QStringLiteral("31. M\u00e4rz 2024"));
    // The view has not been shown at this point, so the width must already hold from construction.
    EXPECT_EQ(view.width(), StoreErrorView::kWidth);
}

// The two callbacks only count, so a change on disk could come only from the window or the view
// itself.
TEST_F(StoreErrorViewTest, ReturnRunsStartFreshAndQuitOnlyQuits)
{
    int fresh = 0;
    int quits = 0;
    // Taken before the window exists, so building and showing it are covered by the comparison at
    // the end too.
    const QStringList before = listing(home.path());
    MainWindow window(new StoreErrorView([&] { ++quits; }, [&] { ++fresh; }));
    window.show();
    window.activateWindow();
    // Activation arrives through the event loop. Without the wait, the key could be sent before
    // the window is active.
    ASSERT_TRUE(QTest::qWaitForWindowActive(&window));
    QTest::keyClick(&window, Qt::Key_Return);
    EXPECT_EQ(fresh, 1);
    EXPECT_TRUE(window.findChild<QPushButton*>(QStringLiteral("startFresh"))->isDefault());

    // The earlier Return has already set fresh to 1; it must still be 1 after this click, which
    // shows that Quit doesn't run Start Fresh as well.
    QTest::mouseClick(window.findChild<QPushButton*>(QStringLiteral("quit")), Qt::LeftButton);
    EXPECT_EQ(quits, 1);
    EXPECT_EQ(fresh, 1);
    EXPECT_EQ(listing(home.path()), before) << "the store and the backups stay as they were";
}

// The first argument says whether this start already made a backup. With true the store files are
// deleted rather than moved, and an empty result means nothing went wrong.
TEST_F(StoreErrorViewTest, StartFreshWithABackupDeletesTheStoreAndStartsACopy)
{
    const QStringList backups = listing(backupsFolder());
    EXPECT_EQ(startFresh(true, launcher(), options), std::nullopt);
    for (const QString& file : storeFiles())
        EXPECT_FALSE(QFile::exists(file)) << file.toStdString();
    // The listing holds contents as well as names, so this rules out both a second copy and a
    // changed earlier one.
    EXPECT_EQ(listing(backupsFolder()), backups);
    // Comparing the whole list checks the program and also that it was launched exactly once.
    EXPECT_EQ(launched, QList<QByteArray>{ownExecutablePath()});
}

TEST_F(StoreErrorViewTest, StartFreshWithoutABackupMovesTheStoreIntoTheBackups)
{
    // Read before the call, since the files are gone from their old place afterwards.
    QList<QByteArray> contents;
    for (const QString& file : storeFiles())
        contents.append(readAll(file));
    EXPECT_EQ(startFresh(false, launcher(), options), std::nullopt);
    // The name is built with the same function and the same clock as in startFresh, so the test
    // doesn't repeat the format. Inside that folder the files keep their own names.
    const QString kept = backupsFolder() + QLatin1Char('/') + backupFolderName(options.version, kNow);
    const QStringList files = storeFiles();
    for (int i = 0; i < files.size(); ++i) {
        EXPECT_FALSE(QFile::exists(files[i]));
        EXPECT_EQ(readAll(kept + QLatin1Char('/') + QFileInfo(files[i]).fileName()), contents[i]);
    }
    EXPECT_EQ(launched.size(), 1);
}

TEST_F(StoreErrorViewTest, AMoveThatFailsKeepsEverythingAndStartsNothing)
{
    // A plain file under the backups folder's name makes creating the folder fail, which stops
    // startFresh before it has moved a store file.
    ASSERT_TRUE(QDir(backupsFolder()).removeRecursively());
    writeFile(backupsFolder(), "a file where the folder should be");
    // Taken after the blocking file is in place, so the comparison covers what startFresh does and
    // not the setup.
    const QStringList before = listing(home.path());
    testing::internal::CaptureStdout();
    const std::optional<QString> problem = startFresh(false, launcher(), options);
    const std::string output = testing::internal::GetCapturedStdout();
    // Searching backwards from position 0 can match only at the very start, so this checks that
    // the output begins with the message.
    EXPECT_EQ(output.rfind("Store: couldn't keep a copy: ", 0), 0u) << output;
    // An empty optional never equals a text, so this also checks that a problem was reported.
    // Passing both paths to one arg call fills them in together, so a percent sign in the first
    // can't be taken for a place marker.
    EXPECT_EQ(problem, QStringLiteral("Quillfen couldn\u2019t set your data aside (couldn't create %1). Nothing was "
                                      "changed: your data is still in %2.")
                           .arg(backupsFolder(), home.path()));
    EXPECT_EQ(listing(home.path()), before);
    EXPECT_TRUE(launched.isEmpty());
}

// The second file won't move and the first won't move back (a disk pulled, a folder made
// read-only meanwhile): the screen says where each file is, not that nothing changed.
TEST_F(StoreErrorViewTest, AMoveThatCantBeUndoneSaysWhereEachFileIs)
{
    const QStringList files = storeFiles();
    QList<QByteArray> contents;
    for (const QString& file : files)
        contents.append(readAll(file));
    StoreFileOptions failing = options;
    // Two moves are refused: the second file leaving its place, and the first file returning to
    // its own. So the first file goes out by a real rename, the second is refused, and undoing the
    // first is refused too. That leaves the first in the backups and the other two at home.
    failing.moveFile = [files](const QString& source, const QString& target, QString& error) {
        if (source == files[1] || target == files[0]) {
            error = QStringLiteral("Read-only file system");
            return false;
        }
        return renameFile(source, target, error);
    };

    testing::internal::CaptureStdout();
    const std::optional<QString> problem = startFresh(false, launcher(), failing);
    const std::string output = testing::internal::GetCapturedStdout();

    const QString kept = backupsFolder() + QLatin1Char('/') + backupFolderName(options.version, kNow);
    // An empty optional turns into an empty text here, and both sides become std::string so that a
    // mismatch prints readably.
    EXPECT_EQ(problem.value_or(QString()).toStdString(),
              QStringLiteral("Quillfen couldn\u2019t set your data aside (couldn't move %1: Read-only file system), "
                             "nor put every file back. Quillfen.store is now in %2. Quillfen.store-shm and "
                             "Quillfen.store-wal are still in %3.")
                  .arg(files[1], kept, home.path())
                  .toStdString());
    EXPECT_NE(output.find("Store: couldn't keep a copy: "), std::string::npos) << output;
    EXPECT_EQ(readAll(kept + QStringLiteral("/Quillfen.store")), contents[0]);
    EXPECT_FALSE(QFile::exists(files[0]));
    EXPECT_EQ(readAll(files[1]), contents[1]);
    EXPECT_EQ(readAll(files[2]), contents[2]);
    EXPECT_TRUE(launched.isEmpty());
}

// Today's folder of this version holds an older store (an earlier good open made it): the store
// moves beside it, and the new copy that can't start says where the data went.
TEST_F(StoreErrorViewTest, ANewCopyThatCantStartSaysWhereTheDataWent)
{
    const QString todays = backupsFolder() + QLatin1Char('/') + backupFolderName(options.version, kNow);
    ASSERT_TRUE(QDir().mkpath(todays));
    writeFile(todays + QStringLiteral("/Quillfen.store"), "this morning's copy");
    QList<QByteArray> contents;
    for (const QString& file : storeFiles())
        contents.append(readAll(file));
    // A text in place of a process id is the launcher's way to report failure. It is called after
    // the store has been dealt with, so the data has already moved when this error comes back.
    const InstanceLauncher failing = [](const QByteArray&) -> std::variant<pid_t, QString> {
        return QStringLiteral("No such file or directory");
    };

    testing::internal::CaptureStdout();
    const std::optional<QString> problem = startFresh(false, failing, options);
    const std::string output = testing::internal::GetCapturedStdout();

    // The plain name is taken, so a number is added: "1.0 (2) 2025-03-31" becomes "1.0 (2)
    // 2025-03-31 (2)". The first "(2)" belongs to the version, the last one to the folder.
    const QString moved = todays + QStringLiteral(" (2)");
    EXPECT_EQ(problem, QStringLiteral("Quillfen couldn\u2019t start again (No such file or directory). Your data was "
                                      "moved to %1. Open Quillfen again to start fresh.")
                           .arg(moved));
    EXPECT_NE(output.find("Store: couldn't start a new copy: "), std::string::npos) << output;
    EXPECT_EQ(readAll(todays + QStringLiteral("/Quillfen.store")), "this morning's copy");
    const QStringList files = storeFiles();
    for (int i = 0; i < files.size(); ++i) {
        EXPECT_FALSE(QFile::exists(files[i]));
        EXPECT_EQ(readAll(moved + QLatin1Char('/') + QFileInfo(files[i]).fileName()), contents[i]);
    }

    // With this start's own backup the store is deleted; the sentence points at the backups.
    writeFile(files[0], "store again");
    // Only the first store file exists now, as the others were moved above. Their absence isn't
    // reported as a problem; the launch failure is what comes back.
    EXPECT_EQ(startFresh(true, failing, options),
              QStringLiteral("Quillfen couldn\u2019t start again (No such file or directory). Your data was removed; "
                             "the copy made when it couldn\u2019t be opened is in %1. Open Quillfen again to start "
                             "fresh.")
                  .arg(backupsFolder()));
    EXPECT_FALSE(QFile::exists(files[0]));
}

// Saves pictures to be looked at and compares nothing itself. The same window goes through its
// states in turn, once for each appearance.
TEST_F(StoreErrorViewTest, Screenshots)
{
    inLightAndDark([](const QString& appearance) {
        // The pointer is kept because showProblem is called on the same view once the window holds
        // it.
        auto* view = new StoreErrorView([] {}, [] {});
        MainWindow window(view);
        window.show();
        window.resize(window.minimumSizeHint());
        // Lets the resize and the layout that follows it take effect before the picture is taken.
        QCoreApplication::processEvents();
        saveScreenshot(window, appearance + QStringLiteral("-smallest"));
        window.resize(1280, 860);
        QCoreApplication::processEvents();
        saveScreenshot(window, appearance + QStringLiteral("-large"));

        // After a Start Fresh that stopped short.
        view->showProblem(QStringLiteral("Quillfen couldn\u2019t start again (No such file or directory). Your data "
                                         "was moved to /home/someone/.local/share/quillfen/Backups/1.0 (2) "
                                         "2025-03-31 (2). Open Quillfen again to start fresh."));
        // Asked for again, because the problem's text can change how much room the window needs.
        window.resize(window.minimumSizeHint());
        QCoreApplication::processEvents();
        saveScreenshot(window, appearance + QStringLiteral("-problem"));

        // After a move that failed and couldn't be undone in full.
        view->showProblem(QStringLiteral("Quillfen couldn\u2019t set your data aside (couldn't move "
                                         "/home/someone/.local/share/quillfen/Quillfen.store-shm: Read-only file "
                                         "system), nor put every file back. Quillfen.store is now in "
                                         "/home/someone/.local/share/quillfen/Backups/1.0 (2) 2025-03-31. "
                                         "Quillfen.store-shm and Quillfen.store-wal are still in "
                                         "/home/someone/.local/share/quillfen."));
        window.resize(window.minimumSizeHint());
        QCoreApplication::processEvents();
        saveScreenshot(window, appearance + QStringLiteral("-stranded"));
    });
}

} // namespace
} // namespace qf
