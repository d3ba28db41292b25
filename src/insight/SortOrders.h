#pragma once

#include "insight/InsightTypes.h"
#include "insight/Milestones.h"
#include "store/Entities.h"
#include "store/ReportEntities.h"

#include <QDateTime>
#include <QHash>
#include <QList>
#include <QString>
#include <QtGlobal>

#include <utility>
#include <vector>

// The fixed orders of the dashboard's lists. Every sort is stable and in place: elements that
// compare equal keep the order they came in.

namespace qf {

// By the number at the end of the id, largest first; an id without one counts 0.
void sortMilestonesByNumber(QList<Milestone>& milestones);

// Larger count first, equal counts by key in plain UTF-16 order.
bool countThenKeyOrder(const DailyBreakdown& a, const DailyBreakdown& b);
void sortBreakdownsByCount(std::vector<DailyBreakdown>& rows);
void sortBreakdownsByCount(Rows<DailyBreakdown>& rows);

// (name, count): largest count first.
void sortByCountDescending(std::vector<std::pair<QString, qint64>>& pairs);

// (release, position on the chart): smallest position first.
void sortReleasesByPosition(std::vector<std::pair<ReleaseEvent, double>>& releases);

// (day, paying subscribers): earliest day first.
void sortPayingDaysOldestFirst(std::vector<std::pair<QDateTime, qint64>>& days);

// (key, date): latest date first.
void sortByDateNewestFirst(std::vector<std::pair<QString, QDateTime>>& entries);

// (day key, version): latest day first. Day keys order as plain text.
void sortReleaseDaysNewestFirst(std::vector<std::pair<QString, QString>>& days);

// Each territory's reviews, in the order given.
QHash<QString, Rows<CustomerReview>> groupReviewsByTerritory(const Rows<CustomerReview>& reviews);

} // namespace qf
