/*
 * Checks that the demo data depends only on the moment it is generated for. generateAt() builds a
 * store with the clock pinned, and the tests compare two such stores: for the same moment the
 * dumps must match to the byte and hit the stored digest, and for moments a day apart the dates
 * must move by one day while the amounts change.
 */
#include "DemoDump.h"

#include "demo/DemoData.h"
#include "platform/Clock.h"
#include "store/DayKey.h"
#include "store/Entities.h"
#include "store/ModelContainer.h"
#include "store/ModelContext.h"
#include "store/ReportEntities.h"

#include <gtest/gtest.h>

#include <QSet>

#include <algorithm>
#include <memory>

namespace qf {
namespace {

// Members are destroyed in reverse order, so the context goes before the container it came from.
// Keep the container first.
struct Generated
{
    std::shared_ptr<ModelContainer> container;
    std::unique_ptr<ModelContext> context;
};

// The clock is pinned only around generateDemoData() and handed back before returning. The second
// makeContext() replaces the generating context, so the tests read through one that did not create
// the rows.
Generated generateAt(const QDateTime& now)
{
    setClockForTesting([now] { return now; });
    Generated made{ModelContainer::inMemory(), nullptr};
    made.context = made.container->makeContext();
    generateDemoData(*made.context);
    setClockForTesting({});
    made.context = made.container->makeContext();
    return made;
}

// Distinct days in ascending order, so the comparison ignores how many rows a day has and the
// order they were fetched in.
template <class T>
QStringList sortedDays(ModelContext& context)
{
    QSet<QString> days;
    for (const auto& row : context.fetch<T>())
        days.insert(row->day);
    QStringList sorted(days.begin(), days.end());
    std::sort(sorted.begin(), sorted.end());
    return sorted;
}

QStringList shifted(QStringList days, qint64 by)
{
    for (QString& day : days)
        day = shiftDay(day, by);
    return days;
}

TEST(DemoDumpTest, SameMomentSameBits)
{
    const Generated first = generateAt(test::demoReferenceMoment());
    const Generated second = generateAt(test::demoReferenceMoment());
    const QByteArray dump = test::demoDump(*first.context);
    EXPECT_EQ(dump, test::demoDump(*second.context));
    // Counts newline bytes: the one that ends each record, plus any inside a text value.
    EXPECT_EQ(dump.count('\n'), 18510);
    // Changes only when the demo data set is meant to change.
    EXPECT_EQ(test::demoDumpDigest(*first.context).toStdString(), test::kDemoReferenceDigest);
}

TEST(DemoDumpTest, TheNextDayMovesEveryDateByOneDay)
{
    const Generated today = generateAt(test::demoReferenceMoment());
    const Generated tomorrow = generateAt(test::demoReferenceMoment().addDays(1));
    ModelContext& a = *today.context;
    ModelContext& b = *tomorrow.context;

    EXPECT_EQ(shifted(sortedDays<SalesRow>(a), 1), sortedDays<SalesRow>(b));
    EXPECT_EQ(shifted(sortedDays<SubscriptionDay>(a), 1), sortedDays<SubscriptionDay>(b));
    EXPECT_EQ(shifted(sortedDays<SubscriptionEvent>(a), 1), sortedDays<SubscriptionEvent>(b));
    EXPECT_EQ(shifted(sortedDays<DailyEngagement>(a), 1), sortedDays<DailyEngagement>(b));
    EXPECT_EQ(shifted(sortedDays<DailyBreakdown>(a), 1), sortedDays<DailyBreakdown>(b));
    EXPECT_EQ(shifted(sortedDays<RatingSnapshot>(a), 1), sortedDays<RatingSnapshot>(b));

    const auto reviewsA = a.fetch<CustomerReview>();
    const auto reviewsB = b.fetch<CustomerReview>();
    // The loop below indexes both lists with one counter, so unequal sizes must stop the test
    // here.
    ASSERT_EQ(reviewsA.size(), reviewsB.size());
    for (size_t i = 0; i < reviewsA.size(); ++i) {
        EXPECT_EQ(shiftDay(reviewsA[i]->day, 1), reviewsB[i]->day);
        // A missing reply day and an empty one count as the same. The optional is dereferenced
        // only once it is known to hold text, and an empty day is never shifted.
        EXPECT_EQ(reviewsA[i]->replyDay.value_or(QString()).isEmpty() ? QString() : shiftDay(*reviewsA[i]->replyDay, 1),
                  reviewsB[i]->replyDay.value_or(QString()));
    }

    const auto recordsA = a.fetch<SuggestionRecord>();
    const auto recordsB = b.fetch<SuggestionRecord>();
    ASSERT_EQ(recordsA.size(), recordsB.size());
    // These two columns are moments, not day keys, so they are formatted to days first and a
    // difference in the time of day alone does not show.
    const DayFormatter& days = dayFormatter();
    for (size_t i = 0; i < recordsA.size(); ++i) {
        EXPECT_EQ(shiftDay(days.format(recordsA[i]->firstSeen), 1), days.format(recordsB[i]->firstSeen));
        EXPECT_EQ(shiftDay(days.format(*recordsA[i]->resolvedAt), 1), days.format(*recordsB[i]->resolvedAt));
    }

    // The weekday and season weights move with the dates, so the amounts differ.
    EXPECT_NE(test::demoDump(a), test::demoDump(b));
}

} // namespace
} // namespace qf
