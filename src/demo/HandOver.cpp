#include "demo/HandOver.h"

#include "platform/InstanceSignals.h"
#include "platform/ProcessLaunch.h"

#include <QDBusConnection>
#include <QDBusConnectionInterface>
#include <QDBusMessage>
#include <QDebug>
#include <QSocketNotifier>
#include <QTimer>

#include <cerrno>
#include <poll.h>
#include <sys/syscall.h>
#include <sys/wait.h>
#include <unistd.h>
#include <variant>

namespace qf {

namespace {

const QString kQuitBeforeReady = QStringLiteral("Quillfen quit before its window opened.");

} // namespace

HandOver::HandOver(RelaunchFailure onFailure, std::chrono::milliseconds timeout)
    : m_timeout(timeout), m_onFailure(std::move(onFailure))
{
    // Listening before the child exists, so that no ready of it can come first. Without a
    // session bus no ready can come at all; the child's end and the timeout still count.
    InstanceSignals::listen(QDBusConnection::sessionBus(), InstanceSignals::ready, this,
                            SLOT(ready(QString, QDBusMessage)));
}

void HandOver::launch(const QByteArray& program)
{
    const std::variant<pid_t, QString> launched = launchNewInstance(program);
    if (const QString* failure = std::get_if<QString>(&launched)) {
        QTimer::singleShot(0, this, [this, text = *failure] { fail(text); });
        return;
    }
    m_child = std::get<pid_t>(launched);
    // A child that already ended and was reaped has no pidfd to give: it quit before its ready.
    m_pidfd = int(::syscall(SYS_pidfd_open, m_child, 0));
    if (m_pidfd < 0) {
        QTimer::singleShot(0, this, [this] { fail(kQuitBeforeReady); });
        return;
    }
    m_watcher = new QSocketNotifier(m_pidfd, QSocketNotifier::Read, this);
    connect(m_watcher, &QSocketNotifier::activated, this, &HandOver::childEnded);

    m_timer = new QTimer(this);
    m_timer->setSingleShot(true);
    connect(m_timer, &QTimer::timeout, this, &HandOver::timedOut);
    m_timer->start(m_timeout);
}

HandOver::~HandOver()
{
    delete m_watcher;
    if (m_pidfd >= 0)
        ::close(m_pidfd);
}

void HandOver::ready(const QString&, const QDBusMessage& message)
{
    if (m_done)
        return;
    // Anyone on the bus can send a ready, with any text in it: only the bus's word on which
    // process sent it counts.
    QDBusConnectionInterface* bus = QDBusConnection::sessionBus().interface();
    if (!bus)
        return;
    const QDBusReply<uint> sender = bus->servicePid(message.service());
    if (m_child <= 0 || !sender.isValid() || pid_t(sender.value()) != m_child)
        return;
    succeed();
}

bool HandOver::childRunning() const
{
    pollfd watched = {m_pidfd, POLLIN, 0};
    return ::poll(&watched, 1, 0) == 0;
}

void HandOver::childEnded()
{
    if (m_done)
        return;
    m_watcher->setEnabled(false);
    // The launcher's own reaper may have been first; then there is nothing left to reap.
    siginfo_t info = {};
    while (::waitid(idtype_t(P_PIDFD), id_t(m_pidfd), &info, WEXITED | WNOHANG) < 0 && errno == EINTR) {
    }
    fail(kQuitBeforeReady);
}

void HandOver::timedOut()
{
    if (m_done)
        return;
    if (childRunning())
        succeed();
    else
        childEnded();
}

void HandOver::end()
{
    m_done = true;
    if (m_timer)
        m_timer->stop();
    if (m_watcher)
        m_watcher->setEnabled(false);
    QDBusConnection bus = QDBusConnection::sessionBus();
    if (bus.isConnected())
        bus.disconnect(QString(), QLatin1String(InstanceSignals::path), QLatin1String(InstanceSignals::interface),
                       QLatin1String(InstanceSignals::ready), this, SLOT(ready(QString, QDBusMessage)));
    // Whatever called us may be one of our own parts, still emitting.
    deleteLater();
}

void HandOver::fail(const QString& text)
{
    if (m_done)
        return;
    const RelaunchFailure onFailure = std::move(m_onFailure);
    end();
    if (onFailure)
        onFailure(text);
}

void HandOver::succeed()
{
    if (m_done)
        return;
    end();
    quitForNewInstance();
}

} // namespace qf
