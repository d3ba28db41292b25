/*
 * Turns the stored word into either a fixed theme or following the desktop. Words are read back
 * through rawValue, so each spelling lives in one place.
 */
#include "app/Appearance.h"

#include "app/DesktopSettings.h"
#include "ui/theme/Theme.h"

namespace qf {

QString rawValue(Appearance appearance)
{
    switch (appearance) {
    case Appearance::light:
        return QStringLiteral("Light");
    case Appearance::dark:
        return QStringLiteral("Dark");
    case Appearance::system:
        break;
    }
    return QStringLiteral("System");
}

std::optional<Appearance> appearanceFromRaw(const QString& raw)
{
    // The match is exact: "Dark" gives dark, "dark" gives nothing. A new enumerator must join this
    // list too, or its word is not recognised.
    for (const Appearance appearance : {Appearance::system, Appearance::light, Appearance::dark}) {
        if (rawValue(appearance) == raw)
            return appearance;
    }
    return std::nullopt;
}

void applyAppearance(const std::optional<QString>& name, DesktopSettings& desktop)
{
    // A missing name, an unknown word and "System" all end in following the desktop.
    const std::optional<Appearance> chosen = name ? appearanceFromRaw(*name) : std::nullopt;
    if (chosen == Appearance::light || chosen == Appearance::dark) {
        desktop.setFollowing(false);
        Theme::instance().setDark(chosen == Appearance::dark);
        return;
    }
    desktop.setFollowing(true);
}

void applyAppearance(const std::optional<QString>& name)
{
    applyAppearance(name, DesktopSettings::instance());
}

} // namespace qf
