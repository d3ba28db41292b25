#pragma once

#include <QList>

#include <sys/types.h>

namespace qf::test {

// For tests that start the program: makes this process the reaper of its orphaned descendants
// (the application a relay starts detached is handed to it when the relay ends), and at the end
// of the object's life ends every remaining child by its pid and reaps it.
class ChildReaper
{
public:
    ChildReaper();
    ~ChildReaper();
    ChildReaper(const ChildReaper&) = delete;
    ChildReaper& operator=(const ChildReaper&) = delete;

    // The pids of this process's children now, of every thread.
    static QList<pid_t> children();
    // The same for another process of ours (the application a running relay started).
    static QList<pid_t> childrenOf(pid_t parent);
    // A process id that no process has now: a child that already ended and was reaped.
    static pid_t deadPid();
};

} // namespace qf::test
