#pragma once

#include "platform/Clock.h"

#include <QDateTime>
#include <QString>
#include <QStringList>

#include <functional>
#include <memory>

namespace qf {

class ModelContainer;

// "<version> (<build number>)" of this build; a missing part reads "?".
QString runningVersion();

// Quillfen.store in the home folder.
QString defaultStoreUrl();

// The store file, then its "-shm" and "-wal" side files (which may be absent).
QStringList storeFiles();

// "Backups" beside the store file.
QString backupsFolder();

// Copies source to target (which must not exist yet); on failure returns false and sets error.
using CopyFileFunction = std::function<bool(const QString& source, const QString& target, QString& error)>;

bool copyFileWithQt(const QString& source, const QString& target, QString& error);

// Moves a file within one file system (a rename); on failure returns false and sets error.
using MoveFileFunction = std::function<bool(const QString& source, const QString& target, QString& error)>;

bool renameFile(const QString& source, const QString& target, QString& error);

// What the start-up knows about this build and its surroundings; tests swap in their own.
struct StoreFileOptions
{
    QString version = runningVersion();
    std::function<QDateTime()> now = currentTime;
    CopyFileFunction copyFile = copyFileWithQt;
    MoveFileFunction moveFile = renameFile;
};

struct OpenedStore
{
    std::shared_ptr<ModelContainer> container; // null when the store couldn't be opened
    // This start made today's backup for this version, so it holds the store as it is now; a
    // folder an earlier start made holds an older store.
    bool backupExists = false;
};

// Opens the store at each start, backing it up first when this version hasn't opened it before.
// Never throws: a store that can't be opened gives no container and a printed line.
OpenedStore openStore(const StoreFileOptions& options = {});

// Removes the store and its side files; missing or stubborn files are skipped silently.
void deleteStoreFiles();

// Makes today's backup for this version unless it is already there, then keeps the three newest
// items of the Backups folder. Returns whether that backup exists afterwards.
bool backupStore(const StoreFileOptions& options = {});

// The folder name of a backup: version and UTC day, with "/" made harmless.
QString backupFolderName(const QString& version, const QDateTime& now);

} // namespace qf
