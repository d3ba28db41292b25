#pragma once

#include "dashboard/lifetime/WholeAppChartModel.h"
#include "insight/InsightTypes.h"
#include "insight/LifetimeTypes.h"
#include "insight/Milestones.h"

#include <QDateTime>
#include <QList>
#include <QString>

#include <memory>

#include <unicode/calendar.h>
#include <unicode/locid.h>

// Small hand-made lives of an app for the history card's tests, screenshots and benchmark.

namespace qf::test {

const icu::Locale& usEnglish();

// Midnight and noon of the day in California.
QDateTime dayAt(const QString& key);
QDateTime noonAt(const QString& key);

// The Pacific calendar with weeks starting on the day given.
std::unique_ptr<icu::Calendar> weeksFrom(UCalendarDaysOfWeek first);

// The same downloads and proceeds on every day from first to last, both included.
Lifetime steadyLifetime(const QString& firstDay, const QString& lastDay, qint64 downloads, double proceeds);

ReleaseEvent releaseOn(const QString& version, const QString& liveDay, Verdict verdict = Verdict::improved);
Milestone reachedOn(const QString& id, const QString& title, const QString& day);

// A livelier app: daily downloads and proceeds that rise and fall from the first day to the day
// before `today`, optionally paying subscribers and cancellations, a release every
// `releaseEvery` days (newest first, as the page hands them, verdicts in turn) and `milestones`
// journey steps spread over its life (newest first, as the journey lists them).
struct HistoryApp
{
    Lifetime lifetime;
    QList<ReleaseEvent> events;
    QList<Milestone> journey;
};
HistoryApp historyApp(const QString& appleID, const QString& firstDay, const QString& today, bool subscriptions,
                      int releaseEvery, int milestones);

// Two-decimal dollars, as the page's money formatter gives them.
MoneyFormat dollars();

} // namespace qf::test
