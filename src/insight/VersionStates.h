#pragma once

#include <QSet>
#include <QString>

namespace qf {

// The App Store version states after which a version is no longer being prepared. Built once
// on first use and read-only afterwards, so any thread may ask it.
const QSet<QString>& finishedVersionStates();

} // namespace qf
