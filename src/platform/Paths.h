#pragma once

#include <QString>

namespace qf {

// The folder that holds the store, its backups, the lock file and the assistant socket:
// $QUILLFEN_HOME, else $XDG_DATA_HOME/quillfen (default ~/.local/share/quillfen).
// Created on first use with mode 0700; an existing folder is tightened to 0700.
QString homeFolder();

// settings.json in $QUILLFEN_HOME when that is set, else in $XDG_CONFIG_HOME/quillfen/; its
// folder is made private as homeFolder()'s is.
QString settingsFilePath();
// The same path without making or changing any folder: for reading the user's settings before a
// demo takes over, which must leave nothing of its own in the user's folders.
QString settingsFileLocation();

// Points homeFolder() and settingsFilePath() (<folder>/settings.json) at `folder` for the rest of
// the process, whatever the environment says. For a demo run, which must never touch the user's
// files; set once, before anything reads a path. Programs the process launches still get the
// user's environment and so the user's folders.
void overrideHomeFolder(const QString& folder);
// The override in effect, or an empty string.
QString homeFolderOverride();

// Drops the override, so that tests can start a demo more than once in one process.
void clearHomeFolderOverrideForTesting();

} // namespace qf
