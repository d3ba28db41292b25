/*
 * Checks the single measures behind a release event, each on small tables written by hand so that
 * the expected value can be worked out on paper. Day tables are given as offsets from one start
 * day, and the windows are laid over the same offsets. The cases concentrate on edges: days
 * without data, zero divisors, repeated entries, ties in the ordering, and lists long enough to be
 * handled by another lookup. The tests share only constants and builders, so they can run in any
 * order.
 */
#include "insight/ReleaseMeasures.h"

#include "store/DayKey.h"

#include <gtest/gtest.h>

namespace qf {
namespace {

// The ID is made from the locale and keywords, so two listings of one locale with different
// keywords stay distinct. The description is the same unless a case sets it, which keeps it out of
// the summary elsewhere.
std::shared_ptr<VersionLocalization> listing(const QString& locale, const QString& keywords,
                                             const QString& description = QStringLiteral("About"))
{
    return std::make_shared<VersionLocalization>(QStringLiteral("l-") + locale + keywords, QStringLiteral("v"), locale,
                                                 keywords, QString(), QString(), description);
}

const QString kStart = QStringLiteral("2025-03-01");

// Builds a day table from offsets to kStart. Days not named have no entry at all, which the
// measures treat differently from an entry of 0. A repeated offset would keep its last value.
DayTable days(std::initializer_list<std::pair<int, qint64>> entries)
{
    DayTable table;
    for (const auto& [offset, value] : entries)
        table.insert(shiftDay(kStart, offset), value);
    return table;
}

TEST(ReleaseMeasuresTest, ListingChangeSummary)
{
    const Rows<VersionLocalization> base{listing("en-US", "a"), listing("de-DE", "b"), listing("fr-FR", "c")};
    // The "of N" counts the languages present in both releases, so a new one never adds to it:
    // with ja added, en-US and de-DE changed and fr-FR equal, the result is 2 of 3. A language
    // that was removed isn't reported at all.
    const struct {
        const char* name;
        Rows<VersionLocalization> previous;
        Rows<VersionLocalization> current;
        QString expected;
    } cases[] = {
        {"same", base, {listing("en-US", "a"), listing("de-DE", "b"), listing("fr-FR", "c")},
         QStringLiteral("No listing change")},
        {"added and keywords",
         base,
         {listing("en-US", "x"), listing("de-DE", "y"), listing("fr-FR", "c"), listing("ja", "j")},
         QStringLiteral("1 new language · keywords in 2 of 3 languages")},
        {"only shared", {listing("en-US", "a")}, {listing("en-US", "z")}, QStringLiteral("keywords in 1 of 1 language")},
        {"removed", base, {listing("en-US", "a")}, QStringLiteral("No listing change")},
        {"all three",
         {listing("en-US", "a"), listing("de-DE", "b")},
         {listing("en-US", "a", "New"), listing("de-DE", "q"), listing("it", "i"), listing("es", "e")},
         QStringLiteral("2 new languages · keywords in 1 of 2 languages · description in 1 language")},
        // The first of two previous listings of a locale is the one compared.
        {"duplicate previous", {listing("en-US", "a"), listing("en-US", "b")}, {listing("en-US", "a")},
         QStringLiteral("No listing change")},
    };
    for (const auto& c : cases)
        EXPECT_EQ(listingChangeSummary(c.previous, c.current), c.expected) << c.name;

    // Past a few dozen locales the previous ones are looked up another way, with the same answers.
    Rows<VersionLocalization> many;
    Rows<VersionLocalization> changed;
    for (int i = 0; i < 70; ++i) {
        many.push_back(listing(QStringLiteral("l%1").arg(i), "k"));
        // Only l3 gets other keywords, so one change is expected among the 70 locales.
        changed.push_back(listing(QStringLiteral("l%1").arg(i), i == 3 ? "new" : "k"));
    }
    // A second previous listing for l5. If it replaced the first one in the lookup, l5 would count
    // as changed too and the result would be 2 of 70.
    many.push_back(listing("l5", "other"));
    EXPECT_EQ(listingChangeSummary(many, changed), QStringLiteral("keywords in 1 of 70 languages"));
}

TEST(ReleaseMeasuresTest, MeansAndRatiosOverDaysWithData)
{
    // The 0 on day 5 is a day with data, so the mean is 30 over 3 days and not over 2. Day 27 is
    // the last day of the window; the entry on day 28 in the next check is already outside.
    EXPECT_EQ(meanOverDaysWithData(kStart, 28, days({{0, 10}, {5, 0}, {27, 20}})), 10.0);
    EXPECT_EQ(meanOverDaysWithData(kStart, 28, days({{28, 10}})), std::nullopt);
    EXPECT_EQ(meanOverDaysWithData(kStart, 28, {}), std::nullopt);

    DayTable views;
    for (int d = 0; d < 7; ++d)
        views.insert(shiftDay(kStart, d), 100);
    const DayTable downloads = days({{0, 3}, {1, 4}, {2, 5}});
    // Views exist on all 7 days but downloads on only 3, so the divisor is 300 and not 700.
    EXPECT_DOUBLE_EQ(*ratioOverSharedDays(kStart, 7, views, downloads), 12.0 / 300);
    // The shared days have no views at all, and a ratio over zero is reported as no value.
    EXPECT_EQ(ratioOverSharedDays(kStart, 7, days({{0, 0}, {1, 0}}), downloads), std::nullopt);
}

TEST(ReleaseMeasuresTest, SourceSplits)
{
    const QString after = shiftDay(kStart, 7);
    DayTable filter;
    for (int d = 0; d < 14; ++d) {
        // The filter's values don't matter here, only which days it has: 6 in the first window and
        // 7 in the second.
        if (d != 3) // a day without analytics is left out of both the sums and the day count
            filter.insert(shiftDay(kStart, d), 1);
    }
    KeyedDayTables table;
    // The 600 falls on the day left out by the filter. Were it counted, the first sum would be 606
    // instead of 6.
    table.insert(QStringLiteral("Search"), days({{0, 6}, {3, 600}, {7, 14}, {8, 14}}));
    table.insert(QStringLiteral("Browse"), days({{1, 12}}));   // only before
    table.insert(QStringLiteral("Web"), days({{9, 7}}));       // +1 a day
    table.insert(QStringLiteral("App"), days({{10, 7}}));      // +1 a day too: key order
    table.insert(QStringLiteral("Nothing"), days({{30, 5}}));  // outside both windows

    // The order runs from the largest rise to the largest fall: Search +3 a day, App and Web +1
    // each, Browse -2. "Nothing" has no units in either window and is dropped.
    const QList<Split> splits = sourceSplits(table, filter, kStart, after, 7, 7);
    ASSERT_EQ(splits.size(), 4);
    EXPECT_EQ(splits[0].key, QStringLiteral("Search"));
    EXPECT_DOUBLE_EQ(splits[0].perDay.before, 1.0); // 6 over 6 days with analytics
    EXPECT_DOUBLE_EQ(splits[0].perDay.after, 4.0);
    // Shares divide by the sum of all sources on the same side: 6 + 12 before, and 28 + 7 + 7
    // after.
    EXPECT_DOUBLE_EQ(splits[0].share.before, 6.0 / 18);
    EXPECT_DOUBLE_EQ(splits[0].share.after, 28.0 / 42);
    EXPECT_EQ(splits[1].key, QStringLiteral("App"));
    EXPECT_EQ(splits[2].key, QStringLiteral("Web"));
    EXPECT_EQ(splits[3].key, QStringLiteral("Browse"));
    EXPECT_EQ(splits[3].perDay.after, 0.0);
    EXPECT_EQ(splits[3].share.after, 0.0);

    // Without any day of analytics there is nothing to divide by, so the list is empty.
    EXPECT_TRUE(sourceSplits(table, {}, kStart, after, 7, 7).isEmpty());
}

TEST(ReleaseMeasuresTest, SourceUnitsPerDay)
{
    TrackedApp app(QStringLiteral("1"), QStringLiteral("b"), QStringLiteral("App"));
    UnitsBySource table;
    // 7 units over 7 days make 1 a day before, and 14 make 2 after. A revenue source missing from
    // the table gives zeros, not an empty value.
    table[QStringLiteral("1")][RevenueSource::oneTime] = days({{0, 7}, {7, 14}});
    EXPECT_EQ(sourceUnitsPerDay(RevenueSource::oneTime, table, app, kStart, 7, shiftDay(kStart, 7), 7),
              (BeforeAfter<double>{1, 2}));
    EXPECT_EQ(sourceUnitsPerDay(RevenueSource::subscriptions, table, app, kStart, 7, shiftDay(kStart, 7), 7),
              (BeforeAfter<double>{0, 0}));
}

TEST(ReleaseMeasuresTest, FunnelSteps)
{
    const BeforeAfter<double> downloads{5, 6};
    // The last two arguments are purchases and subscription payments. When both are zero on both
    // sides there is no funnel, even though downloads are known.
    EXPECT_TRUE(funnelSteps(BeforeAfter<double>{1, 2}, std::nullopt, downloads, {0, 0}, {0, 0}).isEmpty());

    // Impressions are given but page views are not, and then both steps are left out. A value on
    // one side only, here 0.5 after, is enough to keep a payment step.
    QList<FunnelStep> steps = funnelSteps(BeforeAfter<double>{1, 2}, std::nullopt, downloads, {0, 0}, {0, 0.5});
    ASSERT_EQ(steps.size(), 2);
    EXPECT_EQ(steps[0].name, QStringLiteral("Downloads"));
    EXPECT_EQ(steps[1].name, QStringLiteral("Subscription payments"));

    steps = funnelSteps(BeforeAfter<double>{100, 120}, BeforeAfter<double>{10, 12}, downloads, {1, 0}, {0, 0});
    QStringList names;
    for (const FunnelStep& step : steps)
        names.append(step.name);
    EXPECT_EQ(names, (QStringList{"Impressions", "Page views", "Downloads", "Purchases"}));
    EXPECT_EQ(steps[0].perDay, (BeforeAfter<double>{100, 120}));
}

TEST(ReleaseMeasuresTest, ProductPairs)
{
    const ProductSales a{"a", "Alpha", RevenueSource::oneTime, 3, 1, 6.0};
    const ProductSales b{"b", "Beta", RevenueSource::subscriptions, 2, 0, 8.0};
    const ProductSales c{"c", "Gamma", RevenueSource::oneTime, 1, 0, 1.0};
    // The result follows the order of the second list, then adds what is only in the first. The
    // missing side of a pair keeps the product's ID, name and revenue source with zero amounts, so
    // both sides can be shown alike.
    const QList<BeforeAfter<ProductSales>> pairs = productPairs({a, c}, {b, a});
    ASSERT_EQ(pairs.size(), 3);
    EXPECT_EQ(pairs[0].after, b);
    EXPECT_EQ(pairs[0].before, (ProductSales{"b", "Beta", RevenueSource::subscriptions, 0, 0, 0.0}));
    EXPECT_EQ(pairs[1].before, a);
    EXPECT_EQ(pairs[1].after, a);
    EXPECT_EQ(pairs[2].before, c); // sold only before: last
    EXPECT_EQ(pairs[2].after, (ProductSales{"c", "Gamma", RevenueSource::oneTime, 0, 0, 0.0}));
}

// Small and large product lists take different paths; both pair by id, the first "before"
// entry of an id wins, and products sold only before come last in their order.
TEST(ReleaseMeasuresTest, ProductPairsAgreeForFewAndManyProducts)
{
    // By the remainder of i divided by 3, a product is on both sides (0), only before (1) or only
    // after (2). For a count of 3 the result is therefore 0, 2 and then 1.
    for (const int count : {3, 40}) {
        QList<ProductSales> before, after;
        for (int i = 0; i < count; ++i) {
            const QString id = QString::number(i);
            if (i % 3 != 2)
                before.append({id, "P" + id, RevenueSource::oneTime, i, 0, double(i)});
            if (i % 3 != 1)
                after.append({id, "P" + id, RevenueSource::oneTime, 100 + i, 0, 0.0});
        }
        before.append({"0", "Again", RevenueSource::oneTime, 999, 0, 0.0}); // a repeated id: ignored

        const QList<BeforeAfter<ProductSales>> pairs = productPairs(before, after);
        ASSERT_EQ(pairs.size(), count) << count;
        for (qsizetype i = 0; i < after.size(); ++i) {
            const int n = after[i].id.toInt();
            EXPECT_EQ(pairs[i].after, after[i]);
            // Product 0 must come out with 0 units. Had the repeated entry won, it would have 999.
            EXPECT_EQ(pairs[i].before.units, n % 3 == 2 ? 0 : n) << count << " " << n;
        }
        for (qsizetype i = after.size(); i < pairs.size(); ++i) {
            EXPECT_EQ(pairs[i].before.id.toInt() % 3, 1) << count;
            EXPECT_EQ(pairs[i].after.units, 0);
        }
    }
}

TEST(ReleaseMeasuresTest, CollectDayCurrencies)
{
    TrackedApp app(QStringLiteral("1"), QStringLiteral("b"), QStringLiteral("App"));
    CurrenciesByDay table;
    table[QStringLiteral("1")][shiftDay(kStart, 2)] = {QStringLiteral("JPY")};
    table[QStringLiteral("1")][shiftDay(kStart, -1)] = {QStringLiteral("EUR"), QStringLiteral("GBP")};
    QSet<QString> codes;
    // Each call adds the codes of one day to the same set. Offsets may be negative to reach the
    // days before the start, and days 0 and 1 have no entry and add nothing.
    for (int offset = -1; offset < 3; ++offset)
        collectDayCurrencies(codes, offset, table, app, kStart);
    EXPECT_EQ(codes, (QSet<QString>{"EUR", "GBP", "JPY"}));
}

TEST(ReleaseMeasuresTest, MoneyVerdict)
{
    // Fourteen days, but only four with money. That is too few for a verdict, whichever side it is
    // on.
    const std::vector<double> four{1, 1, 1, 1, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0};
    const std::vector<double> steady{10, 11, 9, 10, 10, 11, 9};
    EXPECT_EQ(moneyVerdict(four, steady), Verdict::notEnoughData);
    EXPECT_EQ(moneyVerdict(steady, four), Verdict::notEnoughData);
    EXPECT_EQ(moneyVerdict(steady, steady), Verdict::noClearChange);
    // The daily mean doubles from 10 to 20 here and halves to 5 in the next check, while the days
    // stray by at most 1 from their mean.
    EXPECT_EQ(moneyVerdict(steady, {20, 21, 19, 20, 20, 21, 19}), Verdict::improved);
    EXPECT_EQ(moneyVerdict(steady, {5, 6, 4, 5, 5, 6, 4}), Verdict::worse);
    // Noisy days hide a small move.
    EXPECT_EQ(moneyVerdict({1, 30, 2, 25, 3, 28, 1}, {2, 31, 3, 26, 4, 29, 2}), Verdict::noClearChange);
}

} // namespace
} // namespace qf
