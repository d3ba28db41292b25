#pragma once

#include "insight/InsightTypes.h"

#include <QString>

namespace qf::test {

// A release of the app "101" as the strip and the Usage tab read it.
inline ReleaseEvent appRelease(const QString& id, const QString& version, const QString& liveDay,
                               Verdict verdict = Verdict::improved)
{
    ReleaseEvent event;
    event.id = id;
    event.appleID = QStringLiteral("101");
    event.version = version;
    event.liveDay = liveDay;
    event.verdict = verdict;
    return event;
}

} // namespace qf::test
