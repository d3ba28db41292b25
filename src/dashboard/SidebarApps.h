#pragma once

#include "insight/AppOrder.h"
#include "insight/InsightTypes.h"
#include "insight/News.h"
#include "platform/Locale.h"
#include "store/Entities.h"

#include <QHash>
#include <QString>

namespace qf {

struct Derived;

// Each app's written reviews, grouped once per refresh so that counting an app's new reviews
// reads only that app's.
using ReviewsByApp = QHash<QString, Rows<CustomerReview>>;
ReviewsByApp groupReviewsByApp(const Rows<CustomerReview>& reviews);

// What is new for an app since the user last looked at it: reviews, suggestion progress and
// fix results.
int needsALookCount(const QString& appleID, const ReviewsByApp& reviews, const Derived& d, const News::AppSeen& seen);

// The apps in the order: larger figures first, apps without a figure after, ties by name.
Rows<TrackedApp> sortedApps(const Rows<TrackedApp>& apps, AppOrder order, const Derived& d,
                            const QHash<QString, int>& needsALook, const icu::Locale& locale = userLocale());

// The figure behind the order, to follow the app's name in its tooltip: " · 3 new",
// " · no sales data"; empty for the name order.
QString appSubtitle(const QString& appleID, AppOrder order, const Derived& d, int needsALook,
                    const icu::Locale& locale = userLocale());

} // namespace qf
