/*
 * Stores a setting, then tells listeners which key changed; they read the value back themselves.
 */
#include "app/settings/SettingsNotifier.h"

#include "platform/Settings.h"

namespace qf {

SettingsNotifier& SettingsNotifier::instance()
{
    // Never deleted, so it stays usable while other objects are torn down at exit.
    static SettingsNotifier* notifier = new SettingsNotifier;
    return *notifier;
}

void SettingsNotifier::write(const QString& key, const QVariant& value)
{
    {
        // The block closes this Settings before the signal goes out.
        Settings settings;
        settings.setValue(key, value);
        settings.sync();
    }
    emit changed(key);
}

bool storedSwitch(const QString& key, bool fallback)
{
    return Settings().boolean(key).value_or(fallback);
}

} // namespace qf
