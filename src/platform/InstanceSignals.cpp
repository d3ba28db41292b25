/*
 * Sends and hears the application's messages as D-Bus signals. The senders share one helper that
 * builds the message on the common path and interface, and the overloads without a bus use the
 * session bus. A signal gets no reply, so true means the message was queued, not that a copy heard
 * it.
 */
#include "platform/InstanceSignals.h"

#include "platform/Paths.h"

#include <QDBusConnection>
#include <QDBusMessage>
#include <QDir>
#include <QFileInfo>

#include <unistd.h>

namespace qf::InstanceSignals {

namespace {

bool send(const QDBusConnection& bus, const char* member, const QVariantList& arguments)
{
    if (!bus.isConnected())
        return false;
    QDBusMessage message =
        QDBusMessage::createSignal(QLatin1String(path), QLatin1String(interface), QLatin1String(member));
    message.setArguments(arguments);
    return bus.send(message);
}

} // namespace

QString ownPid()
{
    return QString::number(qint64(::getpid()));
}

QString canonicalHome()
{
    const QString home = homeFolder();
    // canonicalFilePath() is empty for a path that doesn't exist; the cleaned path then stands in,
    // with symbolic links unresolved.
    const QString canonical = QFileInfo(home).canonicalFilePath();
    return canonical.isEmpty() ? QDir::cleanPath(home) : canonical;
}

bool sendQuit(const QDBusConnection& bus)
{
    return send(bus, quit, {ownPid(), canonicalHome()});
}

bool sendQuit()
{
    return sendQuit(QDBusConnection::sessionBus());
}

bool sendReady(const QDBusConnection& bus)
{
    return send(bus, ready, {ownPid()});
}

bool sendReady()
{
    return sendReady(QDBusConnection::sessionBus());
}

bool listen(const QDBusConnection& bus, const char* member, QObject* receiver, const char* slot)
{
    if (!bus.isConnected())
        return false;
    // connect() isn't const; the copy refers to the same underlying connection.
    QDBusConnection connection = bus;
    return connection.connect(QString(), QLatin1String(path), QLatin1String(interface), QLatin1String(member),
                              receiver, slot);
}

} // namespace qf::InstanceSignals
