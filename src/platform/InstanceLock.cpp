/*
 * Marks a running instance with an exclusive flock on a file. tryAcquire creates the file when
 * needed and returns an object whose open descriptor carries the lock, while isHeld only probes.
 * The kernel drops the lock when the process ends, so a file left behind by a crash doesn't count
 * as held.
 */
#include "platform/InstanceLock.h"

#include "platform/Paths.h"

#include <QFile>

#include <cerrno>
#include <fcntl.h>
#include <sys/file.h>
#include <unistd.h>

#include <utility>

namespace qf {

namespace {

// O_CLOEXEC keeps a program started from this one from inheriting the descriptor, which would
// prolong the lock.
int openLockFile(const QString& path, int flags)
{
    int fd;
    do {
        fd = ::open(QFile::encodeName(path).constData(), flags | O_CLOEXEC, 0600);
    } while (fd < 0 && errno == EINTR);
    return fd;
}

// True when the lock was taken; false when someone else holds it (or flock itself failed).
bool lockWithoutWaiting(int fd)
{
    int result;
    do {
        result = ::flock(fd, LOCK_EX | LOCK_NB);
    } while (result != 0 && errno == EINTR);
    return result == 0;
}

} // namespace

QString instanceLockPath()
{
    return homeFolder() + QStringLiteral("/running.lock");
}

std::optional<InstanceLock> InstanceLock::tryAcquire(const QString& path)
{
    const int fd = openLockFile(path, O_RDWR | O_CREAT);
    if (fd < 0)
        return std::nullopt;
    if (!lockWithoutWaiting(fd)) {
        ::close(fd);
        return std::nullopt;
    }
    return InstanceLock(fd);
}

bool InstanceLock::isHeld(const QString& path)
{
    // Opened without O_CREAT, so a probe leaves no file behind; a missing file means not held.
    const int fd = openLockFile(path, O_RDONLY);
    if (fd < 0)
        return false;
    const bool taken = lockWithoutWaiting(fd);
    // errno is read before close can change it.
    const bool heldElsewhere = !taken && errno == EWOULDBLOCK;
    // Closing the only descriptor of this open file drops the lock taken just now.
    ::close(fd);
    return heldElsewhere;
}

// The source is left with -1, so its destructor closes nothing.
InstanceLock::InstanceLock(InstanceLock&& other) noexcept
    : m_fd(std::exchange(other.m_fd, -1))
{
}

InstanceLock& InstanceLock::operator=(InstanceLock&& other) noexcept
{
    if (this != &other) {
        release();
        m_fd = std::exchange(other.m_fd, -1);
    }
    return *this;
}

InstanceLock::~InstanceLock()
{
    release();
}

void InstanceLock::release()
{
    if (m_fd >= 0) {
        ::close(m_fd);
        m_fd = -1;
    }
}

} // namespace qf
