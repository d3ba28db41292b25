#pragma once

#include <QHash>
#include <QJsonValue>
#include <QString>
#include <QVariantList>

#include <sys/types.h>

namespace qf {

// The append-only side file of a settings file ("<file>.journal"): items added to lists without
// rewriting the settings file. One compact JSON object per line:
//   {"journal":"<token>"}            first line: the token of the settings file it adds to, new
//                                    for each journal (a fold gives the file a new one)
//   {"key":"k","item":<value>}       appends the value (in the file's stored form) to the list k
//   {"key":"k","reset":true}         the items of k above no longer count: k was set or removed
// A last line without its newline (a write cut short) is not read; a line that does not parse is
// skipped. Nothing is fsynced: a crash may lose the last lines, never the settings file.
//
// Every access holds flock() on the journal itself, shared to read and exclusive to change it.
// flock() is per open file, so it also orders Settings objects of one process. The lock comes
// before QSettings' own lock of the settings file, never after it.
class SettingsJournal
{
public:
    // Past this size the journal is folded into the settings file, so that reading it stays cheap.
    static constexpr qint64 foldSize = 256 * 1024;

    explicit SettingsJournal(QString path);
    ~SettingsJournal();
    SettingsJournal(const SettingsJournal&) = delete;
    SettingsJournal& operator=(const SettingsJournal&) = delete;

    const QString& path() const { return m_path; }
    bool exists() const;

    // Holds the lock for one scope. False when there is no journal (and create is false) or it
    // cannot be opened; with create an empty journal (mode 0600) is made.
    class Lock
    {
    public:
        Lock(SettingsJournal& journal, bool exclusive, bool create);
        ~Lock();
        Lock(const Lock&) = delete;
        Lock& operator=(const Lock&) = delete;
        explicit operator bool() const { return m_locked; }

    private:
        SettingsJournal& m_journal;
        bool m_locked;
    };

    // Under the lock: takes in the lines added since the last read, or the whole file when it is
    // another file than last time (the previous one was folded and deleted).
    void refresh();

    // Under the exclusive lock. start() empties the journal and gives it the token.
    bool start(const QString& token);
    bool append(const QString& key, const QJsonValue& item);
    bool reset(const QString& key);
    void discard(); // deletes the file

    // As of the last refresh. The token is empty when the journal has no readable first line.
    const QString& token() const { return m_token; }
    const QHash<QString, QVariantList>& items() const { return m_items; }
    qint64 size() const { return m_size; }

    // Drops what was read (the journal is gone or no longer applies).
    void forget();

private:
    bool lock(bool exclusive, bool create);
    void unlock();
    bool sameFirstLine() const;
    void takeLine(const QByteArray& line, bool first);
    bool write(const QByteArray& line);

    QString m_path;
    int m_fd = -1;
    dev_t m_device = 0;
    ino_t m_inode = 0;
    qint64 m_offset = 0; // bytes of whole lines taken in
    qint64 m_size = 0;   // bytes in the file, a cut-short last line included
    QByteArray m_firstLine;
    QString m_token;
    QHash<QString, QVariantList> m_items;
};

} // namespace qf
