/*
 * Checks buildReleaseEvents as a whole, from stored rows to finished release events. One fixture
 * store is written and read back once for the suite, and most tests look up single events of that
 * shared result and compare them with literal numbers. Others recompute the same figures from the
 * raw rows with the plain measure functions, or rebuild the events from altered copies of the
 * input to check wide counts, row order and a missing rate table. The two tests outside the
 * fixture class build their own few rows, so that one rule at a time decides the outcome.
 */
#include "SalesHistoryFixture.h"

#include "insight/ProductSalesTable.h"
#include "insight/ReleaseEvents.h"
#include "insight/ReleaseWindow.h"

#include "fx/RateTable.h"
#include "store/DayKey.h"
#include "store/ModelContainer.h"
#include "store/ModelContext.h"
#include "support/TempHome.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <functional>

namespace qf {
namespace {

using namespace test;
using Inputs = test::FixtureInputs;

// The inputs and events are static, so the store is written and read only once for all the tests
// of the class. A test that varies the input must work on a copy, because the tests after it use
// the same objects.
class ReleaseEventsTest : public ::testing::Test {
protected:
    static void SetUpTestSuite()
    {
        // The directory has to exist before the store is opened inside it, and it is deleted last
        // for the same reason.
        s_home = new test::TempHome;
        auto container = ModelContainer::open(s_home->file(QStringLiteral("Quillfen.store")));
        writeFixture(*container->makeContext());
        // Read back on a context of its own, as the derived computation does.
        s_inputs = new Inputs(readFixture(*container->makeContext()));
        // Built from the rows just read, so this must come after s_inputs is set.
        s_events = new QList<ReleaseEvent>(build(*s_inputs));
    }

    static void TearDownTestSuite()
    {
        // Reverse order of creation: the results go first, then the rows, then the directory that
        // held the store file.
        delete s_events;
        delete s_inputs;
        delete s_home;
    }

    static QList<ReleaseEvent> build(const Inputs& in)
    {
        // The clock is the fixed kNow rather than the real time, since the after windows and the
        // "too early" verdict depend on how many days have passed since a release went live.
        return buildReleaseEvents(in.apps, in.versions, in.localizations, in.sales, in.engagement, in.snapshots,
                                  in.productPage, in.sources, in.territories, &in.rates, kNow);
    }

    // Each event's products equal the plain product tables over its windows' rows with proceeds or
    // refund proceeds.
    static void expectProductsAgree(const Inputs& in, const QList<ReleaseEvent>& events)
    {
        // With no events the loop below would check nothing and pass. A fatal assertion leaves
        // only this helper, not the calling test.
        ASSERT_FALSE(events.isEmpty());
        // The map is const, so looking up an app without sales yields an empty list and adds no
        // entry.
        const QHash<QString, Rows<SalesRow>> byApp = salesRowsByApp(in.sales);
        for (const ReleaseEvent& e : events) {
            SCOPED_TRACE(e.id.toStdString());
            Rows<SalesRow> withProceeds;
            for (const auto& row : byApp[e.appleID]) {
                // Both amounts are tested because a row that only refunds has zero proceeds and
                // still belongs to its product. A free row has neither and would add units to a
                // product that earned nothing.
                if (row->proceeds != 0 || row->refundProceeds != 0)
                    withProceeds.push_back(row);
            }
            // Only Alpha is given a catalog here, and it is taken from the first app, so this
            // relies on Alpha being first in the fixture's app list.
            const QList<CatalogProduct> catalog = e.appleID == kAlpha ? in.apps[0]->catalog : QList<CatalogProduct>{};
            // The before window has the full length and ends on the day before the release, while
            // the after window starts on the live day and may be shorter. For a5, live on
            // 2025-05-31 with windows of 7 and 1 days, it covers 05-24 to 05-30 against 05-31
            // alone.
            const QString before = shiftDay(e.liveDay, -e.windowDays);
            EXPECT_EQ(e.products,
                      productPairs(buildProductSales(withProceeds, &in.rates, before, e.windowDays, catalog).products,
                                   buildProductSales(withProceeds, &in.rates, e.liveDay, e.afterDays, catalog).products));
        }
    }

    // Finds an event by version ID. An unknown ID is recorded as a failure and a default event is
    // returned, so the caller still holds a valid reference and its own comparisons go on. A fatal
    // assertion cannot be used here, as the function returns a value.
    static const ReleaseEvent& event(const QString& id)
    {
        for (const ReleaseEvent& e : *s_events) {
            if (e.id == id)
                return e;
        }
        ADD_FAILURE() << "no event " << id.toStdString();
        static const ReleaseEvent none;
        return none;
    }

    static test::TempHome* s_home;
    static Inputs* s_inputs;
    static QList<ReleaseEvent>* s_events;
};

// All three stay null until SetUpTestSuite has run, so they can't be used while other static
// objects are being initialized.
test::TempHome* ReleaseEventsTest::s_home = nullptr;
Inputs* ReleaseEventsTest::s_inputs = nullptr;
QList<ReleaseEvent>* ReleaseEventsTest::s_events = nullptr;

TEST_F(ReleaseEventsTest, OneEventPerSoldVersionNewestFirst)
{
    // Releases of both apps share one list ordered by live day: 05-31, 05-01, 04-13, 04-10 twice,
    // 03-01, 02-01 and 01-01.
    QStringList ids;
    for (const ReleaseEvent& e : *s_events)
        ids.append(e.id);
    // 2.0 never sold; the two 3.1 versions share a live day and keep their order.
    EXPECT_EQ(ids, (QStringList{"a5", "a3", "b32", "b31", "b31x", "a2", "b30", "a1"}));
}

TEST_F(ReleaseEventsTest, WindowsTotalsVerdictsAndNotes)
{
    // The totals are sums over the whole window, at a steady daily rate in the fixture: a2 goes
    // from 10 to 20 a day over 28 days (280 to 560), and a3 from 20 to 15 (560 to 420). The note
    // is filled only for overlapping releases, where it names the versions that limit the window.
    const struct {
        const char* id;
        const char* liveDay;
        int windowDays;
        int afterDays;
        qint64 beforeTotal;
        qint64 afterTotal;
        Verdict verdict;
        const char* note;
        const char* change;
        std::optional<QString> previousVersion;
    } cases[] = {
        // The first release of the account: no history before it.
        {"a1", "2025-01-01", 7, 7, 0, 70, Verdict::notEnoughData, "", "name in 1 language · First version in data",
         std::nullopt},
        {"a2", "2025-03-01", 28, 28, 280, 560, Verdict::improved, "", "1 new language · keywords in 1 of 2 languages",
         QStringLiteral("1.0")},
        {"a3", "2025-05-01", 28, 28, 560, 420, Verdict::worse, "", "No listing change", QStringLiteral("1.1")},
        // First sold yesterday.
        {"a5", "2025-05-31", 7, 1, 105, 1, Verdict::tooEarly, "", "No listing change", QStringLiteral("1.2")},
        // A later app's first release is measured against the account's history: nothing before, 84 after.
        {"b30", "2025-02-01", 28, 28, 0, 84, Verdict::improved, "", "First version in data", std::nullopt},
        // Three days apart: one-week windows, each naming the other; the same string twice never limits itself.
        {"b31", "2025-04-10", 7, 7, 21, 21, Verdict::overlapping, "3.2", "No listing change", QStringLiteral("3.0")},
        {"b31x", "2025-04-10", 7, 7, 21, 21, Verdict::overlapping, "3.2", "No listing change", QStringLiteral("3.1")},
        {"b32", "2025-04-13", 7, 7, 21, 21, Verdict::overlapping, "3.1, 3.1", "No listing change", QStringLiteral("3.1")},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.id);
        const ReleaseEvent& e = event(c.id);
        EXPECT_EQ(e.liveDay, QString::fromLatin1(c.liveDay));
        EXPECT_EQ(e.windowDays, c.windowDays);
        EXPECT_EQ(e.afterDays, c.afterDays);
        EXPECT_EQ(e.beforeTotal, c.beforeTotal);
        EXPECT_EQ(e.afterTotal, c.afterTotal);
        // Each side is divided by its own length, which matters when the after window is still
        // filling: a5 has 105 over 7 days, or 15 a day, against 1 over a single day.
        EXPECT_DOUBLE_EQ(e.beforePerDay, double(c.beforeTotal) / c.windowDays);
        EXPECT_DOUBLE_EQ(e.afterPerDay, double(c.afterTotal) / c.afterDays);
        EXPECT_EQ(e.verdict, c.verdict);
        EXPECT_EQ(e.note, QString::fromUtf8(c.note));
        // The expected text holds a middle dot, which is two bytes in UTF-8. Reading it as Latin-1
        // would make two characters of it and the comparison would fail.
        EXPECT_EQ(e.change, QString::fromUtf8(c.change));
        EXPECT_EQ(e.previousVersion, c.previousVersion);
    }
}

TEST_F(ReleaseEventsTest, ListingFieldsAgainstThePreviousRelease)
{
    // a1 has no earlier release to compare with, so its previous ID is empty as well as its
    // listing fields.
    const ReleaseEvent& first = event("a1");
    EXPECT_EQ(first.nameChanges, 0); // the first release keeps the defaults even with a flip
    EXPECT_TRUE(first.locales.isEmpty());
    EXPECT_EQ(first.previousID, std::nullopt);

    const ReleaseEvent& second = event("a2");
    EXPECT_EQ(second.previousID, QStringLiteral("a1"));
    // All languages of the release are listed, while the two lists below hold only what differs
    // from a1: fr-FR is new, and of the two shared languages only en-US has other keywords. That
    // is the "1 new language · keywords in 1 of 2 languages" of the summary.
    EXPECT_EQ(second.locales, (QStringList{"de-DE", "en-US", "fr-FR"}));
    EXPECT_EQ(second.keywordLocales, QStringList{"en-US"});
    EXPECT_EQ(second.addedLocales, QStringList{"fr-FR"});
    EXPECT_TRUE(second.descriptionLocales.isEmpty());
    EXPECT_EQ(second.appName, QStringLiteral("Alpha"));
    EXPECT_EQ(second.version, QStringLiteral("1.1"));
}

TEST_F(ReleaseEventsTest, EngagementSourcesCountriesAndFunnel)
{
    const ReleaseEvent& e = event("a2");
    // Days 60 to 62 have no engagement: the means and the ratio skip them.
    EXPECT_EQ(e.search, (BeforeAfter<double>{100, 150}));
    // Conversion is a ratio of sums over the days that have both page views and product page
    // downloads, so a day missing from either table affects neither side of the division.
    EXPECT_EQ(e.conversion, (BeforeAfter<double>{0.025, 0.04}));
    // Installs are window totals, 364 and 644, unlike the daily mean in search. They run three a
    // day above the first-time downloads of 10 and 20 that the funnel shows.
    EXPECT_EQ(e.installs, (BeforeAfter<qint64>{28 * 13, 28 * 23}));

    // Each share is the source's part of all sources on the same side: 6 of 10 before and 14 of 20
    // after for search. The order goes by the change per day, here +8, +2 and 0. The size is
    // asserted first because the lines below index into the list.
    ASSERT_EQ(e.sources.size(), 3);
    EXPECT_EQ(e.sources[0], (Split{"App Store search", {6, 14}, {0.6, 0.7}}));
    EXPECT_EQ(e.sources[1], (Split{"Web referrer", {0, 2}, {0, 0.1}}));
    EXPECT_EQ(e.sources[2], (Split{"App Store browse", {4, 4}, {0.4, 0.2}}));

    QStringList countries;
    for (const Split& split : e.countries)
        countries.append(split.key);
    // FR did not move; GB and JP moved by one a day, JP's rise ranking before GB's fall.
    EXPECT_EQ(countries, (QStringList{"US", "DE", "JP"}));

    // Only steps with something to show are present: Alpha sold no subscriptions in these windows,
    // so there is no "Subscription payments" step.
    QStringList funnel;
    for (const FunnelStep& step : e.funnel)
        funnel.append(step.name);
    EXPECT_EQ(funnel, (QStringList{"Impressions", "Page views", "Downloads", "Purchases"}));
    // Steps are daily averages. The purchases of 2 a day are the 56 units of "pro" spread over 28
    // days.
    EXPECT_EQ(e.funnel[2].perDay, (BeforeAfter<double>{10, 20}));
    EXPECT_EQ(e.funnel[3].perDay, (BeforeAfter<double>{2, 2}));

    // Beta has no engagement or analytics at all.
    const ReleaseEvent& beta = event("b30");
    // Missing data has to stay empty rather than turn into zero, which would read as a measured
    // value. Without impressions and page views the funnel simply starts at downloads.
    EXPECT_EQ(beta.search, std::nullopt);
    EXPECT_EQ(beta.conversion, std::nullopt);
    EXPECT_TRUE(beta.sources.isEmpty());
    QStringList betaFunnel;
    for (const FunnelStep& step : beta.funnel)
        betaFunnel.append(step.name);
    EXPECT_EQ(betaFunnel, (QStringList{"Downloads", "Subscription payments"}));
}

TEST_F(ReleaseEventsTest, MoneyProductsAndUnconvertedCurrencies)
{
    const ReleaseEvent& steady = event("a2");
    // 2 USD and 1 EUR (2 USD at 0.5, weekends at Friday's rate) a day.
    EXPECT_EQ(steady.proceeds, (BeforeAfter<double>{4, 4}));
    EXPECT_TRUE(steady.unconverted.isEmpty());
    EXPECT_EQ(steady.money, Verdict::noClearChange);
    ASSERT_EQ(steady.revenue.size(), 1);
    // Revenue is kept as window totals while proceeds are per day: 4 USD a day over 28 days makes
    // 112.
    EXPECT_EQ(steady.revenue[0], (RevenueTotals{RevenueSource::oneTime, 112, 112}));
    ASSERT_EQ(steady.products.size(), 2);
    EXPECT_EQ(steady.products[0].after, (ProductSales{"pro", "Pro", RevenueSource::oneTime, 56, 0, 112}));
    // A product without sales in the window is still listed, with zeros, but it adds no
    // subscriptions line to the revenue above.
    EXPECT_EQ(steady.products[1].after, (ProductSales{"gold", "Gold", RevenueSource::subscriptions, 0, 0, 0}));

    const ReleaseEvent& cheaper = event("a3");
    // Proceeds fall from 4 to 3 a day. The money verdict is reached separately from the one on
    // downloads: a2 has improved downloads and no clear change in money.
    EXPECT_EQ(cheaper.proceeds, (BeforeAfter<double>{4, 3}));
    EXPECT_EQ(cheaper.money, Verdict::worse);

    // Only yen, which has no rate: no proceeds, the code listed, no money verdict.
    for (const char* id : {"b30", "b31", "b32"}) {
        SCOPED_TRACE(id);
        const ReleaseEvent& beta = event(id);
        EXPECT_EQ(beta.proceeds, std::nullopt);
        EXPECT_EQ(beta.unconverted, QStringList{"JPY"});
        EXPECT_EQ(beta.money, Verdict::notEnoughData);
        EXPECT_TRUE(beta.revenue.isEmpty());
        ASSERT_EQ(beta.products.size(), 1);
        // Seven units a week, so 28 for b30 with its 28-day window and 7 for the other two. Units
        // are counted even though their yen proceeds can't be converted and stay at 0.
        EXPECT_EQ(beta.products[0].after.units, 7 * (beta.windowDays / 7));
        EXPECT_EQ(beta.products[0].after.proceeds, 0.0);
    }
}

TEST_F(ReleaseEventsTest, SwingOnlyForAJudgedChangeWithEnoughHistory)
{
    // 1.1 rose, but 28-day windows need 105 days of history before the live day.
    EXPECT_EQ(event("a2").swing, std::nullopt);
    EXPECT_EQ(event("b30").swing, std::nullopt);
    // 1.2 fell by 5 a day, evenly: larger than 6 of the 10 earlier four-week changes.
    const Swing expected{6, 10, Swing::Shape::sustained, {"2025-05-01", "2025-05-02"}};
    EXPECT_EQ(event("a3").swing, expected);
}

// The release assembly reads its working tables once; every measure must still equal the plain
// functions over the keyed tables.
TEST_F(ReleaseEventsTest, AgreesWithTheKeyedMeasures)
{
    // These tables are filled straight from the raw rows, without any help from the release
    // assembly, so that a mistake in its single pass over the rows can't hide in both results.
    QHash<QString, DayTable> firstTime;
    QHash<QString, DayTable> searches;
    QHash<QString, DayTable> pageViews;
    for (const auto& row : s_inputs->sales) {
        // Only the product types counted as first-time downloads go in, and rows with less than
        // one gross unit are skipped. Several rows can fall on the same app and day, for example
        // one per currency, so the units are added up.
        if (row->grossUnits() >= 1 && (row->productType.text().startsWith(u'1') || row->productType == u"F1"))
            firstTime[row->appleID][row->day] += row->grossUnits();
    }
    for (const auto& row : s_inputs->engagement) {
        // Engagement is assigned and not summed: one row is expected for each app and day, and a
        // second one would replace the first.
        searches[row->appleID][row->day] = row->searchImpressions;
        pageViews[row->appleID][row->day] = row->pageViews;
    }

    for (const ReleaseEvent& e : *s_events) {
        SCOPED_TRACE(e.id.toStdString());
        const QString before = shiftDay(e.liveDay, -e.windowDays);
        EXPECT_EQ(e.beforeTotal, windowSum(firstTime[e.appleID], before, e.windowDays));
        EXPECT_EQ(e.afterTotal, windowSum(firstTime[e.appleID], e.liveDay, e.afterDays));

        // The means skip days that have no entry, and each is empty if its whole window has none.
        // The event carries a pair only when both sides have a value, hence the double check in
        // the comparison.
        const auto s = meanOverDaysWithData(before, e.windowDays, searches[e.appleID]);
        const auto a = meanOverDaysWithData(e.liveDay, e.afterDays, searches[e.appleID]);
        EXPECT_EQ(e.search, s && a ? std::optional(BeforeAfter<double>{*s, *a}) : std::nullopt);
        // An app without analytics, such as Beta, gets an empty table from the lookup. It shares
        // no day with the page views, so no ratio is expected for it.
        const auto cb = ratioOverSharedDays(before, e.windowDays, pageViews[e.appleID], s_inputs->productPage[e.appleID]);
        const auto ca = ratioOverSharedDays(e.liveDay, e.afterDays, pageViews[e.appleID], s_inputs->productPage[e.appleID]);
        EXPECT_EQ(e.conversion, cb && ca ? std::optional(BeforeAfter<double>{*cb, *ca}) : std::nullopt);
        // The product page table also decides which days count here: days without analytics are
        // left out of the source sums and of the number of days they are divided by.
        EXPECT_EQ(e.sources, sourceSplits(s_inputs->sources[e.appleID], s_inputs->productPage[e.appleID], before,
                                          e.liveDay, e.windowDays, e.afterDays));

    }
    expectProductsAgree(*s_inputs, *s_events);
}

// Counts beyond 32 bits keep their whole value in the product tables of every window, in input
// order and after reordering alike.
TEST_F(ReleaseEventsTest, ProductCountsBeyondThirtyTwoBits)
{
    // Copying the inputs copies pointers to the rows, not the rows themselves.
    Inputs wide = *s_inputs;
    qsizetype changed = 0;
    for (auto& row : wide.sales) {
        // The counter moves only for rows that have proceeds and a product, since the earlier
        // conditions end the test first. Of those, the first, sixth, eleventh and so on are
        // changed, which leaves ordinary and huge counts mixed in the same products.
        if (row->proceeds == 0 || row->product.isEmpty() || changed++ % 5 != 0)
            continue;
        // The row is cloned and the pointer replaced. Writing through the old pointer would change
        // the fixture that the other tests share.
        auto copy = std::make_shared<SalesRow>(*row);
        // The value is 2^33 plus a small number that differs from row to row. Cut to 32 bits, 2^33
        // + 1 would become 1, so any narrow sum shows up as a wrong total.
        copy->units = (qint64(1) << 33) + changed;
        copy->refundUnits = -(qint64(3) << 31);
        row = copy;
    }
    // The counter holds the rows that qualified, not those changed. More than 10 of them means
    // that at least three rows carry a wide count.
    ASSERT_GT(changed, 10);
    expectProductsAgree(wide, build(wide));
    std::reverse(wide.sales.begin(), wide.sales.end());
    expectProductsAgree(wide, build(wide));
}

TEST_F(ReleaseEventsTest, InputOrderDoesNotChangeTheResult)
{
    // The versions keep their order on purpose: b31 and b31x share a live day, and their order in
    // the result follows the order of the input.
    Inputs shuffled = *s_inputs;
    std::reverse(shuffled.sales.begin(), shuffled.sales.end());
    std::reverse(shuffled.engagement.begin(), shuffled.engagement.end());
    std::reverse(shuffled.snapshots.begin(), shuffled.snapshots.end());
    const QList<ReleaseEvent> events = build(shuffled);
    // Both lists are indexed side by side below, so their lengths must match first.
    ASSERT_EQ(events.size(), s_events->size());
    for (qsizetype i = 0; i < events.size(); ++i) {
        SCOPED_TRACE(events[i].id.toStdString());
        EXPECT_EQ(events[i].id, (*s_events)[i].id);
        // Compared exactly, so the sums behind the proceeds may not depend on the order in which
        // the rows are added.
        EXPECT_EQ(events[i].proceeds, (*s_events)[i].proceeds);
        EXPECT_EQ(events[i].products.size(), (*s_events)[i].products.size());
        EXPECT_EQ(events[i].verdict, (*s_events)[i].verdict);
        EXPECT_EQ(events[i].change, (*s_events)[i].change);
    }
}

TEST_F(ReleaseEventsTest, WithoutARateTableEveryCurrencyIsUnconverted)
{
    // Only the rate table differs from the shared build; it is passed as null, which is a valid
    // input.
    const Inputs& in = *s_inputs;
    const QList<ReleaseEvent> events = buildReleaseEvents(in.apps, in.versions, in.localizations, in.sales,
                                                          in.engagement, in.snapshots, in.productPage, in.sources,
                                                          in.territories, nullptr, kNow);
    for (const ReleaseEvent& e : events) {
        SCOPED_TRACE(e.id.toStdString());
        EXPECT_EQ(e.proceeds, std::nullopt);
        EXPECT_EQ(e.money, Verdict::notEnoughData);
        // Even USD is listed, as nothing can be converted without a table. The codes come sorted
        // and without repeats.
        EXPECT_EQ(e.unconverted, e.appleID == kAlpha ? (QStringList{"EUR", "USD"}) : QStringList{"JPY"});
    }
}

TEST(ReleaseEventsDataStartTest, AVersionAlreadyOnSaleWhereTheDataStartsDidNotLaunchThere)
{
    // The first stored day of the account. All the offsets in the cases count from it, with day 0
    // being 2025-01-01.
    const QString first = QStringLiteral("2025-01-01");
    const auto at = [](qint64 offset) { return QDateTime(QDate(2025, 1, 1).addDays(offset), QTime(20, 0), Qt::UTC); };
    // The outcome depends on two things: whether the version was created before the data starts,
    // and whether it sold from the first stored day. Only when both hold is the first sale just
    // the edge of the data. Without a creation date this can't be known, so the release is treated
    // as an ordinary launch.
    const struct {
        const char* name;
        std::optional<qint64> created; // days from the first stored day
        qint64 firstSale;
        qint64 today;
        bool dataStart;
        Verdict verdict;
    } cases[] = {
        {"made before, sold from the first day", -200, 0, 42, true, Verdict::notEnoughData},
        {"made before, sold from the first day, a few days in", -200, 0, 4, true, Verdict::notEnoughData},
        {"made after the first day: a launch", 10, 20, 42, false, Verdict::improved},
        {"made before, first sold later: an update", -200, 20, 42, false, Verdict::improved},
        {"no creation date", std::nullopt, 0, 4, false, Verdict::tooEarly},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const Rows<TrackedApp> apps{std::make_shared<TrackedApp>("1", "com.a", "Older"),
                                    std::make_shared<TrackedApp>("2", "com.b", "Subject")};
        auto version = std::make_shared<AppVersion>("v2", "2", "1.0", "READY_FOR_SALE");
        // Without a date the field keeps its default, which is the "no creation date" case.
        if (c.created)
            version->createdDate = at(*c.created);
        Rows<SalesRow> sales;
        // Another app sells from the first stored day on, so the account's data starts there.
        for (qint64 day = 0; day < c.today; ++day)
            sales.push_back(std::make_shared<SalesRow>("1", shiftDay(first, day), "3.0", "1F", "USD", 1, 0));
        // Sales run up to the day before today. With a first sale on day 20 and today on day 42
        // the release has 22 days of 10 units after it and none before, which is a clear
        // improvement.
        for (qint64 day = c.firstSale; day < c.today; ++day)
            sales.push_back(std::make_shared<SalesRow>("2", shiftDay(first, day), "1.0", "1F", "USD", 10, 0));
        const FX::RateTable rates{QStringLiteral("USD"), {}};
        const QList<ReleaseEvent> events =
            buildReleaseEvents(apps, {version}, {}, sales, {}, {}, QHash<QString, DayTable>{},
                               QHash<QString, KeyedDayTables>{}, QHash<QString, KeyedDayTables>{}, &rates, at(c.today));
        // The other app's sales name version 3.0, for which no version is passed in, so they
        // produce no event of their own.
        ASSERT_EQ(events.size(), 1);
        EXPECT_EQ(events[0].liveDay, shiftDay(first, c.firstSale));
        EXPECT_EQ(events[0].dataStart, c.dataStart);
        EXPECT_EQ(events[0].verdict, c.verdict);
    }
}

// A row that only refunds is a sale of its product all the same; one with neither proceeds nor
// refund proceeds is a free download and names no product.
TEST(ReleaseEventsRefundsTest, RefundOnlyRowsCountInBothWindows)
{
    const QString first = QStringLiteral("2025-01-01");
    // Day 28 is 2025-01-29.
    const qint64 live = 28;
    // The amounts are chosen so that each wrongly treated row changes the totals checked at the
    // end. Refunds have a positive unit count and negative proceeds.
    const struct {
        const char* name;
        qint64 day; // from the first day; the release goes live on day 28
        const char* currency;
        qint64 units;
        double proceeds;
        qint64 refundUnits;
        double refundProceeds;
    } rows[] = {
        {"a sale before", live - 3, "USD", 3, 6.0, 0, 0},
        {"only refunds before", live - 2, "USD", 0, 0, 2, -4.0},
        {"only refunds in a currency without a rate", live - 1, "TWD", 0, 0, 1, -30.0},
        {"neither: a free row", live - 1, "USD", 4, 0, 0, 0},
        {"only refunds after", live + 1, "USD", 0, 0, 1, -2.0},
        {"a sale and a refund after", live + 2, "USD", 1, 2.0, 1, -2.0},
    };
    const Rows<TrackedApp> apps{std::make_shared<TrackedApp>("1", "com.a", "Ledger")};
    Rows<SalesRow> sales;
    // Plain downloads of 10 a day over 35 days. The version in the rows changes from 1.0 to 1.1 on
    // day 28, and this first sale is what sets the live day of 1.1.
    for (qint64 day = 0; day < live + 7; ++day)
        sales.push_back(std::make_shared<SalesRow>("1", shiftDay(first, day), day < live ? "1.0" : "1.1", "1F",
                                                   "USD", 10, 0));
    for (const auto& r : rows) {
        auto row = std::make_shared<SalesRow>("1", shiftDay(first, r.day), r.day < live ? "1.0" : "1.1", "IA1",
                                              r.currency, r.units, r.proceeds);
        row->product = QStringLiteral("pro");
        row->productName = QStringLiteral("Pro");
        row->refundUnits = r.refundUnits;
        row->refundProceeds = r.refundProceeds;
        sales.push_back(row);
    }
    const Rows<AppVersion> versions{std::make_shared<AppVersion>("v1", "1", "1.0", "READY_FOR_SALE"),
                                    std::make_shared<AppVersion>("v2", "1", "1.1", "READY_FOR_SALE")};
    // The table knows only its base currency, so the TWD row has no rate.
    const FX::RateTable rates{QStringLiteral("USD"), {}};
    const QDateTime now(QDate(2025, 1, 1).addDays(live + 7), QTime(20, 0), Qt::UTC);
    for (const bool reversed : {false, true}) {
        SCOPED_TRACE(reversed ? "rows in reverse" : "rows in order");
        Rows<SalesRow> input = sales;
        if (reversed)
            std::reverse(input.begin(), input.end());
        const QList<ReleaseEvent> events =
            buildReleaseEvents(apps, versions, {}, input, {}, {}, QHash<QString, DayTable>{},
                               QHash<QString, KeyedDayTables>{}, QHash<QString, KeyedDayTables>{}, &rates, now);
        // Version 1.0 sold too and may have an event of its own, so the release is picked by its
        // version and not by position.
        const auto release = std::find_if(events.cbegin(), events.cend(),
                                          [](const ReleaseEvent& e) { return e.version == QLatin1String("1.1"); });
        // Must be fatal, since the iterator is dereferenced right below.
        ASSERT_NE(release, events.cend());
        ASSERT_EQ(release->liveDay, shiftDay(first, live));
        ASSERT_EQ(release->products.size(), 1);
        // Units are the 3 of the one sale; counting the free row would make them 7. The refunds
        // are 2 and 1, the TWD one included, and the proceeds remain 6.0 because refund amounts
        // aren't subtracted.
        EXPECT_EQ(release->products[0].before, (ProductSales{"pro", "Pro", RevenueSource::oneTime, 3, 3, 6.0}));
        // After the release there is 1 unit sold for 2.0, and 1 + 1 refunded units from the
        // refund-only row and the mixed row.
        EXPECT_EQ(release->products[0].after, (ProductSales{"pro", "Pro", RevenueSource::oneTime, 1, 2, 2.0}));
        // A refund carries no proceeds to convert, so none of it is left out.
        EXPECT_TRUE(release->unconverted.isEmpty());
    }
}

TEST_F(ReleaseEventsTest, NoSalesNoEvents)
{
    // The versions and all other tables are still passed in. A release gets its live day from its
    // first sale, so without sales there is nothing to build an event on.
    const Inputs& in = *s_inputs;
    EXPECT_TRUE(buildReleaseEvents(in.apps, in.versions, in.localizations, {}, in.engagement, in.snapshots,
                                   in.productPage, in.sources, in.territories, &in.rates, kNow)
                    .isEmpty());
}

} // namespace
} // namespace qf
