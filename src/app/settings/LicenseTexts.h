#pragma once

#include <QString>

namespace qf {

// The icon theme's acknowledgement line and licence text; the other components' are in
// Acknowledgements.h.
inline constexpr char16_t kIconThemeLine[] = u"Adwaita icon theme (gnome.org), LGPL-3.0 or CC BY-SA 3.0";

QString iconThemeLicenseText();

// The UTF-8 text of a resource; empty when it is missing or not UTF-8.
QString licenseResourceText(const QString& path);

// A licence or notice text of the program's resources, read on first use and kept for the run.
QString bundledLicenseText(const QString& resource);

} // namespace qf
