/*
 * Keeps list items appended to the settings in a file of JSON lines, shared between processes
 * through flock. The first line names the journal's token, and each later one adds an item under a
 * key or resets that key. Callers hold a Lock and call refresh() before they append or reset,
 * because both end in write(), which relies on the offsets refresh() leaves. Memory changes only
 * by reading the file back: write() calls refresh() afterwards, so own lines and those of other
 * processes take the same path through takeLine().
 */
#include "platform/SettingsJournal.h"

#include "platform/JsonSettingsFormat.h"

#include <QFile>
#include <QJsonDocument>
#include <QJsonObject>

#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

namespace qf {

namespace {

const QString tokenField = QStringLiteral("journal");
const QString keyField = QStringLiteral("key");
const QString itemField = QStringLiteral("item");
const QString resetField = QStringLiteral("reset");

QByteArray lineOf(const QJsonObject& object)
{
    // Compact JSON escapes every newline inside strings, so one object is one line.
    return QJsonDocument(object).toJson(QJsonDocument::Compact) + '\n';
}

} // namespace

SettingsJournal::SettingsJournal(QString path)
    : m_path(std::move(path))
{
}

SettingsJournal::~SettingsJournal()
{
    unlock();
}

bool SettingsJournal::exists() const
{
    struct stat info = {};
    return ::stat(QFile::encodeName(m_path).constData(), &info) == 0;
}

SettingsJournal::Lock::Lock(SettingsJournal& journal, bool exclusive, bool create)
    : m_journal(journal)
    , m_locked(journal.lock(exclusive, create))
{
}

SettingsJournal::Lock::~Lock()
{
    if (m_locked)
        m_journal.unlock();
}

// Opens the file and waits for its flock; m_fd is set only on success. Without `create`, a missing
// journal gives false, which callers treat as having no journal.
bool SettingsJournal::lock(bool exclusive, bool create)
{
    const QByteArray name = QFile::encodeName(m_path);
    const int flags = (exclusive ? O_RDWR | O_APPEND : O_RDONLY) | O_CLOEXEC | (create ? O_CREAT : 0);
    for (;;) {
        const int fd = ::open(name.constData(), flags, S_IRUSR | S_IWUSR);
        if (fd < 0)
            return false;
        int locked;
        do
            locked = ::flock(fd, exclusive ? LOCK_EX : LOCK_SH);
        while (locked != 0 && errno == EINTR);
        // discard() unlinks the file while its lock is held, so a waiter may be granted the lock
        // on a file that no longer has a name. Items written there would be lost, hence the link
        // count check and the new open.
        struct stat info = {};
        if (locked == 0 && ::fstat(fd, &info) == 0 && info.st_nlink > 0) {
            m_fd = fd;
            return true;
        }
        ::close(fd);
        if (locked != 0)
            return false;
        // Folded and deleted while we waited: the journal, if any, is a new file now.
    }
}

void SettingsJournal::unlock()
{
    if (m_fd < 0)
        return;
    ::flock(m_fd, LOCK_UN);
    ::close(m_fd);
    m_fd = -1;
}

// With m_offset back at 0, the next refresh() reads the file from its first line.
void SettingsJournal::forget()
{
    m_device = 0;
    m_inode = 0;
    m_offset = 0;
    m_size = 0;
    m_firstLine.clear();
    m_token.clear();
    m_items.clear();
}

// Reads only what was added since the last call, unless the file is another one or has shrunk;
// then it starts from nothing. Without a held lock it just forgets.
void SettingsJournal::refresh()
{
    struct stat info = {};
    if (m_fd < 0 || ::fstat(m_fd, &info) != 0) {
        forget();
        return;
    }
    if (info.st_dev != m_device || info.st_ino != m_inode || info.st_size < m_offset || !sameFirstLine()) {
        forget();
        m_device = info.st_dev;
        m_inode = info.st_ino;
    }
    QByteArray added(qsizetype(info.st_size - m_offset), Qt::Uninitialized);
    qsizetype got = 0;
    while (got < added.size()) {
        const ssize_t n = ::pread(m_fd, added.data() + got, size_t(added.size() - got), off_t(m_offset + got));
        if (n < 0 && errno == EINTR)
            continue;
        if (n <= 0)
            break;
        got += n;
    }
    added.truncate(got);
    m_size = m_offset + got;

    // Only whole lines are taken. With m_offset 100 and 30 new bytes whose last newline is at
    // index 19, m_offset becomes 120 and m_size 130; the 10 bytes left over are read again next
    // time.
    qsizetype start = 0;
    for (qsizetype end = added.indexOf('\n'); end >= 0; end = added.indexOf('\n', start)) {
        takeLine(added.sliced(start, end - start), m_offset + start == 0);
        start = end + 1;
    }
    m_offset += start;
}

// A folded journal's inode may come back at once for the next journal, so the file is known by
// its first line as well: each journal's token is new.
bool SettingsJournal::sameFirstLine() const
{
    if (m_offset == 0)
        return true;
    QByteArray first(m_firstLine.size(), Qt::Uninitialized);
    const ssize_t n = ::pread(m_fd, first.data(), size_t(first.size()), 0);
    return n == first.size() && first == m_firstLine;
}

// A malformed line parses to an empty object, has no key and is skipped. Order matters: items a
// and b, a reset, then c leave only c.
void SettingsJournal::takeLine(const QByteArray& line, bool first)
{
    const QJsonObject object = QJsonDocument::fromJson(line).object();
    if (first) {
        m_firstLine = line + '\n';
        // A first line that doesn't name a token leaves the whole journal without effect.
        m_token = object.value(tokenField).toString();
        return;
    }
    const QJsonValue key = object.value(keyField);
    if (!key.isString())
        return;
    if (object.value(resetField).toBool())
        m_items.remove(key.toString());
    else if (object.contains(itemField))
        m_items[key.toString()].append(JsonSettingsFormat::fromJson(object.value(itemField)));
}

bool SettingsJournal::write(const QByteArray& line)
{
    // A line cut short by a crash gets its end here, so that it stays one unreadable line and
    // does not swallow the next.
    QByteArray bytes = m_size > m_offset ? QByteArray("\n") + line : line;
    qsizetype written = 0;
    while (written < bytes.size()) {
        const ssize_t n = ::write(m_fd, bytes.constData() + written, size_t(bytes.size() - written));
        if (n < 0 && errno == EINTR)
            continue;
        if (n <= 0) {
            qWarning("Settings: could not add to %s: %s", qPrintable(m_path), strerror(errno));
            // Part of the line may be in the file already; reading again brings m_size up to date,
            // so the next write ends that part first.
            refresh();
            return false;
        }
        written += n;
    }
    refresh();
    return true;
}

bool SettingsJournal::start(const QString& token)
{
    if (::ftruncate(m_fd, 0) != 0 || ::fchmod(m_fd, S_IRUSR | S_IWUSR) != 0) {
        qWarning("Settings: could not start %s: %s", qPrintable(m_path), strerror(errno));
        return false;
    }
    // Clears m_size and m_offset too, so write() puts no newline before the token line, which must
    // be the first.
    forget();
    return write(lineOf(QJsonObject{{tokenField, token}}));
}

bool SettingsJournal::append(const QString& key, const QJsonValue& item)
{
    return write(lineOf(QJsonObject{{keyField, key}, {itemField, item}}));
}

bool SettingsJournal::reset(const QString& key)
{
    return write(lineOf(QJsonObject{{keyField, key}, {resetField, true}}));
}

void SettingsJournal::discard()
{
    if (::unlink(QFile::encodeName(m_path).constData()) != 0 && errno != ENOENT)
        qWarning("Settings: could not delete %s: %s", qPrintable(m_path), strerror(errno));
    forget();
}

} // namespace qf
