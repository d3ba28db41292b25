/*
 * Exercises the private settings folder a demo runs from: how it is made from the user's settings,
 * who may read it, where it is placed and when it goes. Each test gets a fresh user home and a
 * separate parent folder, calls makeDemoHome() and then inspects the disk. The user's own files
 * must come through unchanged, and folders left by ended processes are swept when the next one is
 * made. The last test forks, because removal happens only as a process exits.
 */
#include "demo/DemoHome.h"

#include "platform/Settings.h"
#include "support/ChildReaper.h"
#include "support/TempHome.h"

#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>

#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

namespace qf {
namespace {

// Gives an empty array when the file can't be opened, so a missing file and an empty one look
// alike.
QByteArray bytesOf(const QString& path)
{
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

// The demo's parent folder is kept apart from the user's home, so a test can list the home and see
// that nothing was added there.
class DemoHomeTest : public ::testing::Test
{
protected:
    test::TempHome home;
    QTemporaryDir runtime;
};

TEST_F(DemoHomeTest, PrivateFolderWithACopyOfTheSettings)
{
    const QString userFile = home.file(QStringLiteral("settings.json"));
    {
        // The inner scope ends this Settings object before the copy is made, so makeDemoHome() has
        // only the files on disk to go by.
        Settings user(userFile);
        user.setValue(QStringLiteral("mcpEnabled"), true);
        user.setValue(QStringLiteral("baseCurrency"), QStringLiteral("EUR"));
        user.setValue(QStringLiteral("openDemo"), true);
        user.setValue(QStringLiteral("demoBackup"), QVariantMap{{"appearance", "dark"}});
        user.setValue(QStringLiteral("listingURLs"), QVariantMap{{"v1", QVariantMap{{"en-US", QVariantList{"a", "b"}}}}});
        user.setValue(QStringLiteral("analyticsDone"), QVariantList{"one"});
        user.sync();
        // Appended to the journal only, and to a key the file doesn't hold yet.
        ASSERT_TRUE(user.appendToList(QStringLiteral("analyticsDone"), QStringLiteral("two")));
        ASSERT_TRUE(user.appendToList(QStringLiteral("mcpClients"), QStringLiteral("client")));
    }
    // Without a journal on disk the checks on the appended values would not cover reading it.
    ASSERT_TRUE(QFile::exists(userFile + QStringLiteral(".journal")));
    const QByteArray before = bytesOf(userFile);
    const QByteArray journalBefore = bytesOf(userFile + QStringLiteral(".journal"));

    const QString folder = makeDemoHome(userFile, runtime.path());
    EXPECT_EQ(QFileInfo(folder).path(), runtime.path());
    // The process id in the name is what later lets another start tell a stale folder from one in
    // use.
    EXPECT_TRUE(QFileInfo(folder).fileName().startsWith(QStringLiteral("quillfen-demo-%1-").arg(::getpid())));
    struct stat info{};
    ASSERT_EQ(::stat(QFile::encodeName(folder).constData(), &info), 0);
    // The mask drops the file type bits. What remains must be access for the owner alone.
    EXPECT_EQ(info.st_mode & 0777, 0700u);

    const Settings copy(folder + QStringLiteral("/settings.json"));
    EXPECT_EQ(copy.boolean(QStringLiteral("mcpEnabled")), true);
    EXPECT_EQ(copy.string(QStringLiteral("baseCurrency")), QStringLiteral("EUR"));
    EXPECT_EQ(copy.value(QStringLiteral("listingURLs")),
              QVariant(QVariantMap{{"v1", QVariantMap{{"en-US", QVariantList{"a", "b"}}}}}));
    // "one" was written to the settings file and "two" only to the journal, so the copy has to
    // combine both to give this list.
    EXPECT_EQ(copy.list(QStringLiteral("analyticsDone")), (QVariantList{"one", "two"}));
    EXPECT_EQ(copy.list(QStringLiteral("mcpClients")), (QVariantList{"client"}));
    EXPECT_FALSE(copy.contains(QStringLiteral("openDemo")));
    EXPECT_FALSE(copy.contains(QStringLiteral("demoBackup")));

    EXPECT_EQ(bytesOf(userFile), before);
    EXPECT_EQ(bytesOf(userFile + QStringLiteral(".journal")), journalBefore);
    // Hidden entries are listed too, so a lock or temporary file left beside the user's settings
    // would fail the test.
    EXPECT_EQ(QDir(home.path()).entryList(QDir::AllEntries | QDir::Hidden | QDir::NoDotAndDotDot),
              (QStringList{"settings.json", "settings.json.journal"}));
}

TEST_F(DemoHomeTest, NoUserSettingsGivesAnEmptyCopy)
{
    // The settings path names a file that was never written. Making the folder must neither fail
    // nor create it.
    const QString folder = makeDemoHome(home.file(QStringLiteral("settings.json")), runtime.path());
    EXPECT_FALSE(QFile::exists(home.file(QStringLiteral("settings.json"))));
    const Settings copy(folder + QStringLiteral("/settings.json"));
    EXPECT_FALSE(copy.contains(QStringLiteral("mcpEnabled")));
}

TEST_F(DemoHomeTest, StaleFoldersOfEndedProcessesGo)
{
    const QString parent = runtime.path();
    // The three names cover an ended process, a running one (the parent of this test process) and
    // a name whose id part is not a number. Only the first may be removed.
    const QString stale = parent + QStringLiteral("/quillfen-demo-%1-abc123").arg(test::ChildReaper::deadPid());
    const QString live = parent + QStringLiteral("/quillfen-demo-%1-abc123").arg(::getppid());
    const QString other = parent + QStringLiteral("/quillfen-demo-notapid-abc123");
    // The inner folder makes each one non-empty, so removing the stale one has to be recursive.
    for (const QString& path : {stale, live, other})
        ASSERT_TRUE(QDir().mkpath(path + QStringLiteral("/inside")));
    // A link named like a stale folder is not followed, and its target stays.
    QTemporaryDir target;
    ASSERT_TRUE(QDir().mkpath(target.path() + QStringLiteral("/keep")));
    const QString link = parent + QStringLiteral("/quillfen-demo-%1-link00").arg(test::ChildReaper::deadPid());
    ASSERT_TRUE(QFile::link(target.path(), link));

    const QString made = makeDemoHome(home.file(QStringLiteral("settings.json")), parent);
    EXPECT_FALSE(QFileInfo::exists(stale));
    EXPECT_TRUE(QFileInfo::exists(live));
    EXPECT_TRUE(QFileInfo::exists(other));
    EXPECT_TRUE(QFileInfo::exists(target.path() + QStringLiteral("/keep")));
    EXPECT_TRUE(QFileInfo::exists(made));
}

TEST_F(DemoHomeTest, ParentIsTheRuntimeFolderWhenThereIsOne)
{
    // The variable belongs to the whole process, so its value is kept and put back after the three
    // cases: an absolute path is used, while a relative one or none falls back to the temporary
    // folder.
    const QByteArray previous = qgetenv("XDG_RUNTIME_DIR");
    qputenv("XDG_RUNTIME_DIR", QFile::encodeName(runtime.path()));
    EXPECT_EQ(demoHomeParent(), runtime.path());
    qputenv("XDG_RUNTIME_DIR", "relative/path");
    EXPECT_EQ(demoHomeParent(), QDir::tempPath());
    qunsetenv("XDG_RUNTIME_DIR");
    EXPECT_EQ(demoHomeParent(), QDir::tempPath());
    qputenv("XDG_RUNTIME_DIR", previous);
}

TEST_F(DemoHomeTest, AnUnwritableParentIsAnError)
{
    // The parent does not exist, and makeDemoHome() must throw rather than create it.
    EXPECT_THROW(makeDemoHome(home.file(QStringLiteral("settings.json")), home.file(QStringLiteral("missing/folder"))),
                 DemoHomeError);
}

// The folder goes when the process ends normally: checked in a child that exits.
TEST_F(DemoHomeTest, RemovedAtNormalExit)
{
    const QString parent = runtime.path();
    const QString userFile = home.file(QStringLiteral("settings.json"));
    int fds[2];
    ASSERT_EQ(::pipe(fds), 0);
    // The folder is made in the child, so its name carries the child's process id and has to come
    // back through the pipe.
    const pid_t child = ::fork();
    if (child == 0) {
        ::close(fds[0]);
        const QByteArray folder = QFile::encodeName(makeDemoHome(userFile, parent));
        removeDemoHomeAtExit(QFile::decodeName(folder));
        (void)!::write(fds[1], folder.constData(), size_t(folder.size()));
        ::close(fds[1]);
        // std::exit runs the exit handlers, which _exit would skip. It does not destroy locals or
        // the fixture, so the child leaves the temporary folders the parent still needs.
        std::exit(0);
    }
    ::close(fds[1]);
    char buffer[4096] = {};
    // With the parent's write end closed, a child that dies before writing makes this return 0
    // instead of blocking, and the check on n reports it.
    const ssize_t n = ::read(fds[0], buffer, sizeof buffer - 1);
    ::close(fds[0]);
    // The child has to be reaped before the folder is looked for, since it is removed only while
    // the child exits.
    int status = 0;
    ::waitpid(child, &status, 0);
    ASSERT_GT(n, 0);
    EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0);
    EXPECT_FALSE(QFileInfo::exists(QFile::decodeName(QByteArray(buffer, int(n)))));
    EXPECT_TRUE(QDir(parent).isEmpty(QDir::AllEntries | QDir::Hidden | QDir::NoDotAndDotDot));
}

} // namespace
} // namespace qf
