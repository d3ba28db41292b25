#include "insight/ProductSalesTable.h"
#include "insight/ReleaseEvents.h"
#include "insight/ReleaseWindow.h"

#include "fx/RateTable.h"
#include "store/DayKey.h"
#include "store/ModelContainer.h"
#include "store/ModelContext.h"
#include "support/TempHome.h"

#include <gtest/gtest.h>

#include <functional>

namespace qf {
namespace {

// Two apps over 151 days, 2025-01-01 (day 0) to 2025-05-31 (day 150, yesterday).
//   Alpha (100): 1.0 from day 0, 1.1 from day 59 (downloads double), 1.2 from day 120 (they
//   fall by a quarter), 1.3 first sold yesterday, 2.0 never sold. Proceeds in USD and EUR.
//   Beta (200): sells from day 31 in JPY, which has no rate; 3.0 from day 31, 3.1 twice (two
//   versions with one version string) from day 99 and 3.2 from day 102.
const QString kFirstDay = QStringLiteral("2025-01-01");
const QDateTime kNow = QDateTime(QDate(2025, 6, 1), QTime(12, 0), Qt::UTC); // 05:00 in California
const QString kAlpha = QStringLiteral("100");
const QString kBeta = QStringLiteral("200");

QString day(qint64 d)
{
    return shiftDay(kFirstDay, d);
}

QString alphaVersion(qint64 d)
{
    if (d == 150)
        return QStringLiteral("1.3");
    return d < 59 ? QStringLiteral("1.0") : d < 120 ? QStringLiteral("1.1") : QStringLiteral("1.2");
}

QString betaVersion(qint64 d)
{
    return d < 99 ? QStringLiteral("3.0") : d < 102 ? QStringLiteral("3.1") : QStringLiteral("3.2");
}

struct Inputs {
    Rows<TrackedApp> apps;
    Rows<AppVersion> versions;
    Rows<VersionLocalization> localizations;
    Rows<SalesRow> sales;
    Rows<DailyEngagement> engagement;
    Rows<AppInfoSnapshot> snapshots;
    QHash<QString, DayTable> productPage;
    QHash<QString, KeyedDayTables> sources;
    QHash<QString, KeyedDayTables> territories;
    FX::RateTable rates;
};

void addSale(ModelContext& context, const QString& app, qint64 d, const QString& version, const QString& type,
             const QString& currency, const QString& country, qint64 units, double proceeds,
             const QString& product = QString())
{
    auto row = std::make_shared<SalesRow>(app, day(d), version, type, currency, units, proceeds);
    row->country = country;
    row->product = product;
    row->productName = product.isEmpty() ? QString() : QStringLiteral("Pro");
    context.insert(row);
}

void writeFixture(ModelContext& context)
{
    auto alpha = std::make_shared<TrackedApp>(kAlpha, QStringLiteral("com.alpha"), QStringLiteral("Alpha"));
    alpha->catalog = {{"pro", "Pro", false}, {"gold", "Gold", true}};
    context.insert(alpha);
    context.insert(std::make_shared<TrackedApp>(kBeta, QStringLiteral("com.beta"), QStringLiteral("Beta")));

    const auto version = [&](const char* id, const QString& app, const char* string) {
        context.insert(std::make_shared<AppVersion>(id, app, string, QStringLiteral("READY_FOR_SALE")));
    };
    version("a1", kAlpha, "1.0");
    version("a2", kAlpha, "1.1");
    version("a3", kAlpha, "1.2");
    version("a4", kAlpha, "2.0");
    version("a5", kAlpha, "1.3");
    version("b30", kBeta, "3.0");
    version("b31", kBeta, "3.1");
    version("b31x", kBeta, "3.1");
    version("b32", kBeta, "3.2");

    const auto listing = [&](const char* id, const char* versionID, const char* locale, const char* keywords) {
        context.insert(std::make_shared<VersionLocalization>(id, versionID, locale, keywords, QString(), QString(),
                                                             QStringLiteral("About")));
    };
    listing("l1", "a1", "en-US", "notes");
    listing("l2", "a1", "de-DE", "notizen");
    listing("l3", "a2", "en-US", "notes,todo");
    listing("l4", "a2", "de-DE", "notizen");
    listing("l5", "a2", "fr-FR", "notes");

    // One name change, seen on day 45: it belongs to 1.0's span.
    context.insert(std::make_shared<AppInfoSnapshot>(kAlpha, QStringLiteral("en-US"), QStringLiteral("Alpha"),
                                                     QStringLiteral("Notes"), QDateTime(QDate(2025, 1, 1), QTime(20, 0), Qt::UTC)));
    context.insert(std::make_shared<AppInfoSnapshot>(kAlpha, QStringLiteral("en-US"), QStringLiteral("Alpha Pro"),
                                                     QStringLiteral("Notes"), QDateTime(QDate(2025, 2, 15), QTime(20, 0), Qt::UTC)));

    const auto breakdown = [&](const QString& app, qint64 d, const char* metric, const char* key, qint64 count) {
        context.insert(std::make_shared<DailyBreakdown>(app, day(d), metric, key, count));
    };
    for (qint64 d = 0; d <= 150; ++d) {
        const bool v11 = d >= 59;
        const bool v12 = d >= 120 && d < 150;
        const qint64 us = v12 ? 9 : v11 ? 12 : 6;
        const qint64 de = v12 ? 6 : v11 ? 8 : 4;
        const QString v = alphaVersion(d);
        if (d == 150) {
            addSale(context, kAlpha, d, v, "1F", "USD", "US", 1, 0);
        } else {
            addSale(context, kAlpha, d, v, "1F", "USD", "US", us, 0);
            addSale(context, kAlpha, d, v, "1F", "EUR", "DE", de, 0);
            addSale(context, kAlpha, d, v, "3F", "USD", "US", 3, 0);
            addSale(context, kAlpha, d, v, "IA1", "USD", "US", 1, v12 ? 1.0 : 2.0, "pro");
            addSale(context, kAlpha, d, v, "IA1", " eur", "DE", 1, 1.0, "pro");
        }
        // No engagement on days 60 to 62.
        if (d < 60 || d > 62)
            context.insert(std::make_shared<DailyEngagement>(kAlpha, day(d), 1000, v11 ? 150 : 100, 200));
        breakdown(kAlpha, d, "downloads.productPage", "", v11 ? 8 : 5);
        breakdown(kAlpha, d, "downloads.source", "App Store search", v11 ? 14 : 6);
        breakdown(kAlpha, d, "downloads.source", "App Store browse", 4);
        if (v11)
            breakdown(kAlpha, d, "downloads.source", "Web referrer", 2);
        breakdown(kAlpha, d, "downloads.territory", "US", v11 ? 12 : 6);
        breakdown(kAlpha, d, "downloads.territory", "DE", v11 ? 8 : 4);
        breakdown(kAlpha, d, "downloads.territory", "FR", 1);
        breakdown(kAlpha, d, "downloads.territory", "GB", v11 ? 1 : 2);
        breakdown(kAlpha, d, "downloads.territory", "JP", v11 ? 1 : 0);

        if (d >= 31) {
            addSale(context, kBeta, d, betaVersion(d), "1F", "JPY", "JP", 3, 0);
            addSale(context, kBeta, d, betaVersion(d), "IAY", "JPY", "JP", 1, 300, "plus");
        }
        // Weekday rates only: weekend amounts take Friday's.
        if (QDate(2025, 1, 1).addDays(d).dayOfWeek() <= 5) {
            context.insert(std::make_shared<FXRate>("USD", "EUR", day(d), 0.5));
            context.insert(std::make_shared<FXRate>("EUR", "JPY", day(d), 160.0));
        }
    }
    context.save();
}

Inputs readFixture(ModelContext& context)
{
    Inputs inputs;
    inputs.apps = context.fetch<TrackedApp>();
    inputs.versions = context.fetch<AppVersion>();
    inputs.localizations = context.fetch<VersionLocalization>();
    inputs.sales = context.fetch<SalesRow>();
    inputs.engagement = context.fetch<DailyEngagement>();
    inputs.snapshots = context.fetch<AppInfoSnapshot>();
    for (const auto& row : context.fetch<DailyBreakdown>()) {
        if (row->metric == u"downloads.productPage")
            inputs.productPage[row->appleID][row->day] = row->count;
        else if (row->metric == u"downloads.source" && !row->key.isEmpty())
            inputs.sources[row->appleID][row->key][row->day] = row->count;
        else if (row->metric == u"downloads.territory" && !row->key.isEmpty())
            inputs.territories[row->appleID][row->key][row->day] = row->count;
    }
    inputs.rates = FX::table(QStringLiteral("USD"), context.fetch<FXRate>());
    return inputs;
}

class ReleaseEventsTest : public ::testing::Test {
protected:
    static void SetUpTestSuite()
    {
        s_home = new test::TempHome;
        auto container = ModelContainer::open(s_home->file(QStringLiteral("Quillfen.store")));
        writeFixture(*container->makeContext());
        // Read back on a context of its own, as the derived computation does.
        s_inputs = new Inputs(readFixture(*container->makeContext()));
        s_events = new QList<ReleaseEvent>(build(*s_inputs));
    }

    static void TearDownTestSuite()
    {
        delete s_events;
        delete s_inputs;
        delete s_home;
    }

    static QList<ReleaseEvent> build(const Inputs& in)
    {
        return buildReleaseEvents(in.apps, in.versions, in.localizations, in.sales, in.engagement, in.snapshots,
                                  in.productPage, in.sources, in.territories, &in.rates, kNow);
    }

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

test::TempHome* ReleaseEventsTest::s_home = nullptr;
Inputs* ReleaseEventsTest::s_inputs = nullptr;
QList<ReleaseEvent>* ReleaseEventsTest::s_events = nullptr;

TEST_F(ReleaseEventsTest, OneEventPerSoldVersionNewestFirst)
{
    QStringList ids;
    for (const ReleaseEvent& e : *s_events)
        ids.append(e.id);
    // 2.0 never sold; the two 3.1 versions share a live day and keep their order.
    EXPECT_EQ(ids, (QStringList{"a5", "a3", "b32", "b31", "b31x", "a2", "b30", "a1"}));
}

TEST_F(ReleaseEventsTest, WindowsTotalsVerdictsAndNotes)
{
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
        EXPECT_DOUBLE_EQ(e.beforePerDay, double(c.beforeTotal) / c.windowDays);
        EXPECT_DOUBLE_EQ(e.afterPerDay, double(c.afterTotal) / c.afterDays);
        EXPECT_EQ(e.verdict, c.verdict);
        EXPECT_EQ(e.note, QString::fromUtf8(c.note));
        EXPECT_EQ(e.change, QString::fromUtf8(c.change));
        EXPECT_EQ(e.previousVersion, c.previousVersion);
    }
}

TEST_F(ReleaseEventsTest, ListingFieldsAgainstThePreviousRelease)
{
    const ReleaseEvent& first = event("a1");
    EXPECT_EQ(first.nameChanges, 0); // the first release keeps the defaults even with a flip
    EXPECT_TRUE(first.locales.isEmpty());
    EXPECT_EQ(first.previousID, std::nullopt);

    const ReleaseEvent& second = event("a2");
    EXPECT_EQ(second.previousID, QStringLiteral("a1"));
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
    EXPECT_EQ(e.conversion, (BeforeAfter<double>{0.025, 0.04}));
    EXPECT_EQ(e.installs, (BeforeAfter<qint64>{28 * 13, 28 * 23}));

    ASSERT_EQ(e.sources.size(), 3);
    EXPECT_EQ(e.sources[0], (Split{"App Store search", {6, 14}, {0.6, 0.7}}));
    EXPECT_EQ(e.sources[1], (Split{"Web referrer", {0, 2}, {0, 0.1}}));
    EXPECT_EQ(e.sources[2], (Split{"App Store browse", {4, 4}, {0.4, 0.2}}));

    QStringList countries;
    for (const Split& split : e.countries)
        countries.append(split.key);
    // FR did not move; GB and JP moved by one a day, JP's rise ranking before GB's fall.
    EXPECT_EQ(countries, (QStringList{"US", "DE", "JP"}));

    QStringList funnel;
    for (const FunnelStep& step : e.funnel)
        funnel.append(step.name);
    EXPECT_EQ(funnel, (QStringList{"Impressions", "Page views", "Downloads", "Purchases"}));
    EXPECT_EQ(e.funnel[2].perDay, (BeforeAfter<double>{10, 20}));
    EXPECT_EQ(e.funnel[3].perDay, (BeforeAfter<double>{2, 2}));

    // Beta has no engagement or analytics at all.
    const ReleaseEvent& beta = event("b30");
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
    EXPECT_EQ(steady.revenue[0], (RevenueTotals{RevenueSource::oneTime, 112, 112}));
    ASSERT_EQ(steady.products.size(), 2);
    EXPECT_EQ(steady.products[0].after, (ProductSales{"pro", "Pro", RevenueSource::oneTime, 56, 0, 112}));
    EXPECT_EQ(steady.products[1].after, (ProductSales{"gold", "Gold", RevenueSource::subscriptions, 0, 0, 0}));

    const ReleaseEvent& cheaper = event("a3");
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
    QHash<QString, DayTable> firstTime;
    QHash<QString, DayTable> searches;
    QHash<QString, DayTable> pageViews;
    for (const auto& row : s_inputs->sales) {
        if (row->grossUnits() >= 1 && (row->productType.startsWith(u'1') || row->productType == u"F1"))
            firstTime[row->appleID][row->day] += row->grossUnits();
    }
    for (const auto& row : s_inputs->engagement) {
        searches[row->appleID][row->day] = row->searchImpressions;
        pageViews[row->appleID][row->day] = row->pageViews;
    }
    const QHash<QString, Rows<SalesRow>> byApp = salesRowsByApp(s_inputs->sales);

    for (const ReleaseEvent& e : *s_events) {
        SCOPED_TRACE(e.id.toStdString());
        const QString before = shiftDay(e.liveDay, -e.windowDays);
        EXPECT_EQ(e.beforeTotal, windowSum(firstTime[e.appleID], before, e.windowDays));
        EXPECT_EQ(e.afterTotal, windowSum(firstTime[e.appleID], e.liveDay, e.afterDays));

        const auto s = meanOverDaysWithData(before, e.windowDays, searches[e.appleID]);
        const auto a = meanOverDaysWithData(e.liveDay, e.afterDays, searches[e.appleID]);
        EXPECT_EQ(e.search, s && a ? std::optional(BeforeAfter<double>{*s, *a}) : std::nullopt);
        const auto cb = ratioOverSharedDays(before, e.windowDays, pageViews[e.appleID], s_inputs->productPage[e.appleID]);
        const auto ca = ratioOverSharedDays(e.liveDay, e.afterDays, pageViews[e.appleID], s_inputs->productPage[e.appleID]);
        EXPECT_EQ(e.conversion, cb && ca ? std::optional(BeforeAfter<double>{*cb, *ca}) : std::nullopt);
        EXPECT_EQ(e.sources, sourceSplits(s_inputs->sources[e.appleID], s_inputs->productPage[e.appleID], before,
                                          e.liveDay, e.windowDays, e.afterDays));

        Rows<SalesRow> withProceeds;
        for (const auto& row : byApp[e.appleID]) {
            if (row->proceeds != 0)
                withProceeds.push_back(row);
        }
        const QList<CatalogProduct> catalog = e.appleID == kAlpha ? s_inputs->apps[0]->catalog : QList<CatalogProduct>{};
        EXPECT_EQ(e.products,
                  productPairs(buildProductSales(withProceeds, &s_inputs->rates, before, e.windowDays, catalog).products,
                               buildProductSales(withProceeds, &s_inputs->rates, e.liveDay, e.afterDays, catalog).products));
    }
}

TEST_F(ReleaseEventsTest, InputOrderDoesNotChangeTheResult)
{
    Inputs shuffled = *s_inputs;
    std::reverse(shuffled.sales.begin(), shuffled.sales.end());
    std::reverse(shuffled.engagement.begin(), shuffled.engagement.end());
    std::reverse(shuffled.snapshots.begin(), shuffled.snapshots.end());
    const QList<ReleaseEvent> events = build(shuffled);
    ASSERT_EQ(events.size(), s_events->size());
    for (qsizetype i = 0; i < events.size(); ++i) {
        SCOPED_TRACE(events[i].id.toStdString());
        EXPECT_EQ(events[i].id, (*s_events)[i].id);
        EXPECT_EQ(events[i].proceeds, (*s_events)[i].proceeds);
        EXPECT_EQ(events[i].products.size(), (*s_events)[i].products.size());
        EXPECT_EQ(events[i].verdict, (*s_events)[i].verdict);
        EXPECT_EQ(events[i].change, (*s_events)[i].change);
    }
}

TEST_F(ReleaseEventsTest, WithoutARateTableEveryCurrencyIsUnconverted)
{
    const Inputs& in = *s_inputs;
    const QList<ReleaseEvent> events = buildReleaseEvents(in.apps, in.versions, in.localizations, in.sales,
                                                          in.engagement, in.snapshots, in.productPage, in.sources,
                                                          in.territories, nullptr, kNow);
    for (const ReleaseEvent& e : events) {
        SCOPED_TRACE(e.id.toStdString());
        EXPECT_EQ(e.proceeds, std::nullopt);
        EXPECT_EQ(e.money, Verdict::notEnoughData);
        EXPECT_EQ(e.unconverted, e.appleID == kAlpha ? (QStringList{"EUR", "USD"}) : QStringList{"JPY"});
    }
}

TEST_F(ReleaseEventsTest, NoSalesNoEvents)
{
    const Inputs& in = *s_inputs;
    EXPECT_TRUE(buildReleaseEvents(in.apps, in.versions, in.localizations, {}, in.engagement, in.snapshots,
                                   in.productPage, in.sources, in.territories, &in.rates, kNow)
                    .isEmpty());
}

} // namespace
} // namespace qf
