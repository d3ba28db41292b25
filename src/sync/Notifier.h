#pragma once

#include <QDBusConnection>
#include <QHash>
#include <QList>
#include <QObject>
#include <QString>

#include <functional>
#include <memory>
#include <optional>

namespace qf {

// Shows local notifications. post() returns at once; whether the desktop shows it is not
// observed.
class Notifier
{
public:
    virtual ~Notifier() = default;
    // A notification posted earlier under the same identifier, when still shown, is replaced.
    virtual void post(const QString& identifier, const QString& title, const QString& body) = 0;
};

// The process's notifier: the desktop's notification service unless one was installed. Use
// the reference right away; it is not kept across an installation.
Notifier& notifier();
// Installs a notifier for the whole process; an empty pointer brings back the desktop's.
void setNotifierForTesting(std::shared_ptr<Notifier> replacement);

// "&", "<" and ">" as entities, for servers that read a little HTML in a body.
QString escapeNotificationMarkup(const QString& text);

// org.freedesktop.Notifications on a D-Bus connection, by default the session bus. Posts as
// "Quillfen" and remembers, per identifier, the id the server gave this process's last
// notification, which the next one replaces. Without a connected bus it says so once on
// standard output and shows nothing.
class DesktopNotifier : public QObject, public Notifier
{
    Q_OBJECT

public:
    explicit DesktopNotifier(QObject* parent = nullptr);
    explicit DesktopNotifier(const QDBusConnection& bus, QObject* parent = nullptr);

    void post(const QString& identifier, const QString& title, const QString& body) override;
    // The server's id of the last notification posted under the identifier, once it answered.
    std::optional<uint> shownID(const QString& identifier) const;

private:
    void askCapabilities();
    void send(const QString& identifier, const QString& title, const QString& body);

    QDBusConnection m_bus;
    std::optional<bool> m_markup; // the server reads markup in bodies; unknown until it answered
    bool m_asking = false;
    QList<std::function<void()>> m_waiting; // posts made while the capabilities were asked for
    QHash<QString, uint> m_shown;           // identifier → the server's id of our last one
    bool m_toldNoBus = false;
};

} // namespace qf
