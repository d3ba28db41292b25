#pragma once

#include <QString>

namespace qf {

// What the connect form accepts before it asks Apple. They only keep "Connect" disabled; no
// message is shown for a value that fails them.

// Ten user-perceived characters, each a letter or a number of any script.
bool keyIDLooksRight(const QString& keyID);

// The standard textual UUID: hex digits of either case in groups of 8, 4, 4, 4 and 12 joined
// by hyphens, and nothing else (no braces).
bool issuerLooksRight(const QString& issuerID);

// Not empty, and every character a number of any script; Apple's check decides the rest.
bool vendorLooksRight(const QString& vendor);

} // namespace qf
