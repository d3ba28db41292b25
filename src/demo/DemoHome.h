#pragma once

#include <QString>

#include <stdexcept>

// A demo run works in a private folder of its own, so that it never reads or writes the user's
// store and never writes the user's settings: its home folder, settings file, lock file and
// assistant socket all lie there, and what it writes ends with the folder.

namespace qf {

struct DemoHomeError : std::runtime_error
{
    using std::runtime_error::runtime_error;
};

// Where the private folders go: $XDG_RUNTIME_DIR when it names a folder, else the temporary
// folder.
QString demoHomeParent();

// Removes the folders "quillfen-demo-<pid>-…" in `parent` that belong to this user and whose
// process no longer exists. Folders of running processes, of other users and anything that is not
// a real folder stay.
void removeStaleDemoHomes(const QString& parent);

// Copies every setting of `from` (with the items its journal appended) into `to`, except the
// demo's own hand-over keys "openDemo" and "demoBackup". `from` is only read.
void copyDemoSettings(const QString& from, const QString& to);

// Removes stale folders, then makes "quillfen-demo-<pid>-XXXXXX" (mode 0700) in `parent` and
// copies the user's settings file into it as "settings.json". Gives the folder's path; throws
// DemoHomeError with the reason when the folder can't be made.
QString makeDemoHome(const QString& userSettingsFile, const QString& parent = demoHomeParent());

// Removes the folder and everything in it when the process ends normally (returns from main or
// calls exit). One folder per process: a second call replaces the first.
void removeDemoHomeAtExit(const QString& folder);

} // namespace qf
