/*
 * Checks the values apps are sorted by and the sort itself. `appOrderValues` turns sales totals,
 * engagement rows and release events into one table per order, from app ID to value, and leaves
 * out an order without values. `sortApps` ranks IDs and names by such a table, highest first, and
 * falls back to the names for ties and for apps without a value. One test runs a whole sales
 * history through a store; the others use small inputs made by hand.
 */
#include "insight/AppOrder.h"

#include "SalesHistoryFixture.h"
#include "insight/Lifetime.h"
#include "insight/ReleaseEvents.h"
#include "store/ModelContainer.h"
#include "support/TempHome.h"

#include <cmath>
#include <gtest/gtest.h>
#include <limits>

namespace qf {
namespace {

const icu::Locale kUS("en_US");

QDateTime dateOf(const QString& key)
{
    return *dayFormatter().parse(key);
}

// An app whose daily series holds `downloads` and `proceeds` on each given day.
Lifetime lifetimeOn(const QStringList& days, qint64 downloads, double proceeds)
{
    Lifetime lifetime;
    for (const QString& day : days)
        lifetime.daily.insert(dateOf(day), DayTotals{downloads, proceeds});
    return lifetime;
}

ReleaseEvent releaseOf(const char* appleID, const char* liveDay)
{
    ReleaseEvent event;
    event.appleID = QString::fromLatin1(appleID);
    event.liveDay = QString::fromLatin1(liveDay);
    return event;
}

TEST(AppOrderTest, RawValues)
{
    QStringList raw;
    // The raw values are also compared in list order, so moving or renaming an entry fails here.
    // Reading back is exact: another case, a trailing space or part of a name gives no order.
    for (AppOrder order : allAppOrders()) {
        raw.append(rawValue(order));
        EXPECT_EQ(appOrderFromRawValue(rawValue(order)), order);
    }
    EXPECT_EQ(
        raw, (QStringList{"Name", "Needs a look", "Proceeds", "Downloads", "Impressions", "Latest release"}));
    for (const char* text : {"name", "Needs A Look", "Latest release ", "Release", ""})
        EXPECT_EQ(appOrderFromRawValue(QString::fromLatin1(text)), std::nullopt) << text;
}

TEST(AppOrderTest, ValuesOfTheSalesHistory)
{
    test::TempHome home;
    // One context writes the fixture and a second one reads it, so the inputs take the way through
    // the container.
    auto container = ModelContainer::open(home.file(QStringLiteral("Quillfen.store")));
    test::writeFixture(*container->makeContext());
    const test::FixtureInputs in = test::readFixture(*container->makeContext());
    const QList<ReleaseEvent> events =
        buildReleaseEvents(in.apps, in.versions, in.localizations, in.sales, in.engagement, in.snapshots,
                           in.productPage, in.sources, in.territories, &in.rates, test::kNow);
    const AppOrderValues values = appOrderValues(buildLifetime(in.sales, in.rates), in.engagement, events);

    // Four of the six orders have a table; Name and Needs a look get none.
    ASSERT_EQ(values.size(), 4);
    // The window is 2 to 31 May, the account's latest sales day and 29 days before it.
    EXPECT_EQ(values[AppOrder::proceeds],
              (QHash<QString, double>{{test::kAlpha, 29 * 3.0}, {test::kBeta, 0}}));
    EXPECT_EQ(values[AppOrder::downloads],
              (QHash<QString, double>{{test::kAlpha, 29 * 15 + 1}, {test::kBeta, 30 * 3}}));
    // Only Alpha has engagement.
    EXPECT_EQ(values[AppOrder::impressions], (QHash<QString, double>{{test::kAlpha, 30 * 1000}}));
    // A release ranks by its live day in seconds since the epoch, so a later day is a larger
    // number and sorts first.
    EXPECT_EQ(values[AppOrder::release],
              (QHash<QString, double>{{test::kAlpha, double(dateOf("2025-05-31").toSecsSinceEpoch())},
                                      {test::kBeta, double(dateOf("2025-04-13").toSecsSinceEpoch())}}));
}

TEST(AppOrderTest, SalesWindowEndsOnTheAccountsLatestDay)
{
    // The newest sales anywhere are from 29 May (the reports of the last days are missing).
    QHash<QString, Lifetime> lifetime{
        {"recent", lifetimeOn({"2025-04-30", "2025-05-01", "2025-05-29"}, 2, 1.5)},
        {"old", lifetimeOn({"2025-04-29"}, 9, 9)},
        {"refunds", lifetimeOn({"2025-05-10"}, 0, -3)},
    };
    // 29 May less 29 days is 30 April, so all three days of `recent` count (3 * 1.5 = 4.5) and 29
    // April is one day too early. `old` still gets a 0, which ranks it above an app without sales.
    const AppOrderValues values = appOrderValues(lifetime, {}, {});
    EXPECT_EQ(values.size(), 2);
    EXPECT_EQ(values[AppOrder::proceeds],
              (QHash<QString, double>{{"recent", 4.5}, {"old", 0}, {"refunds", -3}}));
    EXPECT_EQ(values[AppOrder::downloads],
              (QHash<QString, double>{{"recent", 6}, {"old", 0}, {"refunds", 0}}));

    const QList<QPair<QString, QString>> apps{
        {"none", "Aardvark"}, {"old", "Zebra"}, {"refunds", "Mole"}, {"recent", "Yak"}, {"zero", "Ant"}};
    QHash<QString, double> proceeds = values[AppOrder::proceeds];
    proceeds.insert("zero", 0);
    // Positive, then zeros by name, then the negative, then apps without sales.
    EXPECT_EQ(sortApps(apps, proceeds, kUS), (QStringList{"recent", "zero", "old", "refunds", "none"}));
}

TEST(AppOrderTest, ADayWhoseOnlyProceedsHadNoRateDoesNotEndTheWindow)
{
    const auto sale = [](const char* app, const char* day, const char* type, double proceeds, const char* currency) {
        return std::make_shared<SalesRow>(app, day, QStringLiteral("1.0"), type, currency, 1, proceeds);
    };
    // Dollars need no rate in a table based on dollars. TWD has none, so that sale converts to
    // nothing.
    FX::RateTable table;
    table.base = QStringLiteral("USD");
    // The account's last day holds only a sale in a currency without a rate.
    const Rows<SalesRow> rows{sale("a", "2025-04-01", "IA1", 7, "USD"), sale("a", "2025-04-30", "IA1", 2, "USD"),
                              sale("b", "2025-04-02", "1F", 0, "USD"), sale("b", "2025-05-20", "IA1", 5, "TWD")};
    const AppOrderValues values = appOrderValues(buildLifetime(rows, table), {}, {});
    // The window is 1 to 30 April: the last day with a download or converted proceeds.
    EXPECT_EQ(values[AppOrder::proceeds], (QHash<QString, double>{{"a", 9}, {"b", 0}}));
    // IA1 rows add proceeds but no downloads; the 1F row adds one download. Had the sale of 20 May
    // ended the window, it would start on 21 April and `a` would keep only 2 of its 9.
    EXPECT_EQ(values[AppOrder::downloads], (QHash<QString, double>{{"a", 0}, {"b", 1}}));
}

TEST(AppOrderTest, ImpressionsOfTheLastThirtyEngagementDays)
{
    const Rows<DailyEngagement> rows{
        std::make_shared<DailyEngagement>("1", "2025-05-31", 100, 50, 10),
        std::make_shared<DailyEngagement>("1", "2025-05-02", 10, 0, 0),
        std::make_shared<DailyEngagement>("1", "2025-05-01", 1000, 0, 0), // before the window
        std::make_shared<DailyEngagement>("2", "2025-04-01", 5, 0, 0),
    };
    // The window is 2 to 31 May for both apps, giving 100 + 10 for app 1. App 2 has no rows in it
    // and gets no entry, unlike with sales, where it would get a 0.
    const AppOrderValues values = appOrderValues({}, rows, {});
    ASSERT_EQ(values.size(), 1);
    EXPECT_EQ(values[AppOrder::impressions], (QHash<QString, double>{{"1", 110}}));
}

TEST(AppOrderTest, LatestReleaseRanks)
{
    // App 1 keeps the later of its two live days. The names run against the expected order, so
    // sorting by name alone would give 3, 2, 1.
    const AppOrderValues values = appOrderValues(
        {}, {}, {releaseOf("1", "2025-03-02"), releaseOf("1", "2025-04-20"), releaseOf("2", "2025-04-01")});
    ASSERT_EQ(values.size(), 1);
    EXPECT_EQ(values[AppOrder::release]["1"], double(dateOf("2025-04-20").toSecsSinceEpoch()));
    EXPECT_EQ(sortApps({{"3", "A"}, {"2", "B"}, {"1", "C"}}, values[AppOrder::release], kUS),
              (QStringList{"1", "2", "3"}));
    EXPECT_TRUE(appOrderValues({}, {}, {}).isEmpty());
}

TEST(AppOrderTest, NamesCompareLikeFileNames)
{
    // Digits compare as numbers and case is ignored; comparing character by character would put
    // Alpha 10 before alpha 2.
    const QList<QPair<QString, QString>> apps{{"b", "Beta"}, {"a10", "Alpha 10"}, {"a2", "alpha 2"}};
    const QStringList byName{"a2", "a10", "b"};
    EXPECT_EQ(sortApps(apps, std::nullopt, kUS), byName);
    EXPECT_EQ(sortApps(apps, QHash<QString, double>{}, kUS), byName);
    // Equal values and apps without one fall back to the names.
    EXPECT_EQ(sortApps(apps, QHash<QString, double>{{"b", 2}, {"a10", 2}, {"a2", 2}}, kUS), byName);
    // The ID in the table is not among the apps, so no app has a value and the names decide.
    EXPECT_EQ(sortApps(apps, QHash<QString, double>{{"zzz", 1}}, kUS), byName);
    EXPECT_EQ(sortApps(apps, QHash<QString, double>{{"b", 1}}, kUS), (QStringList{"b", "a2", "a10"}));

    // Names that differ only in case keep their order.
    EXPECT_EQ(sortApps({{"2", "notes"}, {"1", "Notes"}}, std::nullopt, kUS), (QStringList{"2", "1"}));
    EXPECT_EQ(sortApps({{"1", "Notes"}, {"2", "notes"}}, std::nullopt, kUS), (QStringList{"1", "2"}));
}

TEST(AppOrderTest, NanValuesRankAsMissing)
{
    // NaN compares false with everything, itself included, and would break the strict ordering a
    // sort relies on. By name N comes first, so its last place shows that it counts as having no
    // value.
    const double nan = std::numeric_limits<double>::quiet_NaN();
    EXPECT_EQ(sortApps({{"x", "X"}, {"n", "N"}, {"y", "Y"}},
                       QHash<QString, double>{{"n", nan}, {"y", 1}, {"x", 2}}, kUS),
              (QStringList{"x", "y", "n"}));
}

} // namespace
} // namespace qf
