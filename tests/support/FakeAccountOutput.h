#pragma once

#include <QHash>
#include <QString>

class QProcess;

namespace qf::test {

// What a running qf-fake-account printed about itself: its "Name: value" lines up to the report
// day ("App Store Connect", "Lookup", "Key file", "Key ID", "Issuer ID", "Vendor number",
// "Reports for"). Stops early when no line comes for timeoutMs.
QHash<QString, QString> readFakeAccount(QProcess& fake, int timeoutMs);

} // namespace qf::test
