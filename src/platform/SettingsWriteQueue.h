#pragma once

#include <QString>
#include <QVariant>

namespace qf {

// Stores single keys of a settings file on a worker thread, so that a click that only remembers
// a choice doesn't wait for the file to be rewritten and flushed to disk. Keys go out in the order
// given; a key's newer value replaces one not written yet. Whoever reads such a key back calls
// waitForWrites() first, so that no read ever sees an older value than the one last handed over.
class SettingsWriteQueue
{
public:
    static void store(const QString& filePath, const QString& key, const QVariant& value);
    // Into settingsFilePath().
    static void store(const QString& key, const QVariant& value);
    // Returns once every value handed over so far is in its file.
    static void waitForWrites();
};

} // namespace qf
