/*
 * Handles a failed read: marks the run incomplete and prints one line to stderr, flushed so it
 * appears at once.
 */
#include "derived/StoreFetches.h"

namespace qf {

void StoreFetches::failed(const char* type, const std::exception& error)
{
    m_complete = false;
    const QString line = QStringLiteral("Derived: couldn't read %1: %2\n")
                             .arg(QString::fromLatin1(type), QString::fromUtf8(error.what()));
    std::fputs(line.toUtf8().constData(), stderr);
    std::fflush(stderr);
}

} // namespace qf
