#pragma once

#include <QString>

#include <optional>

namespace qf {

// Starting Quillfen with the desktop session, through an XDG autostart entry.
namespace LoginItem {

// <config home>/autostart/com.ostwick.quillfen.desktop
QString entryPath();

// The entry's Exec line for the executable: the path in double quotes with its shell
// specials escaped, then backslashes doubled and "%" written "%%" for the entry's string
// value. Nothing for a path holding a control character, which no Exec line can carry.
std::optional<QString> execLine(const QString& executable);

// The entry exists, starts this executable and isn't hidden.
bool enabled(const QString& executable);

// Writes the entry atomically, or removes it; false when that failed.
bool setEnabled(bool on, const QString& executable);

} // namespace LoginItem

} // namespace qf
