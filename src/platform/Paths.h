#pragma once

#include <QString>

namespace qf {

// The folder that holds the store, its backups, the lock file and the assistant socket:
// $QUILLFEN_HOME, else $XDG_DATA_HOME/quillfen (default ~/.local/share/quillfen).
// Created on first use with mode 0700; an existing folder is tightened to 0700.
QString homeFolder();

// settings.json in $QUILLFEN_HOME when that is set, else in $XDG_CONFIG_HOME/quillfen/.
QString settingsFilePath();

} // namespace qf
