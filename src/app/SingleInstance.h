#pragma once

#include <QDBusConnection>
#include <QObject>

#include <functional>

namespace qf {

// One ordinary copy per home folder, the newest winning: a copy that finds the lock held asks
// the older one to quit and waits up to ten seconds for it, then listens for the same request
// from a still newer copy.
class SingleInstance
{
public:
    struct Hooks
    {
        std::function<bool()> openLockFile; // "running.lock" opens (it is kept open)
        std::function<bool()> tryLock;      // takes the lock for the rest of the process
        std::function<void(unsigned long ms)> sleep;
        std::function<void()> sendQuit;
        std::function<void()> listen;       // starts listening for quit requests
    };

    struct Outcome
    {
        bool locked = false;
        int retries = 0; // sleeps before the lock was taken or given up
        bool listening = false;
    };

    static constexpr int kRetries = 100;
    static constexpr unsigned long kRetryMs = 100;

    // The lock file in the home folder, the thread's sleep, the session bus.
    static Hooks productHooks();

    static Outcome claim(const Hooks& hooks = productHooks());
};

// Quits the application when a quit request names this home folder and comes from another
// process; anything else is ignored.
class QuitListener : public QObject
{
    Q_OBJECT

public:
    explicit QuitListener(const QDBusConnection& bus, QObject* parent = nullptr);
    bool listening() const { return m_listening; }

private slots:
    void quitRequested(const QString& pid, const QString& home);

private:
    bool m_listening = false;
};

} // namespace qf
