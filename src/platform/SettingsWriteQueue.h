#pragma once

#include <QList>
#include <QString>
#include <QVariant>

#include <functional>
#include <utility>

namespace qf {

// Stores single keys of a settings file on a worker thread, so that a click that only remembers
// a choice doesn't wait for the file to be rewritten and flushed to disk. Keys go out in the order
// given; a key's newer value replaces one not written yet. Whoever reads such a key back calls
// waitForWrites() first, so that no read ever sees an older value than the one last handed over.
class SettingsWriteQueue
{
public:
    static void store(const QString& filePath, const QString& key, const QVariant& value);
    // Makes a value on the worker, for values that cost time to make (a large list sorted, say).
    // It must hold copies of what it reads, never references into the caller's state.
    using Make = std::function<QVariant()>;
    // A value already made.
    static Make ready(const QVariant& value) { return [value] { return value; }; }
    // Keys that belong together, made and set in the order given. Settings objects of one process
    // share their pending values (and opening one writes them), so a reader that doesn't wait may
    // find the earlier keys before the later ones, never a later one before the earlier ones.
    static void storeTogether(const QString& filePath, const QList<std::pair<QString, Make>>& values);
    // Into settingsFilePath().
    static void store(const QString& key, const QVariant& value);
    // Returns once every value handed over so far is in its file.
    static void waitForWrites();
};

} // namespace qf
