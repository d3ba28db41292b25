/*
 * Sends notifications to the desktop over D-Bus and decides which Notifier the process uses. The
 * first post finds the server's markup support unknown, so it is queued and askCapabilities sends
 * the question; the reply settles m_markup and replays the queue in order through send. Later
 * posts go straight to send. The calls are asynchronous, so replies need a running event loop, and
 * the members have no lock, so the object should be used on its own thread.
 */
#include "sync/Notifier.h"

#include <QCoreApplication>
#include <QDBusMessage>
#include <QDBusPendingCallWatcher>
#include <QDBusPendingReply>
#include <QPointer>
#include <QStringList>
#include <QVariantMap>
#include <cstdio>
#include <utility>

namespace qf {

namespace {

const QString kService = QStringLiteral("org.freedesktop.Notifications");
const QString kPath = QStringLiteral("/org/freedesktop/Notifications");
const QString kInterface = QStringLiteral("org.freedesktop.Notifications");

// Flushed at once, so the line shows up promptly even when standard output is a buffered pipe or
// file.
void diagnostic(const QString& line)
{
    std::fputs(("Notifications: " + line + '\n').toUtf8().constData(), stdout);
    std::fflush(stdout);
}

// A static inside a function is built on first use, whatever the initialization order of other
// sources. The reference lets setNotifierForTesting assign to the same pointer that notifier()
// reads.
std::shared_ptr<Notifier>& installed()
{
    static std::shared_ptr<Notifier> notifier;
    return notifier;
}

} // namespace

Notifier& notifier()
{
    if (const std::shared_ptr<Notifier>& replacement = installed())
        return *replacement;
    // Owned by the application object, so the bus connection goes with it and not at exit.
    static QPointer<DesktopNotifier> desktop;
    // QPointer turns null when the application object deletes its child, so a later call makes a
    // new notifier and doesn't use a dangling one.
    if (!desktop)
        desktop = new DesktopNotifier(QCoreApplication::instance());
    return *desktop;
}

void setNotifierForTesting(std::shared_ptr<Notifier> replacement)
{
    installed() = std::move(replacement);
}

// Goes over the source text once, so the ampersand of an entity just written is not escaped a
// second time.
QString escapeNotificationMarkup(const QString& text)
{
    QString escaped;
    escaped.reserve(text.size());
    for (const QChar c : text) {
        if (c == QLatin1Char('&'))
            escaped += QLatin1String("&amp;");
        else if (c == QLatin1Char('<'))
            escaped += QLatin1String("&lt;");
        else if (c == QLatin1Char('>'))
            escaped += QLatin1String("&gt;");
        else
            escaped += c;
    }
    return escaped;
}

DesktopNotifier::DesktopNotifier(QObject* parent)
    : DesktopNotifier(QDBusConnection::sessionBus(), parent)
{
}

DesktopNotifier::DesktopNotifier(const QDBusConnection& bus, QObject* parent) : QObject(parent), m_bus(bus)
{
}

void DesktopNotifier::post(const QString& identifier, const QString& title, const QString& body)
{
    if (!m_bus.isConnected()) {
        if (!m_toldNoBus) {
            m_toldNoBus = true;
            diagnostic(QStringLiteral("no session bus, so nothing is shown"));
        }
        return;
    }
    // Tests whether the answer is known, not what it is: a server without markup support leaves
    // false here, and the post is still sent at once.
    if (m_markup) {
        send(identifier, title, body);
        return;
    }
    // The texts are captured by value, since the caller's strings may be gone when the reply
    // arrives.
    m_waiting.append([this, identifier, title, body] { send(identifier, title, body); });
    askCapabilities();
}

void DesktopNotifier::askCapabilities()
{
    // One question in flight is enough, because its reply releases every post queued by then.
    if (m_asking)
        return;
    m_asking = true;
    const QDBusMessage call = QDBusMessage::createMethodCall(kService, kPath, kInterface,
                                                             QStringLiteral("GetCapabilities"));
    // The watcher is a child of this object, which is also the context of the connection, so
    // destroying the notifier drops the callback with it.
    auto* watcher = new QDBusPendingCallWatcher(m_bus.asyncCall(call), this);
    QObject::connect(watcher, &QDBusPendingCallWatcher::finished, this, [this](QDBusPendingCallWatcher* done) {
        done->deleteLater();
        const QDBusPendingReply<QStringList> reply = *done;
        // A server that doesn't say is treated as one that reads markup: escaped text at worst
        // shows its entities, unescaped text could lose words inside angle brackets.
        m_markup = reply.isError() || reply.value().contains(QStringLiteral("body-markup"));
        m_asking = false;
        // The queue is emptied before the replay, so a post made meanwhile can't change the list
        // being walked. m_markup is already set, as send requires.
        const QList<std::function<void()>> waiting = std::exchange(m_waiting, {});
        for (const std::function<void()>& post : waiting)
            post();
    });
}

std::optional<uint> DesktopNotifier::shownID(const QString& identifier) const
{
    if (const auto found = m_shown.constFind(identifier); found != m_shown.constEnd())
        return *found;
    return std::nullopt;
}

// Needs m_markup to hold a value, because it is dereferenced below. An id of 0 asks the server for
// a new notification, any other id replaces that one, and -1 leaves the display time to the
// server.
void DesktopNotifier::send(const QString& identifier, const QString& title, const QString& body)
{
    QDBusMessage call = QDBusMessage::createMethodCall(kService, kPath, kInterface, QStringLiteral("Notify"));
    call << QStringLiteral("Quillfen") << m_shown.value(identifier, 0u) << QString() << title
         << (*m_markup ? escapeNotificationMarkup(body) : body) << QStringList() << QVariantMap() << -1;
    auto* watcher = new QDBusPendingCallWatcher(m_bus.asyncCall(call), this);
    QObject::connect(watcher, &QDBusPendingCallWatcher::finished, this,
                     [this, identifier](QDBusPendingCallWatcher* done) {
                         done->deleteLater();
                         const QDBusPendingReply<uint> reply = *done;
                         // A refusal leaves the id remembered earlier in place; only a successful
                         // reply updates it.
                         if (reply.isError()) {
                             diagnostic(QStringLiteral("the notification service refused a notification (%1)")
                                            .arg(reply.error().name()));
                             return;
                         }
                         m_shown.insert(identifier, reply.value());
                     });
}

} // namespace qf
