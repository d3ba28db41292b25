#pragma once

#include <QLocale>
#include <QString>

#include <optional>

namespace qf {

// The name the desktop shows for the default handler of mailto: links, found by the XDG MIME
// Applications rules, with every ".app" removed; nothing when no handler is installed.
std::optional<QString> mailApplicationName(const QLocale& locale = QLocale());

} // namespace qf
