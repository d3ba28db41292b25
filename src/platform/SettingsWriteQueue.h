#pragma once

#include <QList>
#include <QString>
#include <QVariant>

#include <functional>
#include <optional>
#include <utility>

namespace qf {

// Stores single keys of a settings file on a worker thread, so that a click that only remembers
// a choice doesn't wait for the file to be rewritten and flushed to disk. Keys go out in the order
// given; a key's newer value replaces one not written yet. Until a value is in its file, the
// queue keeps a copy that every Settings of this process reads instead of the file (see
// pending()), so no reader in the process waits for the worker or sees an older value. Every
// end of the process calls waitForWrites() before it exits; a write that fails is said on stderr.
class SettingsWriteQueue
{
public:
    static void store(const QString& filePath, const QString& key, const QVariant& value);
    // Makes a value on the worker, for values that cost time to make (a large list sorted, say).
    // It must hold copies of what it reads, never references into the caller's state: a reader
    // that comes before the worker makes the value on its own thread.
    using Make = std::function<QVariant()>;
    // A value already made.
    static Make ready(const QVariant& value) { return [value] { return value; }; }
    // Keys that belong together, made and set in the order given. Settings objects of one process
    // share their pending values (and opening one writes them), so a reader in another process
    // may find the earlier keys before the later ones, never a later one before the earlier ones.
    static void storeTogether(const QString& filePath, const QList<std::pair<QString, Make>>& values);
    // Into settingsFilePath().
    static void store(const QString& key, const QVariant& value);

    // The value last handed over for the key of that file that may not be in the file yet, in the
    // form a read of the file gives (an invalid one for a value with no stored form); nothing when
    // no value of the key is on its way.
    static std::optional<QVariant> pending(const QString& filePath, const QString& key);

    // Returns once every value handed over so far is in its file (or its write failed). For
    // readers of the file itself: another process, or the file's text.
    static void waitForWrites();
    // For a file about to be cleared: drops every value still queued for it, and returns once a
    // write already under way has ended, so that nothing handed over before lands afterwards.
    static void discard(const QString& filePath);

    // Holds every write back by that long, as a slow disk would.
    static void setWriteDelayForTesting(int milliseconds);
};

} // namespace qf
