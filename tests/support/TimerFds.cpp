/*
 * Finds the process's timerfds through /proc/self and compares two such readings as multisets of
 * clock ids. The second function takes the earlier reading, makes a new one and subtracts.
 */
#include "support/TimerFds.h"

#include <QByteArray>
#include <QDir>
#include <QFile>
#include <QString>

#include <algorithm>
#include <unistd.h>

namespace qf::test {

std::vector<int> openTimerFdClocks()
{
    std::vector<int> clocks;
    const QDir fds(QStringLiteral("/proc/self/fd"));
    for (const QString& name : fds.entryList(QDir::Files | QDir::System | QDir::NoDotAndDotDot)) {
        // Zeroed and filled one byte short, since readlink writes no terminator.
        char target[64] = {};
        const QByteArray path = fds.filePath(name).toLocal8Bit();
        if (::readlink(path.constData(), target, sizeof target - 1) < 0 ||
            QByteArray(target) != "anon_inode:[timerfd]")
            continue;
        QFile info(QStringLiteral("/proc/self/fdinfo/") + name);
        if (!info.open(QIODevice::ReadOnly))
            continue; // closed meanwhile
        for (const QByteArray& line : info.readAll().split('\n')) {
            if (line.startsWith("clockid:"))
                clocks.push_back(line.mid(8).trimmed().toInt());
        }
    }
    return clocks;
}

std::vector<int> timerFdClocksAddedSince(const std::vector<int>& before)
{
    std::vector<int> added = openTimerFdClocks();
    for (const int clock : before) {
        // Erases one match per earlier entry: {1, 1, 7} open now and {1} before leaves {1, 7}.
        if (const auto it = std::find(added.begin(), added.end(), clock); it != added.end())
            added.erase(it);
    }
    return added;
}

} // namespace qf::test
