#pragma once

#include "insight/InsightTypes.h"
#include "insight/Suggestion.h"
#include "platform/Locale.h"
#include "store/ReportEntities.h"

#include <QList>
#include <QMap>
#include <QString>

#include <optional>
#include <unicode/locid.h>

namespace qf {

// The two periods the money rules compare: the most recent whole weeks of an app's sales and
// as many weeks just before them.
struct MoneyPeriods {
    int weeks = 1;
    QString earlierFirst;
    QString earlierLast;
    QString recentFirst;
    QString recentLast;
    QString phrase;      // "the last week", "the last 2 weeks"
    QString beforeLabel; // "Week before", "2 weeks before"
    QString afterLabel;  // "Last week", "Last 2 weeks"
    QString lastDay;

    bool inEarlier(const QString& day) const { return day >= earlierFirst && day <= earlierLast; }
    bool inRecent(const QString& day) const { return day >= recentFirst && day <= recentLast; }
};

// From the first and last sales day; nothing when they span under 14 days.
std::optional<MoneyPeriods> moneyPeriods(const QString& firstDay, const QString& lastDay);

// Active plus paid-offer subscriptions on the period's last day with subscription rows, over
// all of the app's rows of that day; nothing when the period has none.
std::optional<double> payingSubscribersOnLastDay(const Rows<SubscriptionDay>& days, const QString& first,
                                                 const QString& last);

namespace Brain {

// Per app, in this order and each at most once: "money.refunds", "money.priceIncrease",
// "money.billing".
QMap<QString, QList<Suggestion>> suggestMoney(const Rows<SalesRow>& sales, const Rows<SubscriptionEvent>& events,
                                              const Rows<SubscriptionDay>& days,
                                              const QMap<QString, QString>& appNames,
                                              const icu::Locale& locale = userLocale());

} // namespace Brain
} // namespace qf
