/*
 * Runs computeDerived over a store file and a settings file in a temporary home and compares the
 * Derived it yields with tables worked out by hand. A test inserts rows through `context`, saves,
 * and calls compute(), which reads them on another context with a fresh Settings. State passes
 * between runs by the Derived handed in, the stored rows, and the settings keys for known and
 * seen-live versions. The clock follows the fixture's `now`, so moving that member moves the next
 * run's day. The tests at the end call the table builders directly, without a store.
 */
#include "derived/ComputeDerived.h"
#include "derived/DerivedTables.h"
#include "platform/Clock.h"
#include "platform/Settings.h"
#include "store/DayKey.h"
#include "store/ModelContainer.h"
#include "store/ModelContext.h"
#include "store/StoreTestSupport.h"
#include "support/TempHome.h"

#include <QDate>
#include <QVariantList>
#include <QVariantMap>

#include <gtest/gtest.h>

namespace qf {
namespace {

using test::fileBytes;
using test::rawExec;

// Wraps each string in a QVariant, the list shape the price caches and "versionsKnown" have in the
// settings.
QVariantList texts(const QStringList& list)
{
    return QVariantList(list.cbegin(), list.cend());
}

// Version "1.0" and currency USD are fixed here. A test that needs another currency or refunds
// sets them on the returned row before inserting it.
std::shared_ptr<SalesRow> sale(const QString& appleID, const QString& day, const QString& type, qint64 units,
                               double proceeds, const QString& product = {}, const QString& country = {})
{
    auto row = std::make_shared<SalesRow>(appleID, day, "1.0", type, "USD", units, proceeds);
    row->product = product;
    row->country = country;
    return row;
}

// READY_FOR_SALE is what makes the version count as live. The creation date lies two months before
// the fixture's today, so a seen-live day equal to the run's day can't have come from it.
std::shared_ptr<AppVersion> liveVersion(const QString& versionID, const QString& appleID)
{
    auto version = std::make_shared<AppVersion>(versionID, appleID, "1.0", "READY_FOR_SALE");
    version->createdDate = QDateTime(QDate(2025, 1, 1), QTime(0, 0), Qt::UTC);
    return version;
}

// A computation over a store file in a temporary home, at a fixed instant (2025-03-05 in California).
class ComputeDerivedTest : public test::StoreTest
{
protected:
    // The clock callback reads `now` at the time of the call, so a test can move the day after
    // SetUp by assigning the member.
    void SetUp() override
    {
        test::StoreTest::SetUp();
        setClockForTesting([this] { return now; });
    }
    // The callback holds `this`, so it has to go before the fixture is destroyed.
    void TearDown() override { setClockForTesting({}); }

    // Runs on a separate context, so a test saves `context` first. The value is taken and returned
    // by copy: passing an earlier result back in plays the next run of the same program, while the
    // default starts from nothing.
    Derived compute(Derived value = Derived::empty(), const DerivedRunOptions& options = {})
    {
        const std::unique_ptr<ModelContext> own = container->makeContext();
        Settings settings;
        computeDerived(value, *own, settings, options);
        return value;
    }

    // The sync comes before the object goes out of scope, so that the Settings a later compute()
    // opens finds the value.
    void store(const char* key, const QVariant& value)
    {
        Settings settings;
        settings.setValue(QString::fromLatin1(key), value);
        settings.sync();
    }

    // The file is compared byte for byte by the tests that expect a run to leave the settings
    // alone.
    QString settingsPath() const { return home.file("settings.json"); }

    // Inserts without saving; the caller saves once its other rows are in place.
    void addApp(const QString& appleID, const QString& name, QList<CatalogProduct> catalog = {})
    {
        auto app = std::make_shared<TrackedApp>(appleID, "com.example." + appleID, name);
        app->catalog = std::move(catalog);
        context->insert(app);
    }

    // 20:00 UTC is noon in California in March, so the UTC date and the Pacific date are the same
    // day.
    QDateTime now = QDateTime(QDate(2025, 3, 5), QTime(20, 0), Qt::UTC);
};

TEST_F(ComputeDerivedTest, AnEmptyStoreGivesEmptyTablesAndKeepsWhatTheCopyCarries)
{
    // These five fields can't be rebuilt from an empty store, so if they come out of the run at
    // all, they came in with the copy.
    Derived copy;
    copy.base = "EUR";
    copy.analyticsState = {{"1", "on"}};
    copy.dismissed = {"1|listing.ipad"};
    copy.subjects = {{"1|listing.ipad", {"en-US"}}};
    copy.liveSeen = {{"v0", "2024-12-01"}};

    const Derived d = compute(copy);
    EXPECT_EQ(d.base, "EUR");
    EXPECT_EQ(d.analyticsState, copy.analyticsState);
    EXPECT_EQ(d.dismissed, copy.dismissed);
    EXPECT_EQ(d.subjects, copy.subjects);
    EXPECT_EQ(d.liveSeen, copy.liveSeen);
    EXPECT_TRUE(d.events.isEmpty());
    EXPECT_TRUE(d.downloads.isEmpty());
    EXPECT_TRUE(d.lifetime.isEmpty());
    EXPECT_TRUE(d.orderValues.isEmpty());
    EXPECT_TRUE(d.products.isEmpty());
    EXPECT_TRUE(d.appMilestones.isEmpty());
    EXPECT_TRUE(d.journey.isEmpty());
    EXPECT_TRUE(d.ladders.isEmpty());
    EXPECT_TRUE(d.detected.isEmpty());
    EXPECT_TRUE(d.findings.isEmpty());
    EXPECT_TRUE(d.nextVersion.isEmpty());
    EXPECT_TRUE(d.countryDaily.isEmpty());
    EXPECT_TRUE(d.priceChanges.isEmpty());
    EXPECT_FALSE(d.dayWhy);
    EXPECT_FALSE(d.productsPending);
    // The overviews are built even with no apps, so their count is four and not zero.
    EXPECT_EQ(d.overviews.size(), 4);
    EXPECT_TRUE(d.fixInputs.isEmpty());
    EXPECT_FALSE(d.fixInputs.sales) << "nothing of the run's rows stays behind";

    const Settings settings;
    // An empty list is written, not left out: a stored "versionsKnown" is what tells later runs
    // that the first one has been.
    EXPECT_EQ(settings.value("versionsKnown"), QVariant(QVariantList{}));
    // "v0" has no row in the store, yet its day is kept and written out. The seen-live map is not
    // pruned to the versions that exist.
    EXPECT_EQ(settings.value("versionLiveSeen"), QVariant(QVariantMap{{"v0", "2024-12-01"}}));
}

// Two runs a day apart. A version that is live but missing from "versionsKnown" gets the run's
// day, except on the first run, when there is no earlier list to compare with and a1 and b1 would
// all seem new.
TEST_F(ComputeDerivedTest, VersionsSeenLiveAfterTheFirstRunGetTheirDay)
{
    context->insert(liveVersion("a1", "A"));
    context->insert(liveVersion("b1", "B"));
    context->save();

    const Derived first = compute();
    EXPECT_TRUE(first.liveSeen.isEmpty()) << "the first run only learns what is live";
    const QStringList known = Settings().value("versionsKnown").toStringList();
    // Compared as sets, since the order of the stored ids is no part of the rule.
    EXPECT_EQ(QSet<QString>(known.cbegin(), known.cend()), (QSet<QString>{"a1", "b1"}));

    // The clock goes to noon on 6 March in California, which is the day c1 must get. a1 and b1 are
    // already known by then and stay without one.
    now = now.addDays(1);
    context->insert(liveVersion("c1", "C"));
    context->save();
    const Derived second = compute(first);
    EXPECT_EQ(second.liveSeen, (QMap<QString, QString>{{"c1", "2025-03-06"}}));
    EXPECT_EQ(Settings().value("versionLiveSeen"), QVariant(QVariantMap{{"c1", "2025-03-06"}}));
    EXPECT_EQ(Settings().value("versionsKnown").toStringList().size(), 3);
}

// The settings and the demo source hold different price changes, US on 2024-06-01 and DE on
// 2024-09-09, so the result shows which of the two was read.
TEST_F(ComputeDerivedTest, ADemoReadsItsOwnTablesAndWritesNoSettings)
{
    addApp("1", "Ledger", {{"pro", "Pro", false}});
    context->insert(liveVersion("a1", "1"));
    context->save();
    store(kIAPPricesKey, QVariantMap{{"pro", QVariantMap{{"US", QVariantList{texts({"2024-01-01", "1.99", "USD", "1.4"}),
                                                                              texts({"2024-06-01", "2.99", "USD", "2.1"})}}}}});
    // Taken after store(), so the prices written above are part of what must stay unchanged.
    const QByteArray before = fileBytes(settingsPath());

    Derived copy;
    copy.demo = true;
    // A day already in the copy must survive, and the live version a1 must not join it.
    copy.liveSeen = {{"old", "2024-01-01"}};
    DerivedRunOptions options;
    // Supplies the whole set of listing caches in place of the settings. Tables it doesn't fill
    // stay empty.
    options.demoTables = [] {
        ListingCaches tables;
        tables.iapPrices = {{"pro", {{"DE", {{"2024-01-01", "1.99", "EUR", "1.4"}, {"2024-09-09", "2.49", "EUR", "1.7"}}}}}};
        return tables;
    };
    const Derived d = compute(copy, options);
    EXPECT_EQ(d.priceChanges, (Brain::PriceChanges{{"1", {{"DE", {"2024-09-09"}}}}}));
    EXPECT_EQ(d.liveSeen, copy.liveSeen);
    EXPECT_EQ(fileBytes(settingsPath()), before) << "the settings file is left alone";

    // Without a source a demo has seven empty tables, never the settings' ones.
    copy.demo = true;
    // The settings still hold the US prices here, so falling back to them would give 2024-06-01
    // instead of nothing.
    EXPECT_TRUE(compute(copy).priceChanges.isEmpty());
}

// Each product's history in each country is judged alone: its first entry is the starting price
// and later ones are changes. For US, "pro" gives 2024-02-01 and 2024-03-01 and "tips" gives
// 2023-05-01, merged under the one app. DE has a single entry, so no change and no DE key;
// "unpriced" has no history and adds nothing.
TEST_F(ComputeDerivedTest, PriceChangesAreTheDaysAfterEachHistorysFirstEntry)
{
    addApp("1", "Ledger", {{"pro", "Pro", false}, {"tips", "Tips", false}, {"unpriced", "None", false}});
    context->save();
    store(kIAPPricesKey,
          QVariantMap{{"pro", QVariantMap{{"US", QVariantList{texts({"2024-01-01", "1", "USD", "1"}),
                                                               texts({"2024-02-01", "2", "USD", "2"}),
                                                               texts({}), // an entry without texts counts for nothing
                                                               texts({"2024-03-01", "3", "USD", "3"})}},
                                          {"DE", QVariantList{texts({"2024-01-01", "1", "EUR", "1"})}}}},
                      {"tips", QVariantMap{{"US", QVariantList{texts({"2023-01-01", "1", "USD", "1"}),
                                                                texts({"2023-05-01", "2", "USD", "2"})}}}}});
    const Derived d = compute();
    EXPECT_EQ(d.priceChanges,
              (Brain::PriceChanges{{"1", {{"US", {"2024-02-01", "2024-03-01", "2023-05-01"}}}}}));
}

// Both 1F and F1 rows are downloads, 3 + 4 = 7, and the IA1 row gives 5 sales. The subscription
// events are sorted by name and offer, one unit to each ladder. The 7 cancellations must show up
// in none of the totals.
TEST_F(ComputeDerivedTest, JourneyCountsDownloadsTrialsConversionsAndSubscriptions)
{
    addApp("1", "Ledger");
    context->insert(sale("1", "2025-03-01", "1F", 3, 0));
    context->insert(sale("1", "2025-03-01", "F1", 4, 0));
    context->insert(sale("1", "2025-03-01", "IA1", 5, 9.5, "pro"));
    // Only the event name, the offer and the quantity vary, as those decide which ladder a row
    // lands on and by how much.
    const auto event = [&](const char* name, const char* offer, qint64 quantity) {
        context->insert(std::make_shared<SubscriptionEvent>("1", "2025-03-02", "plus", "Plus", name, "", offer, "",
                                                            "US", quantity));
    };
    event("Start Introductory Offer", "Free Trial", 1);
    event("Paid Subscription from Introductory Offer", "Free Trial", 1);
    event("Subscribe", "", 1);
    event("Cancel", "", 7);
    context->save();

    // Keyed by kind, so the check doesn't depend on the order of the ladders. An extra ladder
    // would still fail it.
    QHash<Brain::JourneyKind, qint64> totals;
    // value() returns the list by copy, so the loop doesn't reach into the temporary Derived,
    // which is gone before the first pass.
    for (const Brain::JourneyLadder& ladder : compute().ladders.value("1"))
        totals.insert(ladder.kind, ladder.total);
    using Brain::JourneyKind;
    EXPECT_EQ(totals, (QHash<JourneyKind, qint64>{{JourneyKind::downloads, 7},
                                                  {JourneyKind::sales, 5},
                                                  {JourneyKind::trials, 1},
                                                  {JourneyKind::conversions, 1},
                                                  {JourneyKind::subscriptions, 1}}));
}

// A row is pending when it has proceeds but no product. The download on 2 March has no product
// either, but its proceeds are 0, so the first run isn't pending.
TEST_F(ComputeDerivedTest, ProductsPendingWhenProceedsHaveNoProductYet)
{
    addApp("1", "Ledger");
    context->insert(sale("1", "2025-03-01", "IA1", 1, 2.0, "pro"));
    context->insert(sale("1", "2025-03-02", "1F", 4, 0));
    context->save();
    Derived d = compute();
    EXPECT_FALSE(d.productsPending);
    // The product period starts one year before the fixture's today.
    EXPECT_EQ(d.products.value("1").since, "2024-03-05");

    // The same kind of purchase as on 1 March with the product left empty; this one row is enough
    // to turn the flag on.
    context->insert(sale("1", "2025-03-03", "IA1", 1, 2.0));
    context->save();
    d = compute();
    EXPECT_TRUE(d.productsPending);
}

// Refunds add up to 2 + 1 = 3 and units stay at the 5 sold. Proceeds are 10 + 0 + 2 + 0 = 12: the
// refund proceeds of -4 and -2 are not taken off again. All four rows share the product "pro" and
// so make one list entry.
TEST_F(ComputeDerivedTest, TheTwelveMonthProductsCountRefundOnlyRows)
{
    addApp("1", "Ledger");
    const auto refund = [](const char* day, double proceeds, qint64 refundUnits, double refundProceeds) {
        auto row = sale("1", day, "IA1", 0, proceeds, "pro");
        row->refundUnits = refundUnits;
        row->refundProceeds = refundProceeds;
        return row;
    };
    context->insert(sale("1", "2025-01-01", "IA1", 5, 10.0, "pro"));
    context->insert(refund("2025-01-02", 0, 2, -4.0));   // only refunds: counted
    context->insert(refund("2025-01-03", 2.0, 1, -2.0)); // a sale and a refund
    context->insert(refund("2025-01-04", 0, 0, 0));      // empty: no sale, no refund
    context->save();
    const QList<ProductSales> list = compute().products.value("1").list;
    ASSERT_EQ(list.size(), 1);
    EXPECT_EQ(list[0].refunds, 3);
    EXPECT_EQ(list[0].units, 5);
    EXPECT_DOUBLE_EQ(list[0].proceeds, 12.0);
}

TEST_F(ComputeDerivedTest, SalesWithoutARateLeaveTheMoneyGoalsAheadOnTheirConvertedPart)
{
    addApp("1", "Ledger");
    // The base currency is asked of a run instead of assumed, and the sales below use it, so they
    // need no exchange rate.
    const QString base = compute().base;
    // 20 a day over the 30 days up to 4 March in the base currency; 200 days before, a sale in a
    // currency no rate table lists.
    for (int i = 0; i < 30; ++i) {
        // Covers 2025-02-03 to 2025-03-04, both included: 30 days at 20 make the 600 expected
        // below.
        auto row = sale("1", shiftDay(QStringLiteral("2025-03-04"), -i), "IA1", 1, 20, "pro");
        row->currency = base;
        context->insert(row);
    }
    // Well outside the goal's 30 days, so its missing rate must not hold back the goal's progress.
    auto old = sale("1", "2024-08-16", "IA1", 1, 99, "pro");
    old->currency = QStringLiteral("XTS");
    context->insert(old);
    context->save();
    Derived d = compute();
    // With a single app, the goals over everything and the app's own goals must agree.
    for (const Goals& goals : {d.milestones, d.appMilestones.value("1")}) {
        ASSERT_FALSE(goals.next.isEmpty());
        ASSERT_TRUE(goals.next[0].progress);
        EXPECT_EQ(goals.next[0].progress->value, 600);
        EXPECT_EQ(goals.next[0].progress->goal, 1000);
    }

    // Within the goal's 30 days the converted part shows, naming the currency it leaves out.
    auto recent = sale("1", "2025-02-20", "IA1", 1, 99, "pro");
    recent->currency = QStringLiteral("XTS");
    context->insert(recent);
    context->save();
    d = compute();
    for (const Goals& goals : {d.milestones, d.appMilestones.value("1")}) {
        ASSERT_FALSE(goals.next.isEmpty());
        ASSERT_TRUE(goals.next[0].progress);
        EXPECT_EQ(goals.next[0].progress->value, 600);
        EXPECT_TRUE(goals.next[0].progress->label.endsWith(QStringLiteral(" \u00b7 leaves out XTS")))
            << goals.next[0].progress->label.toStdString();
    }
}

// The download row has no country. It is left out of the country table, and with that table empty
// there is no day to explain, but the app's daily downloads still count its 40.
TEST_F(ComputeDerivedTest, NoDayToExplainWithoutCountryDownloads)
{
    addApp("1", "Ledger");
    context->insert(sale("1", "2025-03-01", "1F", 40, 0));
    context->save();
    const Derived d = compute();
    EXPECT_TRUE(d.countryDaily.isEmpty());
    EXPECT_FALSE(d.dayWhy);
    EXPECT_EQ(d.downloads.value("1").value("2025-03-01"), 40);
}

// An unreadable table leaves its list empty, says so once, and the run writes nothing.
TEST_F(ComputeDerivedTest, ARunWithAnUnreadableTableStillPublishesButWritesNothing)
{
    addApp("1", "Ledger");
    context->insert(liveVersion("a1", "1"));
    context->insert(sale("1", "2025-03-01", "1F", 4, 0));
    context->save();
    // With a list already stored this is no first run, and a1 is not on it. A run that trusted its
    // partial reading would date a1 and rewrite the list, which the checks below rule out.
    store("versionsKnown", texts({"old"}));
    const QByteArray before = fileBytes(settingsPath());
    // Renaming one table makes just its own query fail; the apps and versions stay readable.
    rawExec(path, "ALTER TABLE \"SalesRow\" RENAME TO \"SalesRowMoved\"");

    testing::internal::CaptureStderr();
    const Derived d = compute();
    const std::string output = testing::internal::GetCapturedStderr();
    EXPECT_NE(output.find("Derived: couldn't read SalesRow: "), std::string::npos) << output;
    // One newline means one message for the whole run, however many steps wanted the sales.
    EXPECT_EQ(std::count(output.begin(), output.end(), '\n'), 1) << output;
    EXPECT_EQ(fileBytes(settingsPath()), before);
    EXPECT_TRUE(d.products.contains("1")) << "the other lists were read";
    EXPECT_TRUE(d.lifetime.isEmpty());
    EXPECT_TRUE(d.liveSeen.isEmpty());
}

// Every list comes from one snapshot: a row saved by someone else mid-run is not seen.
TEST_F(ComputeDerivedTest, ReadsEveryListFromOneSnapshot)
{
    addApp("1", "Ledger");
    context->save();
    DerivedRunOptions options;
    // Runs inside the computation, after its first fetch, when the snapshot is already taken. The
    // row goes in by the file's path and not through the run's context.
    options.afterFirstFetch = [this] {
        rawExec(path, "INSERT INTO \"TrackedApp\" (appleID, bundleID, name, iconURL, iconData, monetized, catalog) "
                      "VALUES ('2', 'com.example.2', 'Late', NULL, NULL, NULL, '[]')");
    };
    const Derived d = compute({}, options);
    EXPECT_TRUE(d.products.contains("1"));
    EXPECT_FALSE(d.products.contains("2"));
    // Proves that the insert did reach the store, so the missing app above is due to the snapshot.
    EXPECT_TRUE(compute().products.contains("2")) << "the next run sees it";
}

// California is seven hours behind UTC in June. The first three entries fall on the 10th there,
// 2.5 + 1.5 + 4.0 = 8.0, and the last falls on the 11th with 1.0. Grouping by the UTC date would
// give 4.0 and 5.0 instead.
TEST(DerivedTablesTest, TwoSeriesEntriesOfOnePacificDayMakeOneGoalInput)
{
    DailySeries daily;
    daily.insert(QDateTime(QDate(2024, 6, 10), QTime(10, 0), Qt::UTC), DayTotals{1, 2.5}); // 03:00 in California
    daily.insert(QDateTime(QDate(2024, 6, 10), QTime(20, 0), Qt::UTC), DayTotals{1, 1.5});
    daily.insert(QDateTime(QDate(2024, 6, 11), QTime(6, 0), Qt::UTC), DayTotals{1, 4.0}); // still the 10th there
    daily.insert(QDateTime(QDate(2024, 6, 11), QTime(20, 0), Qt::UTC), DayTotals{1, 1.0});
    EXPECT_EQ(dailyProceeds(daily), (QHash<QString, double>{{"2024-06-10", 8.0}, {"2024-06-11", 1.0}}));
}

// Units are net of refunds, so the refunded ones are added back: DE on 4 March is 3 + 1 = 4. On 5
// March -1 + 1 = 0, and a day with nothing left gets no entry. US is 4 + 2 = 6, without the
// purchase and the update. App 2 has no country and so no entry at all.
TEST(DerivedTablesTest, CountryDaysCountFirstTimeDownloadsBeforeRefundsByAppCountryAndDay)
{
    const auto row = [](const char* app, const char* day, const char* type, qint64 units, qint64 refunds,
                        const char* country) {
        auto sale = std::make_shared<SalesRow>(app, day, "1.0", type, "USD", units, 0.0);
        sale->refundUnits = refunds;
        sale->country = country;
        return sale;
    };
    const Rows<SalesRow> sales{
        row("1", "2025-03-04", "1F", 4, 0, "US"),  row("1", "2025-03-04", "F1", 2, 0, "US"),
        row("1", "2025-03-04", "1F", 3, 1, "DE"),  row("1", "2025-03-05", "1F", -1, 1, "DE"), // a refund alone
        row("1", "2025-03-04", "IA1", 9, 0, "US"), // a purchase, not a download
        row("1", "2025-03-04", "3F", 9, 0, "US"),  // an update
        row("2", "2025-03-04", "1F", 5, 0, ""),    // no country
    };
    const Brain::CountryDaily daily = countryDailyOf(sales);
    EXPECT_EQ(daily, (Brain::CountryDaily{{"1", {{"US", {{"2025-03-04", 6}}}, {"DE", {{"2025-03-04", 4}}}}}}));
}

// Twenty-eight days at 10 downloads are followed by 100 on 2025-03-01, so there is a jump to
// explain. The release's own live day is 5 February; only the seen-live map puts it on the latest
// day.
TEST(DerivedTablesTest, TheDayExplanationCountsAReleaseFromTheDayItWasSeenLive)
{
    Brain::CountryDaily countryDaily;
    // The reference creates both levels of the table, and later inserts go through it.
    DayTable& us = countryDaily["1"]["US"];
    for (int d = 0; d < 28; ++d)
        us.insert(shiftDay(QStringLiteral("2025-02-01"), d), 10);
    const QString latest = shiftDay(QStringLiteral("2025-02-01"), 28);
    us.insert(latest, 100);

    ReleaseEvent release;
    release.id = "v2";
    release.appleID = "1";
    release.version = "2.0";
    release.liveDay = "2025-02-05";
    const QHash<QString, QString> names{{"1", "Ledger"}};

    const std::optional<QString> seen = explainLatestDay(countryDaily, {}, {release}, {{"v2", latest}}, names);
    ASSERT_TRUE(seen);
    EXPECT_TRUE(seen->contains("the day 2.0 went live")) << seen->toStdString();
    // Without the seen-live entry the release counts from 5 February. The jump is still explained,
    // just not by the release.
    const std::optional<QString> unseen = explainLatestDay(countryDaily, {}, {release}, {}, names);
    ASSERT_TRUE(unseen);
    EXPECT_FALSE(unseen->contains("went live")) << unseen->toStdString();

    EXPECT_FALSE(explainLatestDay({}, {}, {release}, {}, names));
}

} // namespace
} // namespace qf
