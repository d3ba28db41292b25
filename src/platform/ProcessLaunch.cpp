/*
 * Finds the running executable and starts a program as an independent process through posix_spawn.
 * The setup calls return an error number, and each runs only if those before it gave 0, so the
 * first failure is the one reported.
 */
#include "platform/ProcessLaunch.h"

#include <cerrno>
#include <climits>
#include <csignal>
#include <cstring>
#include <fcntl.h>
#include <spawn.h>
#include <sys/wait.h>
#include <system_error>
#include <thread>
#include <unistd.h>

// POSIX leaves this declaration to the program.
extern char** environ;

namespace qf {

namespace {

QString reason(int error)
{
    return QString::fromLocal8Bit(std::strerror(error));
}

} // namespace

QByteArray ownExecutablePath()
{
    char path[PATH_MAX];
    const ssize_t length = ::readlink("/proc/self/exe", path, sizeof path);
    // readlink() cuts a long path without an error, so a full buffer counts as failure. It adds no
    // terminator either, hence the explicit length below.
    if (length <= 0 || length >= ssize_t(sizeof path))
        return QByteArray();
    return QByteArray(path, qsizetype(length));
}

std::variant<pid_t, QString> launchNewInstance(const QByteArray& program)
{
    if (!program.startsWith('/'))
        return QStringLiteral("not an absolute path: %1").arg(QString::fromLocal8Bit(program));

    posix_spawn_file_actions_t actions;
    posix_spawnattr_t attributes;
    posix_spawn_file_actions_init(&actions);
    posix_spawnattr_init(&attributes);
    sigset_t all;
    sigfillset(&all);
    sigset_t none;
    sigemptyset(&none);
    int error = posix_spawn_file_actions_addopen(&actions, STDIN_FILENO, "/dev/null", O_RDONLY, 0);
    if (error == 0)
        error = posix_spawn_file_actions_addclosefrom_np(&actions, STDERR_FILENO + 1);
    // Ignored signals and the signal mask survive exec, so both are reset. The two sets take
    // effect only with their flags below.
    if (error == 0)
        error = posix_spawnattr_setsigdefault(&attributes, &all);
    if (error == 0)
        error = posix_spawnattr_setsigmask(&attributes, &none);
    if (error == 0)
        error = posix_spawnattr_setflags(&attributes,
                                         POSIX_SPAWN_SETSID | POSIX_SPAWN_SETSIGDEF | POSIX_SPAWN_SETSIGMASK);

    pid_t pid = -1;
    if (error == 0) {
        // argv wants writable characters, so it gets a copy of its own.
        QByteArray name = program;
        char* arguments[] = {name.data(), nullptr};
        error = posix_spawn(&pid, program.constData(), &actions, &attributes, arguments, environ);
    }
    posix_spawn_file_actions_destroy(&actions);
    posix_spawnattr_destroy(&attributes);
    if (error != 0)
        return reason(error);

    try {
        // Without a wait the ended child would stay a zombie while we run. Waiting for this pid
        // alone leaves the status of other children untouched, and an interrupted wait is
        // repeated.
        std::thread([pid] {
            while (::waitpid(pid, nullptr, 0) < 0 && errno == EINTR) {
            }
        }).detach();
    } catch (const std::system_error&) {
        // No thread to be had: the child still runs, and is reaped with us.
    }
    return pid;
}

} // namespace qf
