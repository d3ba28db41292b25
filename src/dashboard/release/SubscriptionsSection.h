#pragma once

#include "dashboard/lifetime/LifetimeModel.h"
#include "dashboard/release/SubscriptionModel.h"
#include "insight/InsightTypes.h"
#include "insight/SubscriptionRows.h"
#include "platform/Locale.h"

#include <QList>

#include <unicode/locid.h>

class QWidget;

// How a release moved the app's subscriptions: the header row over a panel with the Get them,
// Keep them and Result columns and, when proceeds rose with a price increase, why.

namespace qf {

class DashboardState;

// The column of one group: the funnel, the keep view, the Result view or the plain grid;
// null for a group without rows.
QWidget* subscriptionGroup(SubscriptionRow::Group group, const QList<SubscriptionRow>& rows,
                           const ReleaseEvent& event, const QList<PayingPoint>& paying, const MoneyFormat& money,
                           const icu::Locale& locale = userLocale());

// Reads the paying subscribers and the base currency from the published value.
QWidget* subscriptionsSection(DashboardState& state, const QList<SubscriptionRow>& rows, const ReleaseEvent& event,
                              QWidget* parent = nullptr, const icu::Locale& locale = userLocale());

// The same section from the published value itself.
QWidget* subscriptionsSection(const Derived& d, const QList<SubscriptionRow>& rows, const ReleaseEvent& event,
                              QWidget* parent = nullptr, const icu::Locale& locale = userLocale());

} // namespace qf
