#include "platform/SettingsWriteQueue.h"

#include "platform/JsonSettingsFormat.h"
#include "platform/Paths.h"
#include "platform/Settings.h"

#include <QAtomicInt>
#include <QCoreApplication>
#include <QFileInfo>
#include <QHash>
#include <QList>
#include <QMutex>
#include <QThread>
#include <QThreadPool>
#include <QWaitCondition>

#include <algorithm>
#include <cstdio>
#include <utility>

namespace qf {
namespace {

struct Write
{
    QString filePath;
    QString key;
    SettingsWriteQueue::Make value;
    quint64 serial = 0;
};

// A value handed over and not yet known to be in its file.
struct Pending
{
    SettingsWriteQueue::Make make;
    std::optional<QVariant> made;
    std::optional<QVariant> read; // as a read of the file gives it
    quint64 serial = 0;
};

struct Queue
{
    QMutex mutex;
    QWaitCondition idle;
    QList<Write> writes;
    bool running = false; // the worker drains the queue
    quint64 nextSerial = 0;
    // File → key → the value a reader gets in place of the file's.
    QHash<QString, QHash<QString, Pending>> pending;
    // Lets a reader of a file with nothing on its way skip the mutex.
    QAtomicInt pendingCount = 0;
    QAtomicInt delayMs = 0;
    // A thread of its own: the shared pool may be busy with a recompute for seconds, and a
    // write waited for at the end of the process must not wait for that.
    QThreadPool worker;

    Queue()
    {
        worker.setMaxThreadCount(1);
        // For programs that end by returning from main; the application waits before its _exit.
        qAddPostRoutine(SettingsWriteQueue::waitForWrites);
    }

    // Under the mutex.
    void addPending(const Write& write)
    {
        QHash<QString, Pending>& keys = pending[write.filePath];
        if (!keys.contains(write.key))
            pendingCount.ref();
        keys.insert(write.key, Pending{write.value, std::nullopt, std::nullopt, write.serial});
    }

    // Under the mutex; only the entry of that serial, as a newer value stays on its way.
    void dropPending(const QString& filePath, const QString& key, std::optional<quint64> serial)
    {
        const auto file = pending.find(filePath);
        if (file == pending.end())
            return;
        const auto entry = file->find(key);
        if (entry == file->end() || (serial && entry->serial != *serial))
            return;
        file->erase(entry);
        pendingCount.deref();
        if (file->isEmpty())
            pending.erase(file);
    }
};

// Never destroyed: the worker may still hold it while the process winds down.
Queue& queue()
{
    static auto* shared = new Queue;
    return *shared;
}

// The path as QSettings names its file, so that a reader finds what a writer handed over under
// another spelling of the same path.
QString fileKey(const QString& filePath)
{
    return QFileInfo(filePath).absoluteFilePath();
}

QVariant stored(const QVariant& value)
{
    if (!value.isValid())
        return value;
    return JsonSettingsFormat::normalized(value).value_or(QVariant());
}

// Under the mutex: the entry of that write, while it is still the newest one of its key.
Pending* pendingOf(Queue& q, const QString& filePath, const QString& key, quint64 serial)
{
    const auto file = q.pending.find(filePath);
    if (file == q.pending.end())
        return nullptr;
    const auto entry = file->find(key);
    return entry != file->end() && entry->serial == serial ? &*entry : nullptr;
}

// Keeps a value made on the worker for the readers that come before the write lands.
void keepMade(const Write& write, const QVariant& value)
{
    Queue& q = queue();
    QMutexLocker lock(&q.mutex);
    if (Pending* entry = pendingOf(q, write.filePath, write.key, write.serial); entry && !entry->made)
        entry->made = value;
}

void writeAll(const QList<Write>& writes)
{
    // One rewrite per file, in the order the files were first named.
    QStringList files;
    for (const Write& write : writes) {
        if (!files.contains(write.filePath))
            files.append(write.filePath);
    }
    for (const QString& file : std::as_const(files)) {
        QStringList keys;
        Settings settings(file);
        for (const Write& write : writes) {
            if (write.filePath != file)
                continue;
            const QVariant value = write.value();
            keepMade(write, value);
            settings.setValue(write.key, value);
            keys.append(write.key);
        }
        if (!settings.sync()) {
            // The process goes on, and may end before anyone looks: the loss is said at once.
            std::fprintf(stderr, "Settings: couldn't write %s to %s; they are lost\n",
                         qPrintable(keys.join(QStringLiteral(", "))), qPrintable(file));
            std::fflush(stderr);
        }
    }
}

void drain()
{
    Queue& q = queue();
    QMutexLocker lock(&q.mutex);
    while (!q.writes.isEmpty()) {
        const QList<Write> writes = std::exchange(q.writes, {});
        const int delay = q.delayMs.loadRelaxed();
        lock.unlock();
        if (delay > 0)
            QThread::msleep(ulong(delay));
        writeAll(writes);
        lock.relock();
        for (const Write& write : writes)
            q.dropPending(write.filePath, write.key, write.serial);
    }
    q.running = false;
    q.idle.wakeAll();
}

// Under the queue's mutex.
void startDrain(Queue& q)
{
    if (q.running)
        return;
    q.running = true;
    q.worker.start(drain);
}

} // namespace

void SettingsWriteQueue::store(const QString& filePath, const QString& key, const QVariant& value)
{
    Queue& q = queue();
    const QString file = fileKey(filePath);
    QMutexLocker lock(&q.mutex);
    const quint64 serial = ++q.nextSerial;
    bool replaced = false;
    for (Write& write : q.writes) {
        if (write.filePath == file && write.key == key) {
            write.value = ready(value);
            write.serial = serial;
            replaced = true;
        }
    }
    Write write{file, key, ready(value), serial};
    if (!replaced)
        q.writes.append(write);
    q.addPending(write);
    startDrain(q);
}

void SettingsWriteQueue::storeTogether(const QString& filePath, const QList<std::pair<QString, Make>>& values)
{
    Queue& q = queue();
    const QString file = fileKey(filePath);
    QMutexLocker lock(&q.mutex);
    // Older values of these keys go, so that the new ones are set in the order given.
    q.writes.removeIf([&](const Write& write) {
        return write.filePath == file && std::any_of(values.cbegin(), values.cend(), [&](const auto& value) {
                   return value.first == write.key;
               });
    });
    for (const auto& [key, value] : values) {
        const Write write{file, key, value, ++q.nextSerial};
        q.writes.append(write);
        q.addPending(write);
    }
    startDrain(q);
}

void SettingsWriteQueue::store(const QString& key, const QVariant& value)
{
    store(settingsFilePath(), key, value);
}

std::optional<QVariant> SettingsWriteQueue::pending(const QString& filePath, const QString& key)
{
    Queue& q = queue();
    if (q.pendingCount.loadAcquire() == 0)
        return std::nullopt;
    const QString file = fileKey(filePath);
    QMutexLocker lock(&q.mutex);
    const auto found = q.pending.constFind(file);
    if (found == q.pending.cend())
        return std::nullopt;
    const auto entry = found->constFind(key);
    if (entry == found->cend())
        return std::nullopt;
    if (entry->read)
        return entry->read;
    // Not made by the worker yet: made here, from the copies it holds.
    const Make make = entry->make;
    const std::optional<QVariant> made = entry->made;
    const quint64 serial = entry->serial;
    lock.unlock();
    const QVariant value = stored(made ? *made : make());
    lock.relock();
    if (Pending* again = pendingOf(q, file, key, serial))
        again->read = value;
    return value;
}

void SettingsWriteQueue::waitForWrites()
{
    Queue& q = queue();
    QMutexLocker lock(&q.mutex);
    while (q.running)
        q.idle.wait(&q.mutex);
}

void SettingsWriteQueue::discard(const QString& filePath)
{
    Queue& q = queue();
    const QString file = fileKey(filePath);
    QMutexLocker lock(&q.mutex);
    q.writes.removeIf([&](const Write& write) { return write.filePath == file; });
    const auto found = q.pending.constFind(file);
    if (found != q.pending.cend()) {
        const QStringList keys = found->keys();
        for (const QString& key : keys)
            q.dropPending(file, key, std::nullopt);
    }
    while (q.running)
        q.idle.wait(&q.mutex);
}

void SettingsWriteQueue::setWriteDelayForTesting(int milliseconds)
{
    queue().delayMs.storeRelaxed(milliseconds);
}

} // namespace qf
