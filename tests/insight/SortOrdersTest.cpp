/*
 * Checks the order each sort helper gives, and above all what happens to elements that compare
 * equal. Each test builds a short list with ties in it, sorts it in place and reduces it to
 * strings through keys or firsts, so that one comparison covers the whole order. Tied elements
 * carry a distinct label, because a swap between them would not show otherwise. The last test
 * covers grouping, where the incoming order has to survive inside each group.
 */
#include "insight/SortOrders.h"

#include <QDateTime>

#include <gtest/gtest.h>

namespace qf {
namespace {

// Maps each element through key, in list order. The callable must return something a QStringList
// can take, which is why numbers are turned into strings by the callers.
template <class T, class Key>
QStringList keys(const T& list, Key key)
{
    QStringList out;
    for (const auto& element : list)
        out.append(key(element));
    return out;
}

QStringList firsts(const std::vector<std::pair<QString, qint64>>& pairs)
{
    return keys(pairs, [](const auto& p) { return p.first; });
}

TEST(SortOrdersTest, MilestonesByTheNumberAtTheEndOfTheirId)
{
    // The number is read after the last dot, with its sign: "x..250" counts 250, "f.+7" counts 7
    // and "e.-3" counts -3. The order is numeric, since as text "250" would come before "1000" in
    // a descending list.
    QList<Milestone> milestones;
    for (const char* id : {"a.100", "b.5000", "c.first", "x.", "d.1000", "x..250", "e.-3", "f.+7"}) {
        Milestone m;
        m.id = QString::fromLatin1(id);
        milestones.append(m);
    }
    sortMilestonesByNumber(milestones);
    // Words and a trailing dot count 0 and keep their order between the positive and the negative.
    EXPECT_EQ(keys(milestones, [](const Milestone& m) { return m.id; }),
              QStringList({"b.5000", "d.1000", "x..250", "a.100", "f.+7", "c.first", "x.", "e.-3"}));
}

TEST(SortOrdersTest, BreakdownsByCountThenKey)
{
    std::vector<DailyBreakdown> rows;
    for (const auto& [key, count] : {std::pair{"US", 3}, {"DE", 5}, {"AT", 3}, {"at", 3}, {"US", 3}}) {
        rows.emplace_back(QStringLiteral("1"), QStringLiteral("2024-06-01"), QStringLiteral("ratings.territory"),
                          QString::fromLatin1(key), count);
    }
    // Marks the second US row. Key and count are the same as in the first, so only the app id
    // tells the two apart after sorting.
    rows[4].appleID = QStringLiteral("second");
    // Copied before the first sort, so the overload for shared pointers starts from the same
    // unsorted order.
    Rows<DailyBreakdown> shared;
    for (const DailyBreakdown& row : rows)
        shared.push_back(std::make_shared<DailyBreakdown>(row));

    sortBreakdownsByCount(rows);
    // Capitals sort before small letters in plain UTF-16 order; equal rows keep their order.
    EXPECT_EQ(keys(rows, [](const DailyBreakdown& r) { return r.key; }), QStringList({"DE", "AT", "US", "US", "at"}));
    // Index 3 is the second of the two US rows; finding the marked one there shows that the tie
    // was not swapped.
    EXPECT_EQ(rows[3].appleID, QStringLiteral("second"));

    sortBreakdownsByCount(shared);
    EXPECT_EQ(keys(shared, [](const auto& r) { return r->key; }), QStringList({"DE", "AT", "US", "US", "at"}));
    // Equal rows must not come before each other. A comparison that returned true here would break
    // the strict weak ordering that standard sorts require.
    EXPECT_FALSE(countThenKeyOrder(rows[2], rows[3]));
}

TEST(SortOrdersTest, CountDescendingIsStable)
{
    // "a" and "b" tie at 2 and must stay in this order behind "c" with 9.
    std::vector<std::pair<QString, qint64>> pairs{{"a", 2}, {"b", 2}, {"c", 9}};
    sortByCountDescending(pairs);
    EXPECT_EQ(firsts(pairs), QStringList({"c", "a", "b"}));
}

TEST(SortOrdersTest, PositionsAndDatesInTheirDirections)
{
    std::vector<std::pair<ReleaseEvent, double>> releases;
    for (const auto& [id, x] : {std::pair{"late", 30.0}, {"early", 10.0}, {"late too", 30.0}}) {
        ReleaseEvent event;
        event.id = QString::fromLatin1(id);
        releases.emplace_back(event, x);
    }
    // Ascending by the double, not by the event: 10 comes first, and the two events at 30 stay as
    // they came.
    sortReleasesByPosition(releases);
    EXPECT_EQ(keys(releases, [](const auto& r) { return r.first.id; }), QStringList({"early", "late", "late too"}));

    const auto day = [](int d) { return QDateTime(QDate(2024, 6, d), QTime(0, 0), Qt::UTC); };
    // The second number is the place in the incoming list. Days 1, 2, 3, 3 therefore read as 2, 4,
    // 1, 3, with both entries of day 3 in their first order.
    std::vector<std::pair<QDateTime, qint64>> paying{{day(3), 1}, {day(1), 2}, {day(3), 3}, {day(2), 4}};
    sortPayingDaysOldestFirst(paying);
    EXPECT_EQ(keys(paying, [](const auto& p) { return QString::number(p.second); }), QStringList({"2", "4", "1", "3"}));

    std::vector<std::pair<QString, QDateTime>> checks{{"a", day(1)}, {"b", day(3)}, {"c", day(1)}, {"d", day(2)}};
    // The opposite direction, but ties are still not reversed: "a" stays before "c" on day 1.
    sortByDateNewestFirst(checks);
    EXPECT_EQ(keys(checks, [](const auto& p) { return p.first; }), QStringList({"b", "d", "a", "c"}));
}

TEST(SortOrdersTest, ReleaseDaysNewestFirstKeepSameDayOrder)
{
    // Here the days are strings. Zero-padded year-month-day keys sort as text in the same order as
    // the dates they name.
    std::vector<std::pair<QString, QString>> days{
        {"2024-05-01", "1.0"}, {"2024-06-10", "1.1"}, {"2024-06-10", "1.2"}};
    sortReleaseDaysNewestFirst(days);
    EXPECT_EQ(keys(days, [](const auto& p) { return p.second; }), QStringList({"1.1", "1.2", "1.0"}));
}

TEST(SortOrdersTest, EmptyAndSingleListsStayAsTheyAre)
{
    std::vector<std::pair<QString, qint64>> none;
    sortByCountDescending(none);
    EXPECT_TRUE(none.empty());
    std::vector<std::pair<QString, qint64>> one{{"only", 1}};
    sortByCountDescending(one);
    EXPECT_EQ(firsts(one), QStringList({"only"}));

    std::vector<std::pair<QString, QString>> noDays;
    sortReleaseDaysNewestFirst(noDays);
    EXPECT_TRUE(noDays.empty());
    QList<Milestone> noMilestones;
    sortMilestonesByNumber(noMilestones);
    EXPECT_TRUE(noMilestones.isEmpty());
}

TEST(SortOrdersTest, ReviewsGroupByTerritoryInIncomingOrder)
{
    // No reviews give no groups, not one group with an empty list.
    EXPECT_TRUE(groupReviewsByTerritory({}).isEmpty());

    Rows<CustomerReview> reviews;
    for (const auto& [id, territory] : {std::pair{"r1", "US"}, {"r2", "DE"}, {"r3", "US"}, {"r4", "US"}}) {
        reviews.push_back(std::make_shared<CustomerReview>(QString::fromLatin1(id), QStringLiteral("1"),
                                                           QStringLiteral("2024-06-01"), 5, QString::fromLatin1(territory),
                                                           QString(), QString()));
    }
    const auto groups = groupReviewsByTerritory(reviews);
    // The size is checked as well, because value() returns an empty list for a territory that is
    // absent and would not reveal an extra group.
    EXPECT_EQ(groups.size(), 2);
    // r2 stood between r1 and r3 on the way in; taking it out must not disturb the others.
    EXPECT_EQ(keys(groups.value("US"), [](const auto& r) { return r->reviewID; }), QStringList({"r1", "r3", "r4"}));
    EXPECT_EQ(keys(groups.value("DE"), [](const auto& r) { return r->reviewID; }), QStringList({"r2"}));
}

} // namespace
} // namespace qf
