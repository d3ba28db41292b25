#pragma once

#include <QUrl>

namespace qf {

// The App Store Connect web pages the setup flow sends the user to.
const QUrl& teamKeysPage();
const QUrl& paymentsAndReportsPage();

} // namespace qf
