// Started by ProcessLaunchTest: writes what it was given to the file named by
// QF_LAUNCH_REPORT, one "name value" line each.

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <dirent.h>
#include <string>
#include <unistd.h>

int main(int argc, char**)
{
    const char* path = std::getenv("QF_LAUNCH_REPORT");
    if (!path)
        return 2;
    std::string descriptors;
    if (DIR* dir = ::opendir("/proc/self/fd")) {
        const int own = ::dirfd(dir);
        while (const dirent* entry = ::readdir(dir)) {
            if (entry->d_name[0] == '.' || std::atoi(entry->d_name) == own)
                continue;
            descriptors += std::string(descriptors.empty() ? "" : ",") + entry->d_name;
        }
        ::closedir(dir);
    }
    std::string signals;
    if (FILE* status = std::fopen("/proc/self/status", "r")) {
        char line[256];
        while (std::fgets(line, sizeof line, status)) {
            if (std::strncmp(line, "SigBlk:", 7) == 0 || std::strncmp(line, "SigIgn:", 7) == 0)
                signals += line;
        }
        std::fclose(status);
    }
    char input[64] = {};
    [[maybe_unused]] const ssize_t length = ::readlink("/proc/self/fd/0", input, sizeof input - 1);

    FILE* report = std::fopen(path, "w");
    if (!report)
        return 2;
    std::fprintf(report, "arguments %d\nsession %d\npid %d\ndescriptors %s\ninput %s\n%s", argc - 1,
                 int(::getsid(0)), int(::getpid()), descriptors.c_str(), input, signals.c_str());
    std::fclose(report);
    return 0;
}
