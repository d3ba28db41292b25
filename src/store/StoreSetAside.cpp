#include "store/StoreSetAside.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <utility>
#include <vector>

namespace qf {

std::optional<QString> setAsideStoreFiles(bool backupExists, const StoreFileOptions& options)
{
    if (backupExists) {
        deleteStoreFiles();
        return std::nullopt;
    }

    const QString folder = backupsFolder() + QLatin1Char('/') + backupFolderName(options.version, options.now());
    if (!QDir().mkpath(folder))
        return QStringLiteral("couldn't create %1").arg(folder);

    std::vector<std::pair<QString, QString>> moved;
    for (const QString& file : storeFiles()) {
        if (!QFileInfo::exists(file))
            continue;
        const QString target = folder + QLatin1Char('/') + QFileInfo(file).fileName();
        // A copy already there is never overwritten.
        QString error;
        if (QFileInfo::exists(target)) {
            error = QStringLiteral("%1 already exists").arg(target);
        } else if (std::rename(QFile::encodeName(file).constData(), QFile::encodeName(target).constData()) != 0) {
            error = QStringLiteral("couldn't move %1: %2").arg(file, QString::fromLocal8Bit(std::strerror(errno)));
        }
        if (!error.isEmpty()) {
            for (const auto& [from, to] : moved)
                std::rename(QFile::encodeName(to).constData(), QFile::encodeName(from).constData());
            return error;
        }
        moved.emplace_back(file, target);
    }
    return std::nullopt;
}

} // namespace qf
