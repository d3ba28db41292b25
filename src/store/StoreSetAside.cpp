/*
 * Either deletes the store's files or renames them one by one into a folder created for this call.
 * The existing files are listed first, so no folder is made when there is nothing to move. Each
 * finished move is remembered, which lets a later failure undo the earlier ones. Failures come
 * back as text in the result, together with the names of files that could not be returned.
 */
#include "store/StoreSetAside.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>

#include <cerrno>
#include <cstring>
#include <sys/stat.h>
#include <utility>
#include <vector>

namespace qf {

namespace {

// A folder made for this move alone: a backup of the same name is older than what moves.
std::optional<QString> makeNewFolder(const QString& base, QString& error)
{
    if (!QDir().mkpath(backupsFolder())) {
        error = QStringLiteral("couldn't create %1").arg(backupsFolder());
        return std::nullopt;
    }
    // The first try is the plain name, then "base (2)" up to "base (99)".
    for (int number = 1; number < 100; ++number) {
        const QString folder = number == 1 ? base : base + QStringLiteral(" (%1)").arg(number);
        // mkdir both tests and claims the name in one step: it fails on an existing folder, where
        // mkpath would succeed and let two backups mix. Mode 0700 keeps the folder to its owner.
        if (::mkdir(QFile::encodeName(folder).constData(), 0700) == 0)
            return folder;
        // Only a taken name is worth another number; any other error ends the search with its
        // reason.
        if (errno != EEXIST) {
            error = QStringLiteral("couldn't create %1: %2").arg(folder, QString::fromLocal8Bit(std::strerror(errno)));
            return std::nullopt;
        }
    }
    error = QStringLiteral("couldn't create a new folder beside %1").arg(base);
    return std::nullopt;
}

} // namespace

SetAsideStore setAsideStoreFiles(bool backupExists, const StoreFileOptions& options)
{
    SetAsideStore result;
    if (backupExists) {
        deleteStoreFiles();
        return result;
    }

    QStringList present;
    for (const QString& file : storeFiles()) {
        if (QFileInfo::exists(file))
            present.append(file);
    }
    if (present.isEmpty())
        return result;

    QString error;
    const std::optional<QString> folder =
        makeNewFolder(backupsFolder() + QLatin1Char('/') + backupFolderName(options.version, options.now()), error);
    if (!folder) {
        result.error = error;
        return result;
    }

    std::vector<std::pair<QString, QString>> moved;
    for (const QString& file : std::as_const(present)) {
        const QString target = *folder + QLatin1Char('/') + QFileInfo(file).fileName();
        QString moveError;
        if (!options.moveFile(file, target, moveError)) {
            result.error = QStringLiteral("couldn't move %1: %2").arg(file, moveError);
            // If the third file fails, the first two are renamed back. One that refuses doesn't
            // stop the loop, so the rest still get their chance.
            for (const auto& [from, to] : moved) {
                QString backError;
                if (!options.moveFile(to, from, backError))
                    result.stranded.append(QFileInfo(to).fileName());
            }
            // A file that couldn't come back stays in the folder, which the user is told of.
            if (result.stranded.isEmpty())
                QDir().rmdir(*folder);
            else
                result.folder = *folder;
            return result;
        }
        moved.emplace_back(file, target);
    }
    result.folder = *folder;
    return result;
}

} // namespace qf
