/*
 * Orders lists in place and buckets reviews by territory. The sorts are independent of one another
 * and keep no state; each hands std::stable_sort a strict comparison, so swapping < for <= or >
 * for >= would break its contract. Only the breakdown order has a tie-break of its own; in the
 * others ties stay as they arrived, so the caller's input order shows through.
 */
#include "insight/SortOrders.h"

#include <algorithm>

namespace qf {
namespace {

// An id without a number gets key 0, so the descending sort puts it after the positive ones
// instead of failing.
qint64 milestoneKey(const Milestone& milestone)
{
    return Milestone::number(milestone).value_or(0);
}

} // namespace

void sortMilestonesByNumber(QList<Milestone>& milestones)
{
    std::stable_sort(milestones.begin(), milestones.end(),
                     [](const Milestone& a, const Milestone& b) { return milestoneKey(a) > milestoneKey(b); });
}

// Counts 5 "b", 5 "a" and 7 "c" come out as c, a, b.
bool countThenKeyOrder(const DailyBreakdown& a, const DailyBreakdown& b)
{
    if (a.count != b.count)
        return a.count > b.count;
    // QString's operator< compares UTF-16 units, without locale rules.
    return a.key < b.key;
}

void sortBreakdownsByCount(std::vector<DailyBreakdown>& rows)
{
    std::stable_sort(rows.begin(), rows.end(), countThenKeyOrder);
}

// Rows elements are dereferenced first, so both overloads share one comparison and cannot drift
// apart.
void sortBreakdownsByCount(Rows<DailyBreakdown>& rows)
{
    std::stable_sort(rows.begin(), rows.end(),
                     [](const auto& a, const auto& b) { return countThenKeyOrder(*a, *b); });
}

void sortByCountDescending(std::vector<std::pair<QString, qint64>>& pairs)
{
    std::stable_sort(pairs.begin(), pairs.end(), [](const auto& a, const auto& b) { return a.second > b.second; });
}

void sortReleasesByPosition(std::vector<std::pair<ReleaseEvent, double>>& releases)
{
    std::stable_sort(releases.begin(), releases.end(),
                     [](const auto& a, const auto& b) { return a.second < b.second; });
}

void sortPayingDaysOldestFirst(std::vector<std::pair<QDateTime, qint64>>& days)
{
    std::stable_sort(days.begin(), days.end(), [](const auto& a, const auto& b) { return a.first < b.first; });
}

void sortByDateNewestFirst(std::vector<std::pair<QString, QDateTime>>& entries)
{
    std::stable_sort(entries.begin(), entries.end(),
                     [](const auto& a, const auto& b) { return a.second > b.second; });
}

void sortReleaseDaysNewestFirst(std::vector<std::pair<QString, QString>>& days)
{
    std::stable_sort(days.begin(), days.end(), [](const auto& a, const auto& b) { return a.first > b.first; });
}

QHash<QString, Rows<CustomerReview>> groupReviewsByTerritory(const Rows<CustomerReview>& reviews)
{
    QHash<QString, Rows<CustomerReview>> groups;
    // Appending in input order keeps each group's order; the hash itself gives territories in no
    // particular order.
    for (const auto& review : reviews)
        groups[review->territory].push_back(review);
    return groups;
}

} // namespace qf
