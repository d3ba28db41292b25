#pragma once

#include "dashboard/lifetime/LifetimeModel.h"
#include "dashboard/release/SubscriptionModel.h"
#include "insight/InsightTypes.h"
#include "platform/Locale.h"

#include <QList>

#include <unicode/locid.h>

class QWidget;

// The Result column: monthly recurring revenue and paying subscribers at the end of each
// window, over a small line of the paying subscribers with the live day marked.

namespace qf {

class ChartView;

// "Paying subscribers <before> →", then the after value, semibold, in the row's change colour.
QWidget* payingLine(const SubscriptionRow& row, const icu::Locale& locale = userLocale());

// The series as a teal line, 90 high, the live day as a coral rule labelled with the version.
ChartView* payingChart(const QList<PayingPoint>& series, const ReleaseEvent& event,
                       const icu::Locale& locale = userLocale());

QWidget* subscriptionResult(const QList<SubscriptionRow>& groupRows, const ReleaseEvent& event,
                            const QList<PayingPoint>& series, const MoneyFormat& money,
                            const icu::Locale& locale = userLocale());

} // namespace qf
