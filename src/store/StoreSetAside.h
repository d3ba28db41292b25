#pragma once

#include "store/StoreFile.h"

#include <QString>

#include <optional>

namespace qf {

// Clears the way for a fresh store after the store failed to open. With a backup the store and
// its side files are deleted; without one they are the only copy, so they move (a rename) into
// Backups/<backupFolderName(version, now)> instead. Gives the reason when they couldn't be moved:
// nothing is deleted then and whatever moved is put back.
std::optional<QString> setAsideStoreFiles(bool backupExists, const StoreFileOptions& options = {});

} // namespace qf
