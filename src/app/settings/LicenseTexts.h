#pragma once

#include <QString>

namespace qf {

// The acknowledgement lines of the two published components the program uses, and their
// licence texts.
inline constexpr char16_t kIconThemeLine[] = u"Adwaita icon theme (gnome.org), LGPL-3.0 or CC BY-SA 3.0";
inline constexpr char16_t kQtLine[] = u"Qt (qt.io), LGPL-3.0";
inline constexpr char16_t kQtLicenseResource[] = u":/qf/licenses/Qt-LGPL-3.0.txt";

QString iconThemeLicenseText();

// The UTF-8 text of a resource; empty when it is missing or not UTF-8.
QString licenseResourceText(const QString& path);

// Qt's licence, read from its resource on first use.
const QString& qtLicenseText();

} // namespace qf
