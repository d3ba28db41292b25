#include "store/StoreFile.h"

#include "platform/Paths.h"
#include "platform/Settings.h"
#include "store/ModelContainer.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <cstring>
#include <exception>
#include <filesystem>
#include <optional>
#include <system_error>
#include <vector>

#include <fcntl.h>
#include <sys/stat.h>

namespace qf {

namespace {

const QString kLastRunVersion = QStringLiteral("lastRunVersion");
constexpr int kBackupsKept = 3;

void printLine(const QString& line)
{
    std::fputs(line.toUtf8().constData(), stdout);
    std::fputc('\n', stdout);
    std::fflush(stdout);
}

std::filesystem::path fsPath(const QString& path)
{
    return std::filesystem::path(QFile::encodeName(path).toStdString());
}

QString nameOrUnknown(const char* value)
{
    const QString text = QString::fromUtf8(value);
    return text.isEmpty() ? QStringLiteral("?") : text;
}

// Birth time when the file system records one; otherwise the modification time, which a
// finished backup folder keeps because nothing writes into it after its copy.
std::optional<qint64> creationNanoseconds(const std::filesystem::path& path)
{
    struct statx info = {};
    if (::statx(AT_FDCWD, path.c_str(), AT_SYMLINK_NOFOLLOW,
                STATX_BTIME | STATX_MTIME, &info)
        != 0)
        return std::nullopt;
    const auto toNanoseconds = [](const struct statx_timestamp& t) {
        return static_cast<qint64>(t.tv_sec) * 1'000'000'000 + t.tv_nsec;
    };
    if (info.stx_mask & STATX_BTIME)
        return toNanoseconds(info.stx_btime);
    if (info.stx_mask & STATX_MTIME)
        return toNanoseconds(info.stx_mtime);
    return std::nullopt;
}

struct BackupItem
{
    std::filesystem::path path; // kept as listed, so that names in any encoding can be removed
    std::optional<qint64> created;
};

// Newest first; undated items after every dated one; equal dates put the greater name first,
// which for one version's folders is the later day.
bool newerFirst(const BackupItem& a, const BackupItem& b)
{
    if (a.created.has_value() != b.created.has_value())
        return a.created.has_value();
    if (a.created && *a.created != *b.created)
        return *a.created > *b.created;
    return a.path.filename() > b.path.filename();
}

void pruneBackups(const QString& folder, const QString& keptName)
{
    std::vector<BackupItem> items;
    std::error_code error;
    std::filesystem::directory_iterator it(fsPath(folder), error);
    if (error)
        return; // an unreadable folder counts as empty
    const std::filesystem::path kept = fsPath(keptName);
    for (const std::filesystem::directory_iterator end; it != end; it.increment(error)) {
        if (it->path().filename() != kept)
            items.push_back({it->path(), creationNanoseconds(it->path())});
    }
    if (error)
        return;
    std::sort(items.begin(), items.end(), newerFirst);
    // The folder just made always stays, so only kBackupsKept - 1 others may.
    for (std::size_t i = kBackupsKept - 1; i < items.size(); ++i) {
        std::error_code ignored;
        std::filesystem::remove_all(items[i].path, ignored);
    }
}

} // namespace

QString runningVersion()
{
    return nameOrUnknown(QUILLFEN_VERSION) + QStringLiteral(" (") + nameOrUnknown(QUILLFEN_BUILD_NUMBER)
        + QLatin1Char(')');
}

QString defaultStoreUrl()
{
    return homeFolder() + QStringLiteral("/Quillfen.store");
}

QStringList storeFiles()
{
    const QString store = defaultStoreUrl();
    return {store, store + QStringLiteral("-shm"), store + QStringLiteral("-wal")};
}

QString backupsFolder()
{
    return QFileInfo(defaultStoreUrl()).absolutePath() + QStringLiteral("/Backups");
}

bool renameFile(const QString& source, const QString& target, QString& error)
{
    if (std::rename(QFile::encodeName(source).constData(), QFile::encodeName(target).constData()) == 0)
        return true;
    error = QString::fromLocal8Bit(std::strerror(errno));
    return false;
}

bool copyFileWithQt(const QString& source, const QString& target, QString& error)
{
    QFile file(source);
    if (file.copy(target))
        return true;
    error = QStringLiteral("couldn't copy %1: %2").arg(QFileInfo(source).fileName(), file.errorString());
    return false;
}

QString backupFolderName(const QString& version, const QDateTime& now)
{
    QString safeVersion = version;
    // The name must stay one entry inside Backups whatever the version text holds.
    safeVersion.replace(QLatin1Char('/'), QLatin1Char('-'));
    safeVersion.replace(QChar(u'\0'), QLatin1Char('-'));
    return safeVersion + QLatin1Char(' ') + now.toUTC().date().toString(Qt::ISODate);
}

bool backupStore(const StoreFileOptions& options)
{
    const QStringList files = storeFiles();
    if (!QFileInfo::exists(files.first()))
        return false;

    const QString root = backupsFolder();
    const QString name = backupFolderName(options.version, options.now());
    const QString folder = root + QLatin1Char('/') + name;
    if (QFileInfo::exists(folder))
        return true;

    QString error;
    bool failed = false;
    std::error_code created;
    std::filesystem::create_directories(fsPath(folder), created);
    if (created) {
        failed = true;
        error = QStringLiteral("couldn't create %1: %2").arg(folder, QString::fromStdString(created.message()));
    } else {
        for (const QString& file : files) {
            if (!QFileInfo::exists(file))
                continue;
            const QString target = folder + QLatin1Char('/') + QFileInfo(file).fileName();
            if (!options.copyFile(file, target, error)) {
                failed = true;
                break;
            }
        }
    }
    if (failed) {
        printLine(QStringLiteral("Store: backup failed: ") + error);
        // A half-filled folder would pass for today's backup and block the next attempt.
        std::error_code ignored;
        std::filesystem::remove_all(fsPath(folder), ignored);
        return false;
    }

    pruneBackups(root, name);
    return true;
}

OpenedStore openStore(const StoreFileOptions& options)
{
    Settings settings;
    OpenedStore opened;
    // Today's folder from an earlier start holds the store as it was then: later changes (an
    // earlier good open's syncs) are in no copy.
    const bool hadTodaysBackup =
        QFileInfo::exists(backupsFolder() + QLatin1Char('/') + backupFolderName(options.version, options.now()));

    // Before the store is touched, so that the copy holds what the previous release left.
    if (settings.string(kLastRunVersion) != options.version)
        opened.backupExists = backupStore(options) && !hadTodaysBackup;

    try {
        opened.container = ModelContainer::open(defaultStoreUrl());
    } catch (const std::exception& e) {
        printLine(QStringLiteral("Store: couldn't open: ") + QString::fromUtf8(e.what()));
        opened.backupExists = backupStore(options) && !hadTodaysBackup;
        return opened;
    }

    // Only when it changed: the settings file holds every review id seen, and a rewrite with its
    // flush to disk can hold the first window back for a good part of a second on a busy disk.
    if (settings.string(kLastRunVersion) != options.version) {
        settings.setValue(kLastRunVersion, options.version);
        settings.sync();
    }
    return opened;
}

void deleteStoreFiles()
{
    for (const QString& file : storeFiles())
        QFile::remove(file);
}

} // namespace qf
