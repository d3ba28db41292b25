/*
 * Checks the short lines that tell what is new since the last look, and the sentence about a
 * single day that can be one of them. The sentence tests call daySentence on hand-built daily
 * totals, and another test makes such totals from per-app history with portfolioDaily. The fixture
 * tests hold inputs, last-look state and daily totals as fields, and lines() works the list out
 * again on each call, so a test changes a field and asks again. The fixture does not derive
 * `daily` from `in.lifetime`: a test that expects a day line runs portfolioDaily first.
 */
#include "OverviewFixtures.h"

#include "insight/Formatters.h"
#include "overview/BriefLines.h"
#include "overview/OverviewSeenState.h"
#include "platform/Clock.h"
#include "platform/Settings.h"
#include "store/DayKey.h"

#include <QTemporaryDir>

#include <gtest/gtest.h>

namespace qf {

// Googletest finds this printer by argument-dependent lookup, so it has to stand in qf beside
// BriefLine. In the unnamed namespace below, that lookup would miss it and a failed comparison
// would fall back to generic output. An absent app or tab prints as "-".
void PrintTo(const BriefLine& line, std::ostream* out)
{
    *out << line.id.toStdString() << " [" << line.text.toStdString() << "] " << int(line.icon) << '/'
         << int(line.tint) << ' ' << line.app.value_or(QStringLiteral("-")).toStdString() << ' '
         << (line.tab ? rawValue(*line.tab).toStdString() : "-");
}

namespace {

using test::kUS;

// The pinned clock and lookedYesterday use these two dates as now and the day before, so they must
// stay one day apart. daySentence gets kYesterday as its third argument and writes "Yesterday" for
// that date, while another date reads like "Feb 20".
const QString kToday = QStringLiteral("2026-03-03");
const QString kYesterday = QStringLiteral("2026-03-02");

// The formatter handed to daySentence for money; with it an amount of 120 reads $120 in the
// expected sentences.
MoneyText dollars()
{
    return [](double amount) { return currencyText(QStringLiteral("USD"), 0, amount, kUS); };
}

// A run of days before `day` with the same totals, and the day itself.
PortfolioDaily run(const QString& day, int before, DayTotals each, DayTotals onTheDay)
{
    PortfolioDaily daily;
    // Fills the days from `day` - 1 back to `day` - `before`. With `before` = 0 the loop does
    // nothing and the map holds the day alone, which is how the tests build a history day by day.
    for (int i = 1; i <= before; ++i)
        daily.insert(shiftDay(day, -i), each);
    daily.insert(day, onTheDay);
    return daily;
}

// Without a best-day ending, the sentence compares with a usual day: the upper median of the
// earlier days, in money when there are proceeds and in downloads otherwise. A day without an
// entry of its own gives nullopt, even when the days before it have data.
TEST(DaySentenceTest, ComparesWithTheDaysBefore)
{
    const QString day = QStringLiteral("2026-02-20");
    // The day's 10 beats twenty days of 5, but not the 50 placed 21 days back. The twenty days
    // between hold two whole weeks (20 / 7 = 2), hence "best day in 2 weeks". Without the 50
    // nothing earlier is higher and the ending is "best day yet".
    PortfolioDaily twoWeeks = run(day, 20, {5, 0}, {10, 0});
    twoWeeks.insert(shiftDay(day, -21), {50, 0});
    // The earlier days have 4, 1, 3 and 2 downloads. Sorted, the two middle values are 2 and 3,
    // and the higher one is taken as the usual day.
    PortfolioDaily usual = run(day, 0, {}, {2, 0});
    for (const auto& [back, downloads] : {std::pair{1, 4}, {2, 1}, {3, 3}, {4, 2}})
        usual.insert(shiftDay(day, -back), {downloads, 0});
    // Earlier proceeds are 80, 80 and 200, so the median is $80; a mean would give $120, the same
    // as the day itself.
    PortfolioDaily money = run(kYesterday, 0, {}, {45, 120});
    money.insert(shiftDay(kYesterday, -1), {30, 80});
    money.insert(shiftDay(kYesterday, -2), {30, 80});
    money.insert(shiftDay(kYesterday, -3), {60, 200});
    // The usual day comes from 0, 0 and 1500, which gives 0. Skipping the two empty days would
    // make it 1,500 instead.
    PortfolioDaily gap = run(day, 0, {}, {1234, 0});
    gap.insert(shiftDay(day, -3), {1500, 0}); // the days between have no data and count 0

    // The day with 13 earlier days beats them as clearly as the one with 20, yet gets the
    // usual-day ending, because a best day needs a longer run behind it. Proceeds on the day alone
    // are enough to turn the sentence to money, here against a usual $0.
    const struct {
        const char* name;
        PortfolioDaily daily;
        QString day;
        std::optional<QString> sentence;
    } cases[] = {
        {"best yet", run(day, 20, {5, 0}, {10, 0}), day, "Feb 20: 10 first-time downloads, best day yet."},
        {"best in weeks", twoWeeks, day, "Feb 20: 10 first-time downloads, best day in 2 weeks."},
        {"a short streak never counts as best", run(day, 13, {5, 0}, {10, 0}), day,
         "Feb 20: 10 first-time downloads, a usual day is 5 downloads."},
        {"upper median", usual, day, "Feb 20: 2 first-time downloads, a usual day is 3 downloads."},
        {"money", money, kYesterday, "Yesterday: $120 from 45 first-time downloads, a usual day is $80."},
        {"money only on the day", run(day, 3, {4, 0}, {2, 9}), day,
         "Feb 20: $9 from 2 first-time downloads, a usual day is $0."},
        {"grouping in the figure, none in the usual day", gap, day,
         "Feb 20: 1,234 first-time downloads, a usual day is 0 downloads."},
        {"first day", run(day, 0, {}, {10, 0}), day, "Feb 20: 10 first-time downloads."},
        {"a day without data", run(day, 3, {1, 0}, {1, 0}), shiftDay(day, 1), std::nullopt},
        {"no data", {}, day, std::nullopt},
    };
    for (const auto& c : cases)
        EXPECT_EQ(daySentence(c.daily, c.day, kYesterday, dollars(), kUS), c.sentence) << c.name;
}

// `unconverted` lists the currencies of sales that had no exchange rate. A sentence about money
// ends by naming them, gathered from the day and from the earlier days it reads; a sentence about
// downloads carries no such note.
TEST(DaySentenceTest, MoneyThatLeavesOutSalesWithoutARateSaysSo)
{
    const QString day = QStringLiteral("2026-02-20");
    // The same 120 against 80, 80 and 200 as above, with EUR left out on the day. The histories
    // below are copies, and their order counts: `beyond` starts from earlierDay after that one has
    // lost its EUR and gained JPY.
    PortfolioDaily money = run(kYesterday, 0, {}, {45, 120, {"EUR"}});
    money.insert(shiftDay(kYesterday, -1), {30, 80});
    money.insert(shiftDay(kYesterday, -2), {30, 80});
    money.insert(shiftDay(kYesterday, -3), {60, 200});
    PortfolioDaily nothingConverted = money;
    // Sales exist but none converted, so the amount is unknown and shown as a dash, not as $0. The
    // sentence stays with money because earlier days have proceeds; in `noMoney` no day has, and
    // it speaks of downloads.
    nothingConverted[kYesterday] = {45, 0, {"EUR"}};
    PortfolioDaily earlierDay = money;
    earlierDay[kYesterday].unconverted.clear();
    earlierDay[shiftDay(kYesterday, -2)].unconverted = {"JPY"};
    PortfolioDaily both = money;
    both[shiftDay(kYesterday, -2)].unconverted = {"JPY"};
    PortfolioDaily beyond = earlierDay; // a day outside the 28 the sentence reads
    beyond[shiftDay(kYesterday, -2)].unconverted.clear();
    // This entry stretches the history to 40 days, so the days the sentence reads are now mostly
    // without data and count 0: the usual day drops from $80 to $0. Its JPY lies outside those
    // days and adds no note.
    beyond.insert(shiftDay(kYesterday, -40), {1, 1, {"JPY"}});
    // "Best day yet" is a comparison with earlier days too, so EUR left out five days before is
    // named although the day's own proceeds are complete.
    PortfolioDaily best = run(day, 20, {5, 10}, {10, 50, {}});
    best[shiftDay(day, -5)].unconverted = {"EUR"};
    PortfolioDaily noMoney = run(kYesterday, 3, {30, 0}, {45, 0, {"EUR"}});

    const struct {
        const char* name;
        PortfolioDaily daily;
        QString day;
        QString sentence;
    } cases[] = {
        {"the day's money", money, kYesterday,
         "Yesterday: $120 from 45 first-time downloads, a usual day is $80 (leaves out EUR)."},
        {"nothing of the day converted", nothingConverted, kYesterday,
         "Yesterday: \u2013 from 45 first-time downloads, a usual day is $80 (leaves out EUR)."},
        {"a usual day over a day without a rate", earlierDay, kYesterday,
         "Yesterday: $120 from 45 first-time downloads, a usual day is $80 (leaves out JPY)."},
        {"codes of both, sorted", both, kYesterday,
         "Yesterday: $120 from 45 first-time downloads, a usual day is $80 (leaves out EUR, JPY)."},
        {"a day the sentence doesn't read", beyond, kYesterday,
         "Yesterday: $120 from 45 first-time downloads, a usual day is $0."},
        {"a best day over a day without a rate", best, day,
         "Feb 20: $50 from 10 first-time downloads, best day yet (leaves out EUR)."},
        {"no money, no note", noMoney, kYesterday, "Yesterday: 45 first-time downloads, a usual day is 30 downloads."},
        {"first day", run(kYesterday, 0, {}, {45, 0, {"EUR"}}), kYesterday, "Yesterday: 45 first-time downloads."},
        {"first day with some money", run(kYesterday, 0, {}, {45, 9, {"EUR"}}), kYesterday,
         "Yesterday: $9 from 45 first-time downloads (leaves out EUR)."},
    };
    // daySentence can return nullopt, and nullopt is unequal to a plain QString, so these rows
    // also require that there is a sentence.
    for (const auto& c : cases)
        EXPECT_EQ(daySentence(c.daily, c.day, kYesterday, dollars(), kUS), c.sentence) << c.name;
}

// The $500 lies 29 days back, out of the sentence's reach. Within reach, it would turn the
// sentence to money; as it is, the 3 downloads of the recent days give the usual day.
TEST(DaySentenceTest, OnlyTheLast28DaysDecideMoneyAndTheUsualDay)
{
    const QString day = QStringLiteral("2026-02-20");
    PortfolioDaily daily = run(day, 40, {3, 0}, {2, 0});
    daily[shiftDay(day, -29)] = {3, 500}; // proceeds beyond the 28 recent days
    EXPECT_EQ(daySentence(daily, day, kYesterday, dollars(), kUS),
              QStringLiteral("Feb 20: 2 first-time downloads, a usual day is 3 downloads."));
    // dayAmount has no such window. Its flag picks proceeds (true) or downloads (false), and a
    // date without an entry gives 0.
    EXPECT_EQ(dayAmount(shiftDay(day, -29), daily, true), 500);
    EXPECT_EQ(dayAmount(QStringLiteral("2020-01-01"), daily, true), 0);
    EXPECT_EQ(dayAmount(QStringLiteral("2020-01-01"), daily, false), 0);
    EXPECT_EQ(dayAmount(day, daily, false), 2);
}

// 1 March gets 3 + 2 = 5 downloads and 1.5 + 2.5 = 4 in proceeds from apps 1 and 2, and 2 March
// gets the other 4 downloads of app 1. The entry with an invalid QDateTime belongs to no day, so
// its 100 is left out of both.
TEST(PortfolioDailyTest, AddsEveryAppUnderItsPacificDay)
{
    QHash<QString, Lifetime> lifetime;
    // 07:30 UTC on the 2nd is still the evening of the 1st in California.
    lifetime[QStringLiteral("1")].daily = {{QDateTime(QDate(2026, 3, 2), QTime(7, 30), Qt::UTC), {3, 1.5}},
                                           {QDateTime(QDate(2026, 3, 2), QTime(20, 0), Qt::UTC), {4, 0}},
                                           {QDateTime(), {100, 100}}};
    lifetime[QStringLiteral("2")].daily = {{QDateTime(QDate(2026, 3, 1), QTime(20, 0), Qt::UTC), {2, 2.5}}};
    // Apps 3 and 4 add no downloads and no proceeds, yet their currencies still reach the day's
    // total. EUR comes from both and is listed once.
    lifetime[QStringLiteral("3")].daily = {{QDateTime(QDate(2026, 3, 2), QTime(20, 0), Qt::UTC), {0, 0, {"JPY", "EUR"}}}};
    lifetime[QStringLiteral("4")].daily = {{QDateTime(QDate(2026, 3, 2), QTime(20, 0), Qt::UTC), {0, 0, {"EUR"}}}};
    const PortfolioDaily daily = portfolioDaily(lifetime);
    EXPECT_EQ(daily, (PortfolioDaily{{"2026-03-01", {5, 4}}, {"2026-03-02", {4, 0, {"EUR", "JPY"}}}}));
    EXPECT_EQ(latestDay(daily), QStringLiteral("2026-03-02"));
    EXPECT_EQ(latestDay({}), std::nullopt);
}

// Starts as a first visit with two known apps, which the tests refer to by the ids "1" and "2". A
// test about news calls lookedYesterday first.
class BriefLinesTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        setClockForTesting([] { return test::noonOn(kToday); });
        in.apps = {test::makeApp(QStringLiteral("1"), QStringLiteral("Habit Garden")),
                   test::makeApp(QStringLiteral("2"), QStringLiteral("Photo Fix"))};
    }
    // The clock override is not part of the fixture object, so it would outlast the test and leave
    // the next one at noon on 3 March.
    void TearDown() override { setClockForTesting({}); }

    // The previous visit: a day ago, everything current seen.
    void lookedYesterday()
    {
        // These fields decide what is news. A change must be later than seenAt, and a moment,
        // result or milestone must be missing from its set; the sets are empty here, so what a
        // test adds counts as new until its key is put in. With seenDay at 2 March, that day gets
        // no line of its own.
        seen.seenAt = test::noonOn(kYesterday);
        seen.seenDay = kYesterday;
        seen.seenMilestones = QSet<QString>();
        seen.seenResults = QSet<QString>();
        seen.seenMoments = QSet<QString>();
    }

    QList<BriefLine> lines() const { return briefLines(in, daily, seen, QStringLiteral("USD"), kUS); }

    QStringList ids() const
    {
        QStringList result;
        for (const BriefLine& line : lines())
            result.append(line.id);
        return result;
    }

    // The order of these fields matters: settings needs a path inside dir, and seen needs
    // settings. They are destroyed in reverse, so the directory is removed last.
    QTemporaryDir dir;
    Settings settings{dir.filePath(QStringLiteral("settings.json"))};
    OverviewSeenState seen{settings, false};
    OverviewInputs in;
    PortfolioDaily daily;
};

// At most two reviews are told. c has 1 star and leads; b and a both have 2, and b is a day newer,
// so a drops out until it is alone. d has 4 stars and is not low, and e is from long before the
// last look. A territory code without a known name, XYZ, is printed as it stands.
TEST_F(BriefLinesTest, LowReviewsLowestFirstThenLatest)
{
    lookedYesterday();
    in.reviews = {test::makeReview("a", "2", kYesterday, 2, "USA", "Edges got worse"),
                  test::makeReview("b", "2", kToday, 2, "XYZ", "Slow"),
                  test::makeReview("c", "1", kToday, 1, "DEU", "Crashes"),
                  test::makeReview("d", "1", kToday, 4, "USA", "Nice"),
                  test::makeReview("e", "1", "2026-02-01", 1, "USA", "Old news")};
    const QList<BriefLine> got = lines();
    ASSERT_EQ(got.size(), 2);
    EXPECT_EQ(got[0], (BriefLine{"review.c", Symbol::star, PaletteColor::coral,
                                 "A 1★ review on Habit Garden: “Crashes”, Germany.", "1", AppTab::lifetime}));
    EXPECT_EQ(got[1].text, QStringLiteral("A 2★ review on Photo Fix: “Slow”, XYZ."));

    in.reviews = {test::makeReview("a", "2", kYesterday, 2, "USA", "Edges got worse")};
    EXPECT_EQ(lines()[0].text, QStringLiteral("A 2★ review on Photo Fix: “Edges got worse”, United States."));
}

TEST_F(BriefLinesTest, CollectingOrderAndTheFirstFour)
{
    lookedYesterday();
    in.moments = {{QStringLiteral("v1|READY"), QStringLiteral("1"), QStringLiteral("Habit Garden 2.0 is live."), false},
                  {QStringLiteral("v2|REJECTED"), QStringLiteral("2"), QStringLiteral("Photo Fix 3.1 was rejected."),
                   true}};
    // App 9 is not in in.apps, so its line says "an app" in place of a name. App 2 is known, but
    // its date in January is before the last look and it gets no line.
    in.analyticsOff = {{QStringLiteral("9"), kToday}, {QStringLiteral("2"), "2026-01-01"}};
    in.results[QStringLiteral("1")] = {test::fixResult("Raise the price", "2026-02-10", "proceeds +12%", "2.0")};
    // The moments were added the other way round. The flag that ends each one sets its place and
    // tint: the rejection leads in coral, and the good news comes last in teal.
    EXPECT_EQ(ids(), (QStringList{"moment.v2|REJECTED", "analytics.9", "result.1Raise the price|2026-02-10",
                                  "moment.v1|READY"}));
    const QList<BriefLine> got = lines();
    EXPECT_EQ(got[0].tint, PaletteColor::coral);
    EXPECT_EQ(got[0].tab, AppTab::summary);
    EXPECT_EQ(got[1], (BriefLine{"analytics.9", Symbol::barChart, PaletteColor::coral,
                                 "Store analytics are off for an app. Turn them on from its Acquisition tab.", "9",
                                 AppTab::acquisition}));
    EXPECT_EQ(got[2].text, QStringLiteral("Result for Habit Garden: proceeds +12% after 2.0."));
    EXPECT_EQ(got[2].tab, AppTab::suggestions);
    EXPECT_EQ(got[3].tint, PaletteColor::teal);

    // A fifth item, a money suggestion that changed, comes second; the last moment falls away.
    Suggestion price;
    price.kind = Suggestion::Kind::money;
    price.key = QStringLiteral("price.tooLow");
    price.title = QStringLiteral("Try a higher price");
    // Differs from the price suggestion in kind and key. Both change state today, after the last
    // look, but the listing one gets no card because its kind is not money.
    Suggestion listing = price;
    listing.kind = Suggestion::Kind::listing;
    listing.key = QStringLiteral("listing.words");
    in.findings = {{QStringLiteral("2"), {listing, price}}};
    in.progress[suggestionKey("2", "price.tooLow")] = {Suggestion::Progress::open, test::noonOn(kToday)};
    in.progress[suggestionKey("2", "listing.words")] = {Suggestion::Progress::open, test::noonOn(kToday)};
    // The card takes the first place and makes five candidates for four places, so the good moment
    // at the end of the order is cut.
    EXPECT_EQ(ids(), (QStringList{"card.2price.tooLow", "moment.v2|REJECTED", "analytics.9",
                                  "result.1Raise the price|2026-02-10"}));
    EXPECT_EQ(lines()[0].text, QStringLiteral("Photo Fix: Try a higher price."));
    EXPECT_EQ(lines()[0].icon, Symbol::receiptSlash);
}

// Four ways for an item not to be told: a change at exactly seenAt counts as seen, the moment and
// the first result have their keys in the sets, and "Unmeasured" has no outcome to report. The
// list is then not empty but holds the quiet line.
TEST_F(BriefLinesTest, ChangesAtOrBeforeTheLookAreNotTold)
{
    lookedYesterday();
    Suggestion price;
    price.kind = Suggestion::Kind::money;
    price.key = QStringLiteral("price.tooLow");
    in.findings = {{QStringLiteral("2"), {price}}};
    in.progress[suggestionKey("2", "price.tooLow")] = {Suggestion::Progress::open, *seen.seenAt};
    in.moments = {{QStringLiteral("v1|READY"), QStringLiteral("1"), QStringLiteral("Live."), false}};
    seen.seenMoments = QSet<QString>{QStringLiteral("v1|READY")};
    in.results[QStringLiteral("1")] = {test::fixResult("Raise the price", "2026-02-10", "proceeds +12%"),
                                       test::fixResult("Unmeasured", "2026-02-11", std::nullopt)};
    // The seen key has a bar after the app id, while the id of the line runs them together, as in
    // "result.1Raise the price|2026-02-10". One can't stand in for the other.
    seen.seenResults = QSet<QString>{QStringLiteral("1|Raise the price|2026-02-10")};
    EXPECT_EQ(ids(), QStringList{"quiet"});
}

// Three results are new and one is told. "Newest" has the latest date but no explaining text; of
// the two that have it, "Middle" is later and wins. With no version given, the line says "since
// Feb 10" where it would otherwise say "after 2.0".
TEST_F(BriefLinesTest, OneResultPreferringOneWithALine)
{
    lookedYesterday();
    in.results[QStringLiteral("1")] = {test::fixResult("Newest", "2026-02-20", "downloads +5%")};
    in.results[QStringLiteral("2")] = {
        test::fixResult("Older", "2026-02-01", "rating +0.2", std::nullopt, "Your rating rose."),
        test::fixResult("Middle", "2026-02-10", "proceeds +3%", std::nullopt, "Proceeds rose.")};
    const QList<BriefLine> got = lines();
    ASSERT_EQ(got.size(), 1);
    EXPECT_EQ(got[0].text, QStringLiteral("Result for Photo Fix: proceeds +3% since Feb 10."));
}

TEST_F(BriefLinesTest, TheDayAndTheMilestone)
{
    lookedYesterday();
    seen.seenDay = QStringLiteral("2026-02-27");
    seen.seenMilestones = QSet<QString>{QStringLiteral("money.100")};
    // Yesterday adds up to 5 + 2 = 7 downloads. The days before it are 1 March without data,
    // counted 0, and 28 February with 3; the upper median of 0 and 3 is 3.
    in.lifetime[QStringLiteral("1")] = test::lifetimeOf({{"2026-02-28", {3, 0}}, {kYesterday, {5, 0}}});
    in.lifetime[QStringLiteral("2")] = test::lifetimeOf({{kYesterday, {2, 0}}});
    daily = portfolioDaily(in.lifetime);
    in.milestones.reached = {
        test::reachedMilestone("money.100", std::nullopt, "$100 Proceeds", "2026-02-01"),
        test::reachedMilestone("journey.downloads.1000", QStringLiteral("Habit Garden"), "1,000 Downloads",
                               "2026-02-25")};
    const QList<BriefLine> got = lines();
    ASSERT_EQ(got.size(), 2);
    EXPECT_EQ(got[0], (BriefLine{"day.2026-03-02", Symbol::calendarCheck, PaletteColor::inkSecondary,
                                 "Yesterday: 7 first-time downloads, a usual day is 3 downloads.", std::nullopt,
                                 std::nullopt}));
    EXPECT_EQ(got[1], (BriefLine{"milestone.journey.downloads.1000", Symbol::flag, PaletteColor::teal,
                                 "Milestone for Habit Garden: 1,000 downloads on Feb 25.", std::nullopt,
                                 std::nullopt}));

    // A reason is added after the day's sentence and also changes how the line looks, from a grey
    // calendar to a teal bolt.
    in.dayWhy = QStringLiteral("A feature in Germany brought most of them.");
    in.milestones.reached[1] = test::reachedMilestone("money.1000", std::nullopt, "$1,000 Proceeds", "2026-02-25", true);
    const QList<BriefLine> explained = lines();
    EXPECT_EQ(explained[0].icon, Symbol::bolt);
    EXPECT_EQ(explained[0].tint, PaletteColor::teal);
    EXPECT_TRUE(explained[0].text.endsWith(QStringLiteral("downloads. A feature in Germany brought most of them.")));
    EXPECT_EQ(explained[1].text, QStringLiteral("Milestone: $1,000 Proceeds."));

    // Already looked at that day: no day line.
    seen.seenDay = kYesterday;
    EXPECT_FALSE(ids().contains(QStringLiteral("day.2026-03-02")));
}

// With no earlier look and no data, the quiet line stands alone. Once there is a day that was
// already looked at, its sentence is added to the quiet line, here without a comparison because
// the history is one day long.
TEST_F(BriefLinesTest, QuietLine)
{
    EXPECT_EQ(lines(), (QList<BriefLine>{{"quiet", Symbol::checkCircle, PaletteColor::teal, "Nothing needs you.",
                                          std::nullopt, std::nullopt}}));
    lookedYesterday();
    in.lifetime[QStringLiteral("1")] = test::lifetimeOf({{kYesterday, {5, 0}}});
    daily = portfolioDaily(in.lifetime);
    seen.seenDay = kYesterday;
    EXPECT_EQ(lines()[0].text, QStringLiteral("Nothing needs you. Yesterday: 5 first-time downloads."));
}

} // namespace
} // namespace qf
