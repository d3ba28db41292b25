#pragma once

#include "derived/Derived.h"
#include "derived/DerivedCaches.h"
#include "fx/RateTable.h"
#include "store/ReportEntities.h"

#include <QHash>
#include <QString>

// The analytics rows turned into each lifetime's devices, referrers and channels, and into the
// per-release measures of the derived value.

namespace qf {

// The subscription rows of one app, as the release tables read them.
struct AppSubscriptionRows
{
    QHash<QString, Rows<SubscriptionDay>> days;
    QHash<QString, Rows<SubscriptionEvent>> events;
};

// Devices over the year up to each app's latest device day, referrers and channels over all
// days. Apps without a lifetime are left alone.
void enrichLifetimes(QHash<QString, Lifetime>& lifetime, const QHash<QString, Rows<DailyBreakdown>>& breakdownsByApp,
                     const ReferrerNames& referrerNames, const FX::RateTable& fxTable);

// Replaces the seven release-keyed maps of `value` from its events: usage up to the next release
// (or today), usage and first-week deletions around the live day, and the after window's devices,
// referrers, channels and subscription table.
void measureReleases(Derived& value, const QHash<QString, Rows<DailyBreakdown>>& breakdownsByApp,
                     const AppSubscriptionRows& subscriptions, const ReferrerNames& referrerNames,
                     const FX::RateTable& fxTable, const QString& today);

} // namespace qf
