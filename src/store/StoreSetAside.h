#pragma once

#include "store/StoreFile.h"

#include <QString>

#include <optional>

namespace qf {

struct SetAsideStore
{
    std::optional<QString> error; // why the files couldn't be moved
    QString folder;               // where they were moved; empty when deleted or there were none
    // With an error: the files that couldn't be moved back, left in `folder` (named there as in
    // the home folder); the others are in the home folder. Empty: nothing changed.
    QStringList stranded;
};

// Clears the way for a fresh store after the store failed to open. With a backup made by this
// start (so holding the store as it is now) the store and its side files are deleted; otherwise
// they are the only copy of the latest data, so they move (a rename) into a new folder of
// Backups named after backupFolderName(version, now), numbered when that name is taken. When
// they can't be moved, nothing is deleted and whatever moved is put back, as far as it can be.
SetAsideStore setAsideStoreFiles(bool backupExists, const StoreFileOptions& options = {});

} // namespace qf
