#pragma once

#include <QByteArray>
#include <QCoreApplication>
#include <QDir>
#include <QFileInfo>
#include <QString>
#include <QTemporaryDir>

#include <cstdint>
#include <cstdio>
#include <cstdlib>

// Shared by the fuzz targets. Each target defines LLVMFuzzerTestOneInput and calls qf::fuzz::start()
// first when it needs Qt, settings or a store.

namespace qf::fuzz {

// A QCoreApplication and a private QUILLFEN_HOME, made once for the whole run.
inline void start()
{
    struct Process
    {
        Process()
        {
            qputenv("QUILLFEN_HOME", QFile::encodeName(home.path()));
            app = new QCoreApplication(argc, argv);
        }
        // Files made on every run (a store's, a journal) are made in memory where the system
        // offers a place for it: opening files on disk would cost more than the readers.
        static QString tempFolder()
        {
            if (QFileInfo(QStringLiteral("/dev/shm")).isWritable())
                qputenv("TMPDIR", "/dev/shm");
            return QDir::tempPath() + QStringLiteral("/quillfen-fuzz-XXXXXX");
        }
        QTemporaryDir home{tempFolder()};
        int argc = 1;
        char name[8] = "fuzzer";
        char* argv[2] = {name, nullptr};
        QCoreApplication* app = nullptr; // kept to the end of the process
    };
    static Process process;
}

inline QByteArray bytes(const uint8_t* data, size_t size)
{
    return QByteArray(reinterpret_cast<const char*>(data), qsizetype(size));
}

// Like a crash, so that libFuzzer keeps the input.
[[noreturn]] inline void broken(const char* what, const char* file, int line)
{
    std::fprintf(stderr, "%s:%d: invariant broken: %s\n", file, line, what);
    std::abort();
}

} // namespace qf::fuzz

#define QF_FUZZ_CHECK(condition) \
    ((condition) ? void(0) : qf::fuzz::broken(#condition, __FILE__, __LINE__))
