#pragma once

#include "insight/InsightTypes.h"
#include "insight/Suggestion.h"
#include "platform/Locale.h"
#include "store/Entities.h"
#include "store/ReportEntities.h"

#include <QHash>
#include <QList>
#include <QMap>
#include <QString>

#include <unicode/locid.h>

namespace qf {

// "3 reviews, average 4.3★" for the star ratings of written reviews. Called on any thread.
QString reviewSummaryLine(const QList<qint64>& stars, const icu::Locale& locale = userLocale());

namespace Brain {

// Per free app with nothing on sale and at least 50 downloads in its last 30 days of downloads,
// "monetize.free". `downloads` is first-time downloads per app and day key.
QMap<QString, Suggestion> suggestMonetizeFree(const Rows<TrackedApp>& apps, const QHash<QString, DayTable>& downloads,
                                              const icu::Locale& locale = userLocale());

// Per app with at least 1000 downloads but fewer than 50 ratings, "reviews.ratings".
QMap<QString, Suggestion> suggestRatings(const Rows<RatingSnapshot>& ratings, const QHash<QString, DayTable>& downloads,
                                         const QMap<QString, QString>& appNames,
                                         const icu::Locale& locale = userLocale());

} // namespace Brain
} // namespace qf
