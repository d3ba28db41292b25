#pragma once

#include <QDBusConnection>
#include <QDBusVariant>
#include <QObject>
#include <QString>

#include <optional>

namespace qf {

// The desktop's wishes as the freedesktop settings portal tells them: its colour scheme, which
// drives the theme while the appearance follows the desktop, and whether animations are on,
// which drives the kit's reduce-motion flag. No portal, or an error, means light and motion.
class DesktopSettings : public QObject
{
    Q_OBJECT

public:
    explicit DesktopSettings(const QDBusConnection& bus, QObject* parent = nullptr);

    // The one reader over the session bus, made on first use.
    static DesktopSettings& instance();

    bool prefersDark() const { return m_prefersDark; }
    bool animationsEnabled() const { return m_animations; }

    // While following, the theme takes the desktop's scheme now and at every change.
    void setFollowing(bool following);
    bool following() const { return m_following; }

private slots:
    void settingChanged(const QString& group, const QString& key, const QDBusVariant& value);

private:
    std::optional<QVariant> read(const QString& group, const QString& key) const;
    void setScheme(const QVariant& value);
    void setAnimations(const QVariant& value);

    QDBusConnection m_bus;
    bool m_prefersDark = false;
    bool m_animations = true;
    bool m_following = false;
};

} // namespace qf
