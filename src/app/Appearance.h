#pragma once

#include <QString>

#include <optional>

namespace qf {

class DesktopSettings;

// The user's choice under "appearance"; a missing key means `system`.
enum class Appearance { system, light, dark };

QString rawValue(Appearance appearance);
// Nothing for any other word.
std::optional<Appearance> appearanceFromRaw(const QString& raw);

// "Light" and "Dark" set the theme; anything else (including nothing) follows the desktop's
// colour scheme, now and whenever it changes.
void applyAppearance(const std::optional<QString>& name, DesktopSettings& desktop);
void applyAppearance(const std::optional<QString>& name);

} // namespace qf
