/*
 * Checks the generated demo account row by row and against fixed totals. The suite generates once
 * under a pinned clock into an in-memory store and gives its tests a second context that reads the
 * saved rows back, so these tests must leave the shared rows unchanged. Days count back from
 * 2025-03-31, and daily rows end on the day before. Two tests work apart from that store: one
 * replays the random generator to count its steps, the other makes a save fail on a store file
 * locked by a second connection.
 */
#include "DemoDump.h"

#include "demo/DemoActivity.h"
#include "demo/DemoData.h"
#include "demo/DemoRandom.h"
#include "fx/RateTable.h"
#include "platform/Clock.h"
#include "store/DayKey.h"
#include "store/Entities.h"
#include "store/ModelContainer.h"
#include "store/ModelContext.h"
#include "store/ReportEntities.h"

#include "support/TempHome.h"

#include <gtest/gtest.h>
#include <sqlite3.h>

#include <QMap>
#include <QSet>

#include <algorithm>
#include <memory>

namespace qf {
namespace {

// One generation at the reference moment, shared by the tests of this file.
class DemoDataTest : public ::testing::Test
{
protected:
    static void SetUpTestSuite()
    {
        const QDateTime now = test::demoReferenceMoment();
        // The clock is pinned only while the data is made, so that days and moments come out the
        // same on every run, and is released before any test starts.
        setClockForTesting([now] { return now; });
        s_container = ModelContainer::inMemory();
        s_context = s_container->makeContext();
        generateDemoData(*s_context);
        setClockForTesting({});
        // Read back what was saved, not the objects still held.
        s_context = s_container->makeContext();
    }

    static void TearDownTestSuite()
    {
        // The context goes before the container that made it. Both are static, so without this
        // they would stay until the process ends.
        s_context.reset();
        s_container.reset();
    }

    static ModelContext& context() { return *s_context; }
    // Written out rather than read from the clock, so it must name the same day as
    // demoReferenceMoment(); change the two together.
    static QString today() { return QStringLiteral("2025-03-31"); }
    static QString yesterday() { return QStringLiteral("2025-03-30"); }

    static inline std::shared_ptr<ModelContainer> s_container;
    static inline std::unique_ptr<ModelContext> s_context;
};

TEST_F(DemoDataTest, RecordCounts)
{
    // These exact counts also back the tests that gather rows into a map by ID, where a duplicate
    // would silently replace the earlier row.
    EXPECT_EQ(context().count<TrackedApp>(), 3);
    EXPECT_EQ(context().count<AppVersion>(), 9);
    EXPECT_EQ(context().count<VersionLocalization>(), 14);
    EXPECT_EQ(context().count<AppInfoSnapshot>(), 3);
    EXPECT_EQ(context().count<RatingSnapshot>(), 40);
    EXPECT_EQ(context().count<CustomerReview>(), 13);
    EXPECT_EQ(context().count<SuggestionRecord>(), 4);
    EXPECT_EQ(context().count<ReleaseNote>(), 0);
    // Two a working day from nine days before the first day, and two on the last day, a Sunday.
    EXPECT_EQ(context().count<FXRate>(), 534);
}

TEST_F(DemoDataTest, EverySaleConvertsWithTheStoredRatesOfEitherDemoCurrency)
{
    const auto rates = context().fetch<FXRate>();
    for (const QString& base : {QStringLiteral("USD"), QStringLiteral("EUR")}) {
        SCOPED_TRACE(base.toStdString());
        std::vector<std::shared_ptr<FXRate>> ofBase;
        QString latest;
        for (const auto& rate : rates) {
            if (rate->base == base) {
                ofBase.push_back(rate);
                // Days are written year first with leading zeros, so the greatest text is the
                // latest day.
                latest = std::max(latest, rate->day);
            }
        }
        // Current as of yesterday: the demo's one refresh has nothing to fetch.
        EXPECT_EQ(latest, yesterday());
        const FX::RateTable table = FX::table(base, ofBase);
        qsizetype sold = 0;
        for (const auto& row : context().fetch<SalesRow>()) {
            // A row without proceeds needs no rate. The count of the others is checked after the
            // loop, as an empty fetch would otherwise pass.
            if (row->proceeds == 0)
                continue;
            ++sold;
            ASSERT_TRUE(FX::convert(row->proceeds, row->currency, row->day, table))
                << row->currency.text().toStdString() << " on " << row->day.text().toStdString();
        }
        EXPECT_GT(sold, 0);
    }
}

TEST_F(DemoDataTest, AppsCarryTheirCatalogAndIcon)
{
    const auto apps = context().fetch<TrackedApp>();
    ASSERT_EQ(apps.size(), 3u);
    // The apps are checked by position, so these lines depend on the order in which fetch returns
    // them.
    EXPECT_EQ(apps[0]->name, "Habit Garden");
    EXPECT_EQ(apps[0]->bundleID, "demo.habit");
    EXPECT_EQ(apps[0]->catalog.size(), 2);
    EXPECT_EQ(apps[1]->catalog, (QList<CatalogProduct>{{"910000003", "Pro Unlock", false}}));
    // An absent flag doesn't equal false, so this also requires the flag to be set.
    EXPECT_EQ(apps[2]->monetized, false);
    EXPECT_TRUE(apps[2]->catalog.isEmpty());
    for (const auto& app : apps) {
        EXPECT_FALSE(app->iconURL.has_value());
        ASSERT_TRUE(app->iconData.has_value()) << app->name.toStdString();
        // The first four bytes of the PNG signature. P is no hex digit, so the escape ends after
        // 89.
        EXPECT_TRUE(app->iconData->startsWith("\x89PNG"));
    }
}

TEST_F(DemoDataTest, VersionStatesAndListings)
{
    QMap<QString, QString> states;
    for (const auto& version : context().fetch<AppVersion>())
        states.insert(version->versionID, version->state);
    const QMap<QString, QString> expected{
        {"900000001-1.0", "REPLACED_WITH_NEW_VERSION"}, {"900000001-1.1", "REPLACED_WITH_NEW_VERSION"},
        {"900000001-1.2", "REPLACED_WITH_NEW_VERSION"}, {"900000001-1.3", "READY_FOR_DISTRIBUTION"},
        {"900000002-2.0", "REPLACED_WITH_NEW_VERSION"}, {"900000002-2.1", "READY_FOR_DISTRIBUTION"},
        {"900000002-2.2", "PREPARE_FOR_SUBMISSION"},    {"900000003-1.0", "REPLACED_WITH_NEW_VERSION"},
        {"900000003-1.1", "READY_FOR_DISTRIBUTION"},
    };
    // Comparing whole maps catches a missing or unexpected version as well as a wrong state.
    EXPECT_EQ(states, expected);

    QMap<QString, std::shared_ptr<VersionLocalization>> listings;
    for (const auto& listing : context().fetch<VersionLocalization>())
        listings.insert(listing->localizationID, listing);
    // App 900000002 has its English listing under en in version 2.0 but under en-US in 2.1, so the
    // short form must not appear here.
    EXPECT_FALSE(listings.contains("900000002-2.1-en"));
    for (const char* id : {"900000002-2.1-en-US", "900000002-2.1-it", "900000002-2.1-ja"})
        EXPECT_TRUE(listings.contains(QLatin1String(id))) << id;
    // On a missing key operator[] inserts a null pointer, so this listing is asserted to exist
    // before it is dereferenced.
    ASSERT_TRUE(listings.contains("900000002-2.2-en-US"));
    EXPECT_TRUE(listings["900000002-2.2-en-US"]->whatsNew.isEmpty());
    // The empty and repeated texts are part of the demo data: the draft 2.2 lacks a Japanese
    // description, and the Italian listing of 2.1 repeats the English one and has no release text.
    EXPECT_TRUE(listings["900000002-2.2-ja"]->appDescription.isEmpty());
    EXPECT_EQ(listings["900000002-2.1-it"]->appDescription, listings["900000002-2.1-en-US"]->appDescription);
    EXPECT_TRUE(listings["900000002-2.1-it"]->whatsNew.isEmpty());

    // Each release added one search word to the English listing.
    const struct {
        const char* id;
        qsizetype words;
    } keywords[] = {{"900000001-1.0-en", 6}, {"900000001-1.1-en", 7}, {"900000001-1.3-en", 9},
                    {"900000002-2.0-en", 2}, {"900000003-1.0-en", 3}, {"900000003-1.1-en", 4}};
    for (const auto& c : keywords) {
        ASSERT_TRUE(listings.contains(QLatin1String(c.id))) << c.id;
        // Words are counted by commas: "background,eraser" gives 2. An empty text would still
        // count as 1, because split then returns one empty piece.
        EXPECT_EQ(listings[QLatin1String(c.id)]->keywords.split(',').size(), c.words) << c.id;
    }
    EXPECT_EQ(listings["900000002-2.0-en"]->keywords, "background,eraser");
}

TEST_F(DemoDataTest, ReviewReplies)
{
    for (const auto& review : context().fetch<CustomerReview>()) {
        SCOPED_TRACE(review->reviewID.toStdString());
        // A pending reply counts as answered: demo-0 has its reply and reply day already. Only
        // demo-2 has neither.
        EXPECT_EQ(review->answered, review->reviewID != "demo-2");
        EXPECT_EQ(review->replyPending, review->reviewID == "demo-0");
        EXPECT_EQ(review->reply.has_value(), review->answered);
        if (review->answered)
            EXPECT_EQ(review->replyDay, shiftDay(review->day, 1));
        else
            EXPECT_FALSE(review->replyDay.has_value());
    }
    const auto unanswered = context().fetchFirst(Query<CustomerReview>().where(&CustomerReview::reviewID, "demo-2"));
    ASSERT_TRUE(unanswered);
    EXPECT_EQ(unanswered->rating, 2);
    EXPECT_EQ(unanswered->appleID, "900000002");
    // Eleven days before 2025-03-31 is 2025-03-20.
    EXPECT_EQ(unanswered->day, shiftDay(today(), -11));
}

TEST_F(DemoDataTest, DaysEndYesterdayAndOnlyTheClockMomentsAreNow)
{
    // This is 2024-03-31. Counting it and 2025-03-30, the span is 365 days, as no 29 February
    // falls inside it.
    const QString first = shiftDay(today(), -365);
    QSet<QString> salesDays;
    for (const auto& row : context().fetch<SalesRow>())
        salesDays.insert(row->day);
    EXPECT_EQ(salesDays.size(), 365);
    EXPECT_TRUE(salesDays.contains(first));
    EXPECT_TRUE(salesDays.contains(yesterday()));

    // Both ends belong to the range, and comparing the texts compares the dates, as in
    // "2024-12-31" < "2025-01-01".
    const auto inRange = [&](const QString& day) { return day >= first && day <= yesterday(); };
    for (const auto& row : context().fetch<SubscriptionEvent>()) {
        ASSERT_TRUE(inRange(row->day)) << row->day.toStdString();
        // An event may leave its original start empty; one that is given must lie in the same
        // range.
        ASSERT_TRUE(row->originalStart.isEmpty() || inRange(row->originalStart));
    }
    for (const auto& row : context().fetch<SubscriptionDay>())
        ASSERT_TRUE(inRange(row->day));
    for (const auto& row : context().fetch<DailyEngagement>())
        ASSERT_TRUE(inRange(row->day));
    for (const auto& row : context().fetch<DailyBreakdown>())
        ASSERT_TRUE(inRange(row->day));
    for (const auto& row : context().fetch<RatingSnapshot>())
        ASSERT_TRUE(inRange(row->day));
    for (const auto& row : context().fetch<CustomerReview>()) {
        EXPECT_TRUE(inRange(row->day));
        // Replies come a day after their review, so an answered review can be dated 2025-03-29 at
        // the latest.
        EXPECT_TRUE(!row->replyDay || inRange(*row->replyDay));
    }

    const QDateTime now = test::demoReferenceMoment();
    for (const auto& snapshot : context().fetch<AppInfoSnapshot>())
        EXPECT_EQ(snapshot->firstSeen, now);
    // Only the draft 2.2 carries a creation date; for the other versions it must be absent.
    for (const auto& version : context().fetch<AppVersion>())
        EXPECT_EQ(version->createdDate.has_value(), version->versionID == "900000002-2.2");
    const auto draft = context().fetchFirst(Query<AppVersion>().where(&AppVersion::versionID, "900000002-2.2"));
    ASSERT_TRUE(draft && draft->createdDate);
    EXPECT_EQ(*draft->createdDate, now);

    for (const auto& record : context().fetch<SuggestionRecord>()) {
        EXPECT_EQ(record->firstScore, 1.0);
        ASSERT_TRUE(record->resolvedAt);
        // Being resolved must lie before today and after the first sighting, so each record has a
        // span of positive length.
        EXPECT_LT(*record->resolvedAt, dayFormatter().parse(today()).value());
        EXPECT_LT(record->firstSeen, *record->resolvedAt);
    }
    const auto refunds = context().fetchFirst(Query<SuggestionRecord>().where(&SuggestionRecord::key, "money.refunds#demo"));
    ASSERT_TRUE(refunds);
    // First seen on 2025-03-19 and resolved on 2025-03-24, five days later.
    EXPECT_EQ(dayFormatter().format(refunds->firstSeen), shiftDay(today(), -12));
    EXPECT_EQ(dayFormatter().format(*refunds->resolvedAt), shiftDay(today(), -7));
}

TEST_F(DemoDataTest, SalesRowInvariants)
{
    // 2025-03-10 is the first day at the new amount: a unit of 910000001 brings 5.59 on 9 March
    // and 6.99 on 10 March.
    const QString priceRise = shiftDay(today(), -21);
    const auto rows = context().fetch<SalesRow>();
    qint64 refundOnlyDays = 0;
    QMap<QString, QList<std::shared_ptr<SalesRow>>> unlocksByDay;
    for (const auto& row : rows) {
        SCOPED_TRACE((row->day + " " + row->productName + " " + row->country).toStdString());
        // ASSERT ends the test at the first bad row, where EXPECT could print a failure for each
        // of thousands of rows.
        ASSERT_GE(row->refundUnits, 0);
        // Units and refunds are split apart, so a territory may have a refund without a sale.
        ASSERT_GE(row->grossUnits(), 0);
        // A row with neither a sale nor a refund has no reason to exist.
        ASSERT_TRUE(row->grossUnits() > 0 || row->refundUnits > 0);
        if (row->productType == "IA1") {
            ASSERT_NE(row->country, "BR");
            unlocksByDay[row->day].append(row);
        }
        if (row->product == "910000001") {
            const double expected = row->day >= priceRise ? 6.99 : 5.59;
            // The doubles are compared exactly, which holds when the proceeds come from one
            // multiplication by the units. A total built by adding prices could differ in the last
            // bit.
            ASSERT_EQ(row->proceeds, double(row->units) * expected);
            // Refund money is negative: two refunds at 6.99 give -13.98. Without refunds the
            // result is -0.0, which equals 0.
            ASSERT_EQ(row->refundProceeds, -double(row->refundUnits) * expected);
        }
        if (row->product == "910000002") {
            ASSERT_EQ(row->proceeds, double(row->units) * 24.49);
            ASSERT_EQ(row->refundProceeds, -double(row->refundUnits) * 24.49);
        }
        if (row->product == "910000003") {
            ASSERT_EQ(row->proceeds, double(row->units) * 3.49);
            ASSERT_EQ(row->refundProceeds, -double(row->refundUnits) * 3.49);
        }
        if (row->appleID == "900000003") {
            ASSERT_EQ(row->proceeds, 0);
            ASSERT_EQ(row->productType, "1F");
        }
        // Rows of types 1F and 3F stand for the app itself, so they repeat its ID as the product,
        // bring no money and name a version. The other rows leave the version empty.
        if (row->productType == "1F" || row->productType == "3F") {
            ASSERT_EQ(row->proceeds, 0);
            ASSERT_EQ(row->refundUnits, 0);
            ASSERT_EQ(row->product, row->appleID);
            ASSERT_FALSE(row->version.isEmpty());
        } else {
            ASSERT_TRUE(row->version.isEmpty());
        }
    }

    const QStringList days = demoDays(today());
    for (qsizetype i = 0; i < days.size(); ++i) {
        // Picks the indices 8, 25, 42 and so on up to 348, which makes 21 days in a list of 365.
        if (i % 17 != 8)
            continue;
        ++refundOnlyDays;
        // A day without unlock rows gets an empty list from operator[], so the size check stops
        // the test before the first element is read.
        const auto& unlocks = unlocksByDay[days[i]];
        ASSERT_EQ(unlocks.size(), 1) << days[i].toStdString();
        // Units are net of refunds: no sale and one refund give -1, and the proceeds follow as
        // -3.49.
        EXPECT_EQ(unlocks[0]->units, -1);
        EXPECT_EQ(unlocks[0]->proceeds, -3.49);
        EXPECT_EQ(unlocks[0]->refundUnits, 1);
        EXPECT_EQ(unlocks[0]->refundProceeds, -3.49);
    }
    EXPECT_EQ(refundOnlyDays, 21);
}

TEST_F(DemoDataTest, TipSplitHasNoSubscriptionsOrAnalytics)
{
    // This app has free download rows in the sales table, so a zero here comes from the data and
    // not from a missing app.
    const QString tipSplit = QStringLiteral("900000003");
    EXPECT_EQ(context().count(Query<SubscriptionEvent>().where(&SubscriptionEvent::appleID, tipSplit)), 0);
    EXPECT_EQ(context().count(Query<SubscriptionDay>().where(&SubscriptionDay::appleID, tipSplit)), 0);
    EXPECT_EQ(context().count(Query<DailyEngagement>().where(&DailyEngagement::appleID, tipSplit)), 0);
    EXPECT_EQ(context().count(Query<DailyBreakdown>().where(&DailyBreakdown::appleID, tipSplit)), 0);
    EXPECT_EQ(context().count(Query<RatingSnapshot>().where(&RatingSnapshot::appleID, tipSplit)), 0);
}

TEST_F(DemoDataTest, DeletionsByDownloadDayLieUpToEightDaysAhead)
{
    qint64 rows = 0;
    for (const auto& row :
         context().fetch(Query<DailyBreakdown>().where(&DailyBreakdown::metric, "deletions.downloadDay"))) {
        // For this metric the key holds a day as well. Day numbers make the distance right across
        // a month's end: from 2025-03-30 to 2025-04-02 is 3.
        const qint64 ahead = dayNumber(row->key.text()) - dayNumber(row->day.text());
        ASSERT_GE(ahead, 0);
        ASSERT_LE(ahead, 8);
        ++rows;
    }
    // The exact count also keeps the loop from passing with no rows at all.
    EXPECT_EQ(rows, 120);
}

// Figures from an independent reading of the generator's rules; a difference means one of the
// two readings departs from them.
TEST_F(DemoDataTest, ReferenceFigures)
{
    struct Group
    {
        qint64 rows = 0;
        qint64 units = 0;
        qint64 refunds = 0;
    };
    QMap<QString, Group> groups;
    for (const auto& row : context().fetch<SalesRow>()) {
        // The joined text, such as "900000001 IAY 910000001", keeps one app's products and row
        // types apart; a new key starts with zero counts.
        Group& group = groups[row->appleID + ' ' + row->productType + ' ' + row->product];
        ++group.rows;
        group.units += row->units;
        group.refunds += row->refundUnits;
    }
    const struct {
        const char* group;
        qint64 rows, units, refunds;
    } expected[] = {
        {"900000001 1F 900000001", 2190, 23897, 0},     {"900000001 3F 900000001", 2138, 3644, 0},
        {"900000001 IAY 910000001", 2162, 3901, 173},   {"900000001 IAY 910000002", 462, 450, 9},
        {"900000002 1F 900000002", 2190, 35087, 0},     {"900000002 IA1 910000003", 1216, 1488, 63},
        {"900000003 1F 900000003", 2190, 12853, 0},
    };
    qint64 allRows = 0;
    for (const auto& e : expected) {
        SCOPED_TRACE(e.group);
        // A missing group comes back with zeros and fails the checks below, without being added to
        // the map.
        const Group group = groups.value(QLatin1String(e.group));
        EXPECT_EQ(group.rows, e.rows);
        EXPECT_EQ(group.units, e.units);
        EXPECT_EQ(group.refunds, e.refunds);
        allRows += group.rows;
    }
    // The loop looks up only the expected groups, so the size is what catches an eighth.
    EXPECT_EQ(groups.size(), 7);
    EXPECT_EQ(allRows, 12548);

    qint64 events = 0;
    qint64 quantity = 0;
    for (const auto& event : context().fetch<SubscriptionEvent>()) {
        ++events;
        quantity += event->quantity;
    }
    // An event row can stand for several events, so rows and summed quantities are checked apart.
    EXPECT_EQ(events, 2498);
    EXPECT_EQ(quantity, 7247);

    const auto monthly = context().fetchFirst(Query<SubscriptionDay>()
                                                  .where(&SubscriptionDay::day, yesterday())
                                                  .where(&SubscriptionDay::subscription, "910000001"));
    const auto yearly = context().fetchFirst(Query<SubscriptionDay>()
                                                 .where(&SubscriptionDay::day, yesterday())
                                                 .where(&SubscriptionDay::subscription, "910000002"));
    ASSERT_TRUE(monthly && yearly);
    EXPECT_EQ(monthly->active, 95);
    EXPECT_EQ(monthly->trials, 86);
    EXPECT_EQ(monthly->billingRetry, 5);
    // Yesterday lies after the price rise, so the amount is 6.99 × 95 = 664.05.
    EXPECT_EQ(monthly->monthlyProceeds, 6.99 * 95);
    EXPECT_EQ(yearly->active, 432);
    // A year's proceeds are spread over twelve months: 432 × 24.49 / 12 = 881.64. Multiplying
    // before dividing matters, as the exact comparison sees a different rounding.
    EXPECT_EQ(yearly->monthlyProceeds, double(432) * 24.49 / 12);

    EXPECT_EQ(context().count<DailyEngagement>(), 120);
    EXPECT_EQ(context().count<DailyBreakdown>(), 1994);
    EXPECT_EQ(context().count(Query<DailyBreakdown>().where(&DailyBreakdown::day, yesterday())
                                  .where(&DailyBreakdown::metric, "ratings.territory")),
              7);
}

// The whole generation takes this many generator steps, counted by replaying the generator
// from the seed until it reaches the state the daily activity left behind.
TEST_F(DemoDataTest, GeneratorSteps)
{
    quint64 state = kDemoSeed;
    // A store of its own keeps this second run of the activity out of the shared rows.
    ModelContext scratch(ModelContainer::inMemory());
    const QStringList days = demoDays(today());
    // Takes the state by reference and leaves it where the last draw ended.
    addDemoActivity(scratch, days, demoVersions(), state);

    quint64 replay = kDemoSeed;
    qint64 steps = 0;
    // The cap ends the search if the state is never met; steps is then 1000000 and the check below
    // fails.
    while (replay != state && steps < 1000000) {
        demoUniform(replay);
        ++steps;
    }
    // One draw more or less shifts the numbers drawn after it, so a change here usually comes with
    // changes in the reference figures.
    EXPECT_EQ(steps, 9282);
}

// A save that fails leaves the reason on standard error and nothing half-written in the store.
TEST(DemoDataSaveTest, AFailedSaveIsReported)
{
    const test::TempHome home;
    const QString path = home.file(QStringLiteral("Quillfen.store"));
    // The store is opened before the second connection takes its lock, so the lock is met only by
    // the work that follows.
    const auto container = ModelContainer::open(path);
    auto context = container->makeContext();
    // With no waiting time the save gives up at once when it finds the store locked.
    context->setBusyTimeout(0);

    sqlite3* other = nullptr;
    ASSERT_EQ(sqlite3_open(path.toUtf8().constData(), &other), SQLITE_OK);
    // Holds the write lock through the whole generation, until the rollback below.
    ASSERT_EQ(sqlite3_exec(other, "BEGIN EXCLUSIVE", nullptr, nullptr, nullptr), SQLITE_OK);
    ::testing::internal::CaptureStderr();
    generateDemoData(*context);
    const std::string printed = ::testing::internal::GetCapturedStderr();
    sqlite3_exec(other, "ROLLBACK", nullptr, nullptr, nullptr);
    sqlite3_close(other);

    // Finding the text at position 0 means the message starts with it.
    EXPECT_EQ(printed.rfind("Demo: couldn't save the demo data: ", 0), 0u) << printed;
    // Longer than the bare message with its line end, so a reason must have been printed too.
    EXPECT_GT(printed.size(), std::string("Demo: couldn't save the demo data: \n").size());
    // A new context reads the store itself, not objects the failed one may still hold. The lock is
    // gone by now, so it can't get in the way of the read.
    EXPECT_EQ(container->makeContext()->count<SalesRow>(), 0);
}

} // namespace
} // namespace qf
