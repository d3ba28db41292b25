#include "support/TempHome.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QThread>
#include <QThreadPool>

#include <gtest/gtest.h>

namespace qf {
namespace {

// Work a test leaves running on the shared pool (a store read a closed page lets end by itself)
// may make files in the home after the test's own objects are gone. The home waits for it, so
// that nothing of a test is left in the temporary folder.
TEST(TempHomeTest, WorkLeftOnThePoolEndsBeforeTheFolderGoes)
{
    QString path;
    {
        test::TempHome home;
        path = home.path();
        QThreadPool::globalInstance()->start([file = home.file(QStringLiteral("late.json"))] {
            QThread::msleep(200);
            // As a settings file is written: its folder made first.
            QDir().mkpath(QFileInfo(file).path());
            QFile late(file);
            late.open(QIODevice::WriteOnly);
        });
    }
    QThreadPool::globalInstance()->waitForDone();
    EXPECT_FALSE(QFileInfo::exists(path)) << qPrintable(path);
    QDir(path).removeRecursively();
}

} // namespace
} // namespace qf
