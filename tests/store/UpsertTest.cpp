#include "StoreTestSupport.h"

#include "store/Entities.h"
#include "store/ReportEntities.h"

#include <functional>

namespace qf::test {
namespace {

using UpsertTest = StoreTest;

TEST_F(UpsertTest, InsertOverStoredKeyKeepsOneRowAndItsIdentity)
{
    auto first = std::make_shared<AppVersion>("v1", "1", "1.0", "PREPARE_FOR_SUBMISSION");
    context->insert(first);
    context->save();
    const PersistentID id = first->persistentID();
    ASSERT_TRUE(id.isValid());

    auto second = std::make_shared<AppVersion>("v1", "1", "1.0", "READY_FOR_SALE");
    second->createdDate = QDateTime::fromMSecsSinceEpoch(1'600'000'000'000, Qt::UTC);
    context->insert(second);
    context->save();

    EXPECT_EQ(second->persistentID(), id); // the update kept the row
    EXPECT_TRUE(*first == *second);
    auto other = container->makeContext();
    const auto rows = other->fetch<AppVersion>();
    ASSERT_EQ(rows.size(), 1u);
    EXPECT_EQ(rows[0]->state, "READY_FOR_SALE");
    EXPECT_EQ(rows[0]->createdDate, second->createdDate);
    EXPECT_EQ(rows[0]->persistentID().row, id.row);
    EXPECT_EQ(rawInt(path, "SELECT rowid FROM AppVersion"), id.row);
}

TEST_F(UpsertTest, EqualityIsIdentityNotValues)
{
    auto a = std::make_shared<TrackedApp>("1", "com.a", "Alpha");
    auto b = std::make_shared<TrackedApp>("2", "com.a", "Alpha");
    auto twin = std::make_shared<TrackedApp>("1", "com.a", "Alpha");
    EXPECT_TRUE(*a == *a);
    EXPECT_FALSE(*a == *twin); // unsaved objects equal only themselves
    context->insert(a);
    context->insert(b);
    context->save();
    EXPECT_FALSE(*a == *b);
    auto other = container->makeContext();
    auto fetched = other->fetchFirst(Query<TrackedApp>().where(&TrackedApp::appleID, "1"));
    EXPECT_NE(fetched.get(), a.get()); // each context has its own object for the row
    EXPECT_TRUE(*fetched == *a);
    TrackedApp copy = *fetched; // a copy is a new, unsaved object
    EXPECT_FALSE(copy == *fetched);
}

struct KeyCase {
    const char* name;
    std::function<void(ModelContext&)> insertBoth;
    std::function<qint64(ModelContext&)> count;
    qint64 rows;
};

class UniqueKeyTest : public StoreTest, public ::testing::WithParamInterface<KeyCase> {};

TEST_P(UniqueKeyTest, StoresTheExpectedNumberOfRows)
{
    GetParam().insertBoth(*context);
    EXPECT_EQ(GetParam().count(*context), GetParam().rows) << "unsaved";
    context->save();
    EXPECT_EQ(GetParam().count(*container->makeContext()), GetParam().rows) << "saved";
}

template <class T>
std::function<qint64(ModelContext&)> countOf()
{
    return [](ModelContext& c) { return c.count<T>(); };
}

std::shared_ptr<SubscriptionEvent> event(const QString& name, const QString& reason, qint64 quantity)
{
    return std::make_shared<SubscriptionEvent>("1", "2024-01-01", "s1", name, "Cancel", reason, "", "2023-01-01",
                                               "US", quantity);
}

std::shared_ptr<SubscriptionDay> subscriptionDay(const QString& currency)
{
    return std::make_shared<SubscriptionDay>("1", "2024-01-01", "s1", "Pro", "US", currency, 1, 0, 0, 0, 0, 4.99);
}

INSTANTIATE_TEST_SUITE_P(
    Entities, UniqueKeyTest,
    ::testing::Values(
        KeyCase{"AppInfoSnapshotKeepsDuplicates",
                [](ModelContext& c) {
                    const QDateTime seen = QDateTime::fromMSecsSinceEpoch(0, Qt::UTC);
                    c.insert(std::make_shared<AppInfoSnapshot>("1", "en-US", "Alpha", "Fast", seen));
                    c.insert(std::make_shared<AppInfoSnapshot>("1", "en-US", "Alpha", "Fast", seen));
                },
                countOf<AppInfoSnapshot>(), 2},
        KeyCase{"SalesRowsDifferingInProductNameShareAKey",
                [](ModelContext& c) {
                    for (const char* name : {"Old", "New"}) {
                        auto row = std::make_shared<SalesRow>("1", "2024-01-01", "1.0", "IA1", "USD", 1, 0.7);
                        row->productName = name;
                        c.insert(row);
                    }
                },
                countOf<SalesRow>(), 1},
        KeyCase{"SalesRowsInTwoCountriesAreTwoRows",
                [](ModelContext& c) {
                    for (const char* country : {"US", "DE"}) {
                        auto row = std::make_shared<SalesRow>("1", "2024-01-01", "1.0", "1", "USD", 1, 0.7);
                        row->country = country;
                        c.insert(row);
                    }
                },
                countOf<SalesRow>(), 2},
        KeyCase{"SubscriptionEventsDifferingInQuantityOrNameShareAKey",
                [](ModelContext& c) {
                    c.insert(event("Pro", "Price", 1));
                    c.insert(event("Pro Monthly", "Price", 4));
                },
                countOf<SubscriptionEvent>(), 1},
        KeyCase{"SubscriptionEventsDifferingInReasonAreTwoRows",
                [](ModelContext& c) {
                    c.insert(event("Pro", "Price", 1));
                    c.insert(event("Pro", "Other", 1));
                },
                countOf<SubscriptionEvent>(), 2},
        KeyCase{"SubscriptionDayPerCurrency",
                [](ModelContext& c) {
                    c.insert(subscriptionDay("USD"));
                    c.insert(subscriptionDay("EUR"));
                },
                countOf<SubscriptionDay>(), 2},
        KeyCase{"SuggestionRecordKeyIsAppAndRule",
                [](ModelContext& c) {
                    const QDateTime seen = QDateTime::fromMSecsSinceEpoch(0, Qt::UTC);
                    c.insert(std::make_shared<SuggestionRecord>("1", "reviews.unanswered", "A", seen, 1));
                    c.insert(std::make_shared<SuggestionRecord>("1", "reviews.unanswered", "B", seen, 2));
                    c.insert(std::make_shared<SuggestionRecord>("2", "reviews.unanswered", "A", seen, 1));
                },
                countOf<SuggestionRecord>(), 2}),
    [](const auto& info) { return std::string(info.param.name); });

} // namespace
} // namespace qf::test
