#include "support/ChildReaper.h"

#include <QDir>
#include <QFile>

#include <gtest/gtest.h>

#include <csignal>
#include <sys/prctl.h>
#include <sys/wait.h>
#include <unistd.h>

namespace qf::test {

ChildReaper::ChildReaper()
{
    EXPECT_EQ(::prctl(PR_SET_CHILD_SUBREAPER, 1), 0);
}

ChildReaper::~ChildReaper()
{
    for (const pid_t child : children()) {
        ::kill(child, SIGKILL);
        ::waitpid(child, nullptr, 0);
    }
    ::prctl(PR_SET_CHILD_SUBREAPER, 0);
}

pid_t ChildReaper::deadPid()
{
    const pid_t child = ::fork();
    if (child == 0)
        ::_exit(0);
    ::waitpid(child, nullptr, 0);
    return child;
}

QList<pid_t> ChildReaper::children()
{
    return childrenOf(::getpid());
}

QList<pid_t> ChildReaper::childrenOf(pid_t parent)
{
    QList<pid_t> pids;
    const QString tasks = QStringLiteral("/proc/%1/task").arg(parent);
    for (const QString& task : QDir(tasks).entryList(QDir::Dirs | QDir::NoDotAndDotDot)) {
        QFile list(tasks + '/' + task + QStringLiteral("/children"));
        if (!list.open(QIODevice::ReadOnly))
            continue;
        for (const QByteArray& pid : list.readAll().simplified().split(' ')) {
            if (!pid.isEmpty())
                pids.append(pid_t(pid.toInt()));
        }
    }
    return pids;
}

} // namespace qf::test
