#include "assistant/Launcher.h"

#include <cerrno>
#include <csignal>
#include <cstring>
#include <fcntl.h>
#include <spawn.h>
#include <system_error>
#include <sys/wait.h>
#include <thread>
#include <unistd.h>
#include <vector>

extern char** environ;

namespace qf::MCP {

namespace {

// The token names which launch the desktop is to bring forward; ours is not that launch.
bool isStartupToken(const char* entry)
{
    static constexpr const char* names[] = {"DESKTOP_STARTUP_ID=", "XDG_ACTIVATION_TOKEN="};
    for (const char* name : names) {
        if (std::strncmp(entry, name, std::strlen(name)) == 0)
            return true;
    }
    return false;
}

class SpawnSetup
{
public:
    SpawnSetup()
    {
        posix_spawn_file_actions_init(&m_actions);
        posix_spawnattr_init(&m_attributes);
    }
    ~SpawnSetup()
    {
        posix_spawn_file_actions_destroy(&m_actions);
        posix_spawnattr_destroy(&m_attributes);
    }
    SpawnSetup(const SpawnSetup&) = delete;
    SpawnSetup& operator=(const SpawnSetup&) = delete;

    bool prepare()
    {
        const char* null = "/dev/null";
        if (posix_spawn_file_actions_addopen(&m_actions, STDIN_FILENO, null, O_RDONLY, 0) != 0
            || posix_spawn_file_actions_addopen(&m_actions, STDOUT_FILENO, null, O_WRONLY, 0) != 0
            || posix_spawn_file_actions_addopen(&m_actions, STDERR_FILENO, null, O_WRONLY, 0) != 0
            // Whatever the assistant handed us, ours or not, stays with us.
            || posix_spawn_file_actions_addclosefrom_np(&m_actions, STDERR_FILENO + 1) != 0)
            return false;
        sigset_t defaults;
        sigemptyset(&defaults);
        sigaddset(&defaults, SIGPIPE);
        sigaddset(&defaults, SIGCHLD);
        sigset_t noneBlocked;
        sigemptyset(&noneBlocked);
        return posix_spawnattr_setsigdefault(&m_attributes, &defaults) == 0
            && posix_spawnattr_setsigmask(&m_attributes, &noneBlocked) == 0
            && posix_spawnattr_setflags(&m_attributes,
                                        POSIX_SPAWN_SETSID | POSIX_SPAWN_SETSIGDEF | POSIX_SPAWN_SETSIGMASK)
            == 0;
    }

    const posix_spawn_file_actions_t* actions() const { return &m_actions; }
    const posix_spawnattr_t* attributes() const { return &m_attributes; }

private:
    posix_spawn_file_actions_t m_actions;
    posix_spawnattr_t m_attributes;
};

} // namespace

pid_t launchInBackground(const QByteArray& program, const QList<QByteArray>& arguments)
{
    if (!program.startsWith('/'))
        return -1;
    SpawnSetup setup;
    if (!setup.prepare())
        return -1;

    std::vector<char*> environment;
    for (char** entry = environ; entry && *entry; ++entry) {
        if (!isStartupToken(*entry))
            environment.push_back(*entry);
    }
    environment.push_back(nullptr);
    QList<QByteArray> words{program};
    words += arguments;
    std::vector<char*> argv;
    for (QByteArray& word : words)
        argv.push_back(word.data());
    argv.push_back(nullptr);

    pid_t pid = -1;
    if (posix_spawn(&pid, program.constData(), setup.actions(), setup.attributes(), argv.data(), environment.data())
        != 0)
        return -1;
    // The relay never waits for the application; this thread only keeps it from staying a zombie
    // should it end first.
    try {
        std::thread([pid] {
            while (::waitpid(pid, nullptr, 0) < 0 && errno == EINTR) {
            }
        }).detach();
    } catch (const std::system_error&) {
        // No thread to be had: the child still runs, and is reaped with us.
    }
    return pid;
}

} // namespace qf::MCP
