/*
 * Lets the newest copy of the program take over from an older one. claim() runs the steps through
 * replaceable hooks: open the lock file, try the lock, ask the holder to quit, retry, then listen.
 * The listener starts last and ends this process when a matching request arrives.
 */
#include "app/SingleInstance.h"

#include "platform/InstanceLock.h"
#include "platform/InstanceSignals.h"

#include <QCoreApplication>
#include <QFile>
#include <QThread>

#include <cstdio>
#include <fcntl.h>
#include <optional>
#include <unistd.h>

namespace qf {

SingleInstance::Hooks SingleInstance::productHooks()
{
    Hooks hooks;
    hooks.openLockFile = [] {
        // Kept open for the life of the process, as the lock's own descriptor is.
        static int fd = -1;
        if (fd < 0)
            fd = ::open(QFile::encodeName(instanceLockPath()).constData(), O_RDWR | O_CREAT | O_CLOEXEC, 0600);
        return fd >= 0;
    };
    hooks.tryLock = [] {
        // The static keeps the lock after the hook returns, and a later call reports it as held
        // without acquiring again.
        static std::optional<InstanceLock> held;
        if (!held)
            held = InstanceLock::tryAcquire();
        return held.has_value();
    };
    hooks.sleep = [](unsigned long ms) { QThread::msleep(ms); };
    hooks.sendQuit = [] { InstanceSignals::sendQuit(); };
    hooks.listen = [] {
        new QuitListener(QDBusConnection::sessionBus(), QCoreApplication::instance());
    };
    return hooks;
}

SingleInstance::Outcome SingleInstance::claim(const Hooks& hooks)
{
    Outcome outcome;
    // Without a lock file the claim ends here: no request is sent, nothing listens, and the
    // outcome keeps its defaults.
    if (!hooks.openLockFile())
        return outcome;

    outcome.locked = hooks.tryLock();
    if (!outcome.locked) {
        hooks.sendQuit();
        outcome.locked = hooks.tryLock();
    }
    // The request is sent once; only the lock is polled, 100 tries with 100 ms before each.
    while (!outcome.locked && outcome.retries < kRetries) {
        hooks.sleep(kRetryMs);
        ++outcome.retries;
        outcome.locked = hooks.tryLock();
    }
    if (!outcome.locked) {
        std::fputs("SingleInstance: the other copy didn't quit; carrying on\n", stdout);
        std::fflush(stdout);
    }

    // This is reached without the lock too, so a copy that gave up waiting can still be asked to
    // quit.
    hooks.listen();
    outcome.listening = true;
    return outcome;
}

QuitListener::QuitListener(const QDBusConnection& bus, QObject* parent)
    : QObject(parent)
{
    m_listening = InstanceSignals::listen(bus, InstanceSignals::quit, this, SLOT(quitRequested(QString, QString)));
}

void QuitListener::quitRequested(const QString& pid, const QString& home)
{
    // The session bus is shared, so requests from this process and those for another home folder
    // have to be dropped.
    if (pid == InstanceSignals::ownPid() || home != InstanceSignals::canonicalHome())
        return;
    QCoreApplication::quit();
}

} // namespace qf
