#pragma once

#include <QFile>
#include <QString>

#include <cstdlib>
#include <filesystem>
#include <mutex>
#include <string>
#include <system_error>
#include <vector>

namespace qf::bench {

// Removes the folder when the process exits: for the temporary home of an account that is kept
// to the end of the process on purpose (its widgets must not outlive the application object), so
// that its store goes with the run instead of piling up in the temporary folder.
inline void removeAtExit(const QString& folder)
{
    static std::vector<std::string> folders;
    static std::once_flag registered;
    std::call_once(registered, [] {
        std::atexit([] {
            for (const std::string& path : folders) {
                std::error_code ignored;
                std::filesystem::remove_all(path, ignored);
            }
        });
    });
    folders.push_back(QFile::encodeName(folder).toStdString());
}

} // namespace qf::bench
