#pragma once

#include "derived/Derived.h"
#include "derived/VersionTables.h"
#include "platform/Locale.h"

#include <QList>
#include <QMap>
#include <QString>

#include <unicode/locid.h>

// The moments worth telling about versions: a version in preparation in review or back from it,
// a version gone live in the last 30 days, a release whose first week was just measured.

namespace qf {

struct VersionMomentInputs
{
    const VersionTables& versions;
    const QMap<QString, QString>& appNames;
    const QList<Finding>& findings; // with their draft statuses
    const QMap<QString, QString>& liveSeen;
    const Rows<AppVersion>& allVersions;
    const QList<ReleaseEvent>& events;
    QString today;
};

// Versions in preparation (by app), then versions gone live (by version), then first weeks in
// the order of the events.
QList<VersionMoment> versionMoments(const VersionMomentInputs& inputs, const icu::Locale& locale = userLocale());

} // namespace qf
