#pragma once

#include "insight/InsightTypes.h"
#include "store/Entities.h"
#include "store/ReportEntities.h"

#include <QHash>
#include <QList>
#include <QPair>
#include <QString>

// Stored rows grouped by a key, each group in input order; keys without rows are absent.
// salesRowsByApp lives with the release events.

namespace qf {

QHash<QString, Rows<RatingSnapshot>> ratingsByApp(const Rows<RatingSnapshot>& rows);
QHash<QString, QList<ReleaseEvent>> eventsByApp(const QList<ReleaseEvent>& events);
QHash<QString, Rows<DailyBreakdown>> breakdownsByApp(const Rows<DailyBreakdown>& rows);
QHash<QString, Rows<CustomerReview>> reviewsByApp(const Rows<CustomerReview>& rows);
QHash<QString, Rows<SubscriptionEvent>> subscriptionEventsByApp(const Rows<SubscriptionEvent>& rows);
QHash<QString, Rows<SubscriptionDay>> subscriptionDaysByApp(const Rows<SubscriptionDay>& rows);
QHash<QString, Rows<VersionLocalization>> localizationsByVersion(const Rows<VersionLocalization>& rows);
// Keyed by (metric, day).
QHash<QPair<QString, QString>, Rows<DailyBreakdown>>
breakdownsByMetricAndDay(const Rows<DailyBreakdown>& rows);

} // namespace qf
