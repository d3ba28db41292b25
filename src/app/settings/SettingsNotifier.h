#pragma once

#include <QObject>
#include <QString>
#include <QVariant>

namespace qf {

// The one writer of settings for the Settings panes: each write reaches the settings file at
// once and is then announced, so that the window and the other panes follow it.
class SettingsNotifier : public QObject
{
    Q_OBJECT

public:
    static SettingsNotifier& instance();

    // An invalid value removes the key.
    void write(const QString& key, const QVariant& value);

signals:
    void changed(const QString& key);

private:
    SettingsNotifier() = default;
};

// A stored switch: the setting when it holds a Bool, else the default.
bool storedSwitch(const QString& key, bool fallback);

} // namespace qf
