#pragma once

#include <QDateTime>
#include <QString>
#include <QVariant>
#include <QVariantList>
#include <QVariantMap>

#include <functional>
#include <memory>
#include <optional>

class QSettings;

namespace qf {

class SettingsJournal;

// The user's settings and small caches, one JSON file shared by the application and the
// assistant relay. Each top-level key holds one value; nested dictionaries and lists stay
// whole under their key. Dates round-trip as dates, integers as integers.
//
// Typed reads give nothing when the key is absent or holds a value of another type. A value
// handed to the SettingsWriteQueue reads as the file will hold it once the queue is through.
class Settings
{
public:
    Settings(); // over settingsFilePath()
    explicit Settings(const QString& filePath);
    ~Settings();
    Settings(const Settings&) = delete;
    Settings& operator=(const Settings&) = delete;

    QString filePath() const;

    bool contains(const QString& key) const;
    QVariant value(const QString& key) const;

    std::optional<QString> string(const QString& key) const;
    std::optional<bool> boolean(const QString& key) const;
    std::optional<qint64> integer(const QString& key) const;
    std::optional<double> number(const QString& key) const; // integers read as numbers too
    std::optional<QDateTime> date(const QString& key) const;
    std::optional<QVariantMap> dictionary(const QString& key) const;
    std::optional<QVariantList> list(const QString& key) const;

    // An invalid QVariant removes the key. A value with no stored form (see
    // JsonSettingsFormat::toJson) is refused with a warning and changes nothing.
    void setValue(const QString& key, const QVariant& value);
    void remove(const QString& key);

    // Adds the item to the end of the list under key and stores it at once, without rewriting
    // the file: the item goes to a journal beside it (see SettingsJournal) that every read
    // folds in, here and in other processes, and that the next rewrite moves into the file. A
    // key that holds no list counts as an empty one. False (with a warning) when the item has
    // no stored form; nothing changes then.
    bool appendToList(const QString& key, const QVariant& item);

    // Changes one key atomically across processes: `change` gets the key's value as the file
    // holds it now (an invalid QVariant when absent) and gives the new one, which is stored at
    // once (an invalid QVariant removes the key). No other writer of the file can fall between
    // the read and the write, so two processes changing the same key both count. False (with a
    // warning) when the new value has no stored form; nothing changes then.
    bool update(const QString& key, const std::function<QVariant(const QVariant&)>& change);

    // Every key with its value, the journal's items folded in, as of the last read of the file
    // (construction or sync()); pending changes of this object included.
    QVariantMap snapshot() const;

    // Replaces the whole file with `values` in one atomic rewrite, under the lock every writer of
    // the file takes, so that no write of another process falls between and nothing appended
    // before counts afterwards. False (with a warning) when a value has no stored form (nothing
    // changes then) or the file could not be written.
    bool replaceAll(const QVariantMap& values);

    // Writes pending changes, merging what other processes wrote to other keys, and takes in
    // what they appended. A write also folds the journal into the file and deletes it. False
    // when the file could not be written.
    bool sync();

private:
    const QVariantList* journaled(const QString& key) const;
    bool journalApplies() const;
    QString fileToken() const;
    void forgetJournaled(const QString& key);
    void foldJournal();
    QVariant fileValue(const QString& key) const;
    void syncFile();

    std::unique_ptr<QSettings> m_settings;
    std::unique_ptr<SettingsJournal> m_journal;
    bool m_dirty = false; // changes not yet handed to sync()
};

} // namespace qf
