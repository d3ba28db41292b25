#pragma once

#include <QString>

#include <optional>

namespace qf {

// "running.lock" in the home folder.
QString instanceLockPath();

// The lock that keeps one process at a time working on a home folder: an exclusive flock on
// the lock file, held for as long as the object lives. The kernel drops it when the process
// ends, however it ends, so a crash never leaves a stale lock behind.
class InstanceLock
{
public:
    // Takes the lock without waiting (creating the file with mode 0600); nothing when another
    // holder has it or the file can't be opened.
    static std::optional<InstanceLock> tryAcquire(const QString& path = instanceLockPath());

    // Whether someone holds the lock at `path` now. Never creates the file and never keeps
    // the lock.
    static bool isHeld(const QString& path = instanceLockPath());

    InstanceLock(InstanceLock&& other) noexcept;
    InstanceLock& operator=(InstanceLock&& other) noexcept;
    InstanceLock(const InstanceLock&) = delete;
    InstanceLock& operator=(const InstanceLock&) = delete;
    ~InstanceLock();

private:
    explicit InstanceLock(int fd)
        : m_fd(fd)
    {
    }
    void release();

    int m_fd = -1;
};

} // namespace qf
