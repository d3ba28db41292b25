/*
 * Splits flat lists into hashes of lists, so that the rows of one app, version or metric and day
 * can be looked up together. Each public function only supplies the key to groupBy, which counts,
 * reserves and then fills.
 */
#include "insight/RowGroups.h"

namespace qf {

namespace {

// Key appears only in the return type and cannot be deduced, so callers name it. keyOf runs twice
// per row and must give the same key both times.
template <class Key, class Container, class KeyOf>
QHash<Key, Container> groupBy(const Container& rows, KeyOf keyOf)
{
    // Sized first: grown by doubling, the lists of a million rows would keep a third spare.
    QHash<Key, qsizetype> sizes;
    // Rows keyed A, B, A give A = 2 and B = 1.
    for (const auto& row : rows)
        ++sizes[keyOf(row)];
    QHash<Key, Container> groups;
    groups.reserve(sizes.size());
    // Creates every group up front, so the filling pass adds no keys and no list outgrows its
    // reservation.
    for (auto it = sizes.cbegin(); it != sizes.cend(); ++it)
        groups[it.key()].reserve(it.value());
    for (const auto& row : rows)
        groups[keyOf(row)].push_back(row);
    return groups;
}

} // namespace

QHash<QString, Rows<RatingSnapshot>> ratingsByApp(const Rows<RatingSnapshot>& rows)
{
    return groupBy<QString>(rows, [](const auto& row) { return row->appleID; });
}

QHash<QString, QList<ReleaseEvent>> eventsByApp(const QList<ReleaseEvent>& events)
{
    // Events are held by value, so each group gets copies of them.
    return groupBy<QString>(events, [](const ReleaseEvent& event) { return event.appleID; });
}

QHash<QString, Rows<DailyBreakdown>> breakdownsByApp(const Rows<DailyBreakdown>& rows)
{
    return groupBy<QString>(rows, [](const auto& row) { return row->appleID; });
}

QHash<QString, Rows<CustomerReview>> reviewsByApp(const Rows<CustomerReview>& rows)
{
    return groupBy<QString>(rows, [](const auto& row) { return row->appleID; });
}

QHash<QString, Rows<SubscriptionEvent>> subscriptionEventsByApp(const Rows<SubscriptionEvent>& rows)
{
    return groupBy<QString>(rows, [](const auto& row) { return row->appleID; });
}

QHash<QString, Rows<SubscriptionDay>> subscriptionDaysByApp(const Rows<SubscriptionDay>& rows)
{
    return groupBy<QString>(rows, [](const auto& row) { return row->appleID; });
}

QHash<QString, Rows<VersionLocalization>> localizationsByVersion(const Rows<VersionLocalization>& rows)
{
    return groupBy<QString>(rows, [](const auto& row) { return row->versionID; });
}

QHash<QPair<QString, QString>, Rows<DailyBreakdown>>
breakdownsByMetricAndDay(const Rows<DailyBreakdown>& rows)
{
    // Both parts must match: one metric on two days makes two groups.
    return groupBy<QPair<QString, QString>>(rows,
                                            [](const auto& row) { return qMakePair(row->metric, row->day); });
}

} // namespace qf
