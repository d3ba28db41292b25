#pragma once

#include <QString>
#include <QUrl>

namespace qf {

// The support address and the product's web site, set when building.
QString supportEmailAddress();

// "Quillfen " and the running version with its build, then the system's pretty name, on two
// lines; "?" stands in for what is unknown.
QString supportDiagnostics();
QString supportDiagnostics(const QString& version, const QString& systemName);

// A mail to support whose body leaves room to write above the diagnostics.
QUrl supportMailURL();
QUrl supportMailURL(const QString& address, const QString& diagnostics);

const QUrl& productWebsiteURL();

} // namespace qf
