#include "platform/SettingsWriteQueue.h"

#include "platform/Paths.h"
#include "platform/Settings.h"

#include <QCoreApplication>
#include <QList>
#include <QMutex>
#include <QThreadPool>
#include <QWaitCondition>

#include <algorithm>

#include <utility>

namespace qf {
namespace {

struct Write
{
    QString filePath;
    QString key;
    SettingsWriteQueue::Make value;
};

struct Queue
{
    QMutex mutex;
    QWaitCondition idle;
    QList<Write> writes;
    bool running = false; // the worker drains the queue
    // A thread of its own: the shared pool may be busy with a recompute for seconds, and a
    // reader waiting for a write must not wait for that.
    QThreadPool worker;

    Queue()
    {
        worker.setMaxThreadCount(1);
        // The application's end waits for what is still queued, so no value handed over is lost.
        qAddPostRoutine(SettingsWriteQueue::waitForWrites);
    }
};

// Never destroyed: the worker may still hold it while the process winds down.
Queue& queue()
{
    static auto* shared = new Queue;
    return *shared;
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
        Settings settings(file);
        for (const Write& write : writes) {
            if (write.filePath == file)
                settings.setValue(write.key, write.value());
        }
        settings.sync();
    }
}

void drain()
{
    Queue& q = queue();
    QMutexLocker lock(&q.mutex);
    while (!q.writes.isEmpty()) {
        const QList<Write> writes = std::exchange(q.writes, {});
        lock.unlock();
        writeAll(writes);
        lock.relock();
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
    QMutexLocker lock(&q.mutex);
    bool replaced = false;
    for (Write& write : q.writes) {
        if (write.filePath == filePath && write.key == key) {
            write.value = ready(value);
            replaced = true;
        }
    }
    if (!replaced)
        q.writes.append(Write{filePath, key, ready(value)});
    startDrain(q);
}

void SettingsWriteQueue::storeTogether(const QString& filePath, const QList<std::pair<QString, Make>>& values)
{
    Queue& q = queue();
    QMutexLocker lock(&q.mutex);
    // Older values of these keys go, so that the new ones are set in the order given.
    q.writes.removeIf([&](const Write& write) {
        return write.filePath == filePath && std::any_of(values.cbegin(), values.cend(), [&](const auto& value) {
                   return value.first == write.key;
               });
    });
    for (const auto& [key, value] : values)
        q.writes.append(Write{filePath, key, value});
    startDrain(q);
}

void SettingsWriteQueue::store(const QString& key, const QVariant& value)
{
    store(settingsFilePath(), key, value);
}

void SettingsWriteQueue::waitForWrites()
{
    Queue& q = queue();
    QMutexLocker lock(&q.mutex);
    while (q.running)
        q.idle.wait(&q.mutex);
}

} // namespace qf
