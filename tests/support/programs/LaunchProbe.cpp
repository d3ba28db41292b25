// Stands in for the application when a test lets the relay launch it for real. It writes what it
// was given into $QUILLFEN_HOME/launched-<pid>.txt, one "name value" line each, then waits to be
// ended by the test. It never listens on the socket, so the relay's tries all fail.

#include <dirent.h>
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <unistd.h>

namespace {

std::string target(int fd)
{
    char path[4096];
    const std::string link = "/proc/self/fd/" + std::to_string(fd);
    const ssize_t length = ::readlink(link.c_str(), path, sizeof path - 1);
    return length > 0 ? std::string(path, size_t(length)) : std::string("closed");
}

// Every open descriptor above 2, but the one that lists them.
std::string otherDescriptors()
{
    std::string result;
    DIR* folder = ::opendir("/proc/self/fd");
    if (!folder)
        return "unreadable";
    const int own = ::dirfd(folder);
    while (const dirent* entry = ::readdir(folder)) {
        const int fd = std::atoi(entry->d_name);
        if (entry->d_name[0] == '.' || fd <= 2 || fd == own)
            continue;
        // Appended piece by piece: GCC 12 at -O3 flags a chain of temporaries here (-Wrestrict).
        if (!result.empty())
            result += ',';
        result += std::to_string(fd);
        result += '=';
        result += target(fd);
    }
    ::closedir(folder);
    return result.empty() ? "none" : result;
}

} // namespace

int main(int argc, char** argv)
{
    const char* home = std::getenv("QUILLFEN_HOME");
    if (!home)
        return 2;

    struct sigaction pipeAction = {};
    ::sigaction(SIGPIPE, nullptr, &pipeAction);
    sigset_t blocked;
    ::sigprocmask(SIG_BLOCK, nullptr, &blocked);
    bool anyBlocked = false;
    for (int signal = 1; signal < NSIG; ++signal)
        anyBlocked = anyBlocked || ::sigismember(&blocked, signal) == 1;

    std::string report;
    report += "arguments " + std::to_string(argc - 1) + "\n";
    for (int i = 1; i < argc; ++i)
        report += "argument" + std::to_string(i) + " " + argv[i] + "\n";
    report += "session-is-pid " + std::string(::getsid(0) == ::getpid() ? "yes" : "no") + "\n";
    for (int fd = 0; fd <= 2; ++fd)
        report += "fd" + std::to_string(fd) + " " + target(fd) + "\n";
    report += "others " + otherDescriptors() + "\n";
    report += "DESKTOP_STARTUP_ID " + std::string(std::getenv("DESKTOP_STARTUP_ID") ? "set" : "absent") + "\n";
    report += "XDG_ACTIVATION_TOKEN " + std::string(std::getenv("XDG_ACTIVATION_TOKEN") ? "set" : "absent") + "\n";
    report += "SIGPIPE " + std::string(pipeAction.sa_handler == SIG_DFL ? "default" : "changed") + "\n";
    report += "blocked " + std::string(anyBlocked ? "some" : "none") + "\n";

    const std::string name = std::string(home) + "/launched-" + std::to_string(::getpid()) + ".txt";
    const std::string partial = name + ".part";
    FILE* file = std::fopen(partial.c_str(), "w");
    if (!file)
        return 3;
    std::fputs(report.c_str(), file);
    std::fclose(file);
    std::rename(partial.c_str(), name.c_str());

    for (;;)
        ::pause();
}
