#include "platform/InstanceLock.h"
#include "platform/ProcessLaunch.h"
#include "support/TempHome.h"

#include <QElapsedTimer>
#include <QFile>
#include <QMap>
#include <QRegularExpression>
#include <QThread>

#include <gtest/gtest.h>

#include <csignal>
#include <fcntl.h>
#include <unistd.h>

namespace qf {
namespace {

QMap<QString, QString> readReport(const QString& path)
{
    QElapsedTimer timer;
    timer.start();
    QMap<QString, QString> values;
    while (timer.elapsed() < 10000) {
        QFile file(path);
        if (file.open(QIODevice::ReadOnly)) {
            const QStringList lines = QString::fromUtf8(file.readAll()).split(QLatin1Char('\n'));
            if (lines.size() >= 7) {
                for (const QString& line : lines) {
                    const qsizetype space = line.indexOf(QRegularExpression(QStringLiteral("\\s")));
                    if (space > 0)
                        values.insert(line.left(space), line.mid(space + 1).trimmed());
                }
                return values;
            }
        }
        QThread::msleep(20);
    }
    return values;
}

// The child keeps nothing of ours: no lock or file descriptor, no session, no arguments, no
// blocked or ignored signal.
TEST(ProcessLaunchTest, AChildStartsCleanInASessionOfItsOwn)
{
    test::TempHome home;
    const QString report = home.file(QStringLiteral("report"));
    qputenv("QF_LAUNCH_REPORT", QFile::encodeName(report));
    const std::optional<InstanceLock> lock = InstanceLock::tryAcquire();
    ASSERT_TRUE(lock);
    const int extra = ::open("/dev/null", O_RDONLY); // not close-on-exec
    ASSERT_GE(extra, 3);
    sigset_t blocked;
    sigemptyset(&blocked);
    sigaddset(&blocked, SIGUSR1);
    pthread_sigmask(SIG_BLOCK, &blocked, nullptr);
    const auto previous = std::signal(SIGUSR2, SIG_IGN);

    const std::variant<pid_t, QString> started = launchNewInstance(QF_LAUNCH_HELPER);

    pthread_sigmask(SIG_UNBLOCK, &blocked, nullptr);
    std::signal(SIGUSR2, previous);
    ::close(extra);
    qunsetenv("QF_LAUNCH_REPORT");
    ASSERT_TRUE(std::holds_alternative<pid_t>(started)) << std::get<QString>(started).toStdString();

    const QMap<QString, QString> values = readReport(report);
    EXPECT_EQ(values.value(QStringLiteral("pid")), QString::number(std::get<pid_t>(started)));
    EXPECT_EQ(values.value(QStringLiteral("arguments")), QStringLiteral("0"));
    EXPECT_EQ(values.value(QStringLiteral("session")), values.value(QStringLiteral("pid")));
    EXPECT_EQ(values.value(QStringLiteral("descriptors")), QStringLiteral("0,1,2"));
    EXPECT_EQ(values.value(QStringLiteral("input")), QStringLiteral("/dev/null"));
    EXPECT_EQ(values.value(QStringLiteral("SigBlk:")), QStringLiteral("0000000000000000"));
    // glibc's spawn leaves its own two internal real-time signals (32 and 33) ignored; every
    // signal a program can name is at its default.
    const quint64 ignored = values.value(QStringLiteral("SigIgn:")).toULongLong(nullptr, 16);
    EXPECT_EQ(ignored & ~quint64(0x180000000), 0u) << values.value(QStringLiteral("SigIgn:")).toStdString();
}

TEST(ProcessLaunchTest, AProgramThatCannotStartGivesTheReason)
{
    const std::variant<pid_t, QString> missing = launchNewInstance("/nonexistent/quillfen");
    ASSERT_TRUE(std::holds_alternative<QString>(missing));
    EXPECT_EQ(std::get<QString>(missing), QStringLiteral("No such file or directory"));
    EXPECT_TRUE(std::holds_alternative<QString>(launchNewInstance("relative/quillfen")));
}

} // namespace
} // namespace qf
