/*
 * Checks how daily counts, proceeds, ratings and reviews turn into milestones already reached and
 * goals still ahead. buildMilestones adds up daily counts per kind and climbs a ladder of levels,
 * while buildGoals works on 30-day proceeds and on the ratings and reviews of each app. The
 * expected ids, days and texts are compared in full, so a change of wording, rounding or sort
 * order shows up here. Fixed days and a fixed US locale are passed in, so the results don't depend
 * on the clock or the machine's language.
 */
#include "insight/Milestones.h"
#include "store/DayKey.h"

#include <gtest/gtest.h>

namespace qf {
namespace {

using Brain::JourneyKind;

// Number grouping and currency signs in the expected texts, such as "1,000" and "$600", follow
// this locale.
const icu::Locale kUS("en_US");

QStringList ids(const QList<Milestone>& list)
{
    QStringList result;
    for (const auto& m : list)
        result.append(m.id);
    return result;
}

TEST(JourneyTest, kindsAndLevels)
{
    EXPECT_EQ(ladderLevels().size(), 22);
    EXPECT_EQ(ladderLevels().first(), 1);
    // The index pins the start of the ladder: 50 is the fourth level, after 1, 10 and 25.
    EXPECT_EQ(ladderLevels()[3], 50);
    EXPECT_EQ(ladderLevels().last(), 50'000'000);
    EXPECT_EQ(Brain::allJourneyKinds().size(), 6);
    // Each kind must survive the trip to its raw text and back; the lookup also respects case, so
    // "Downloads" finds nothing.
    for (const auto kind : Brain::allJourneyKinds())
        EXPECT_EQ(Brain::journeyKindFromRawValue(Brain::rawValue(kind)), kind);
    EXPECT_FALSE(Brain::journeyKindFromRawValue(u"Downloads"));
    EXPECT_EQ(milestoneTitle(JourneyKind::downloads, 1, kUS), "First download");
    EXPECT_EQ(milestoneTitle(JourneyKind::downloads, 1000, kUS), "1,000 first-time downloads");
    EXPECT_EQ(milestoneTitle(JourneyKind::sales, 10, kUS), "10 sales");
    EXPECT_EQ(milestoneTitle(JourneyKind::subscriptions, 1, kUS), "First paying subscriber");
}

TEST(JourneyTest, levelsReachedOnOneDayOrderByIdDescending)
{
    // The counts add up over the days: 30 on the first day passes 1, 10 and 25, and the total of
    // 130 on the second passes 50 and 100.
    const auto journey = buildMilestones(
        {{JourneyKind::downloads, {{"2025-01-01", 30}, {"2025-01-02", 100}}}}, QStringLiteral("42"), kUS);
    EXPECT_EQ(ids(journey.milestones),
              // On one day the ids compare as text: 50 before 100.
              (QStringList{"journey.42.downloads.50", "journey.42.downloads.100", "journey.42.downloads.25",
                           "journey.42.downloads.10", "journey.42.downloads.1"}));
    EXPECT_EQ(journey.milestones.first().reached, "2025-01-02");
    EXPECT_FALSE(journey.milestones.first().since);
    ASSERT_EQ(journey.ladders.size(), 1);
    const auto& ladder = journey.ladders.first();
    EXPECT_EQ(ladder.total, 130);
    // The next step is the first level above the total: 250 for 130.
    EXPECT_EQ(ladder.next, 250);
    EXPECT_EQ(ladder.steps.first(), (Brain::JourneyLadder::Step{1, "2025-01-01"}));
    EXPECT_EQ(ladder.steps.last(), (Brain::JourneyLadder::Step{100, "2025-01-02"}));
}

TEST(JourneyTest, laddersAtTheirEdges)
{
    // Reviews that add up to 0 and conversions without days get no ladder at all, which leaves two
    // of the four kinds.
    const auto journey = buildMilestones({{JourneyKind::reviews, {{"2025-01-01", 0}}},
                                          {JourneyKind::sales, {{"2025-01-01", 9}}},
                                          {JourneyKind::trials, {{"2025-01-01", 50'000'000}}},
                                          {JourneyKind::conversions, {}}},
                                         QStringLiteral("7"), kUS);
    ASSERT_EQ(journey.ladders.size(), 2); // kind order: sales, trials
    EXPECT_EQ(journey.ladders[0].kind, JourneyKind::sales);
    // Sales have no step at level 1: with 9 sold nothing is reached yet and 10 comes next, whereas
    // 1 does count for downloads and trials.
    EXPECT_TRUE(journey.ladders[0].steps.isEmpty());
    EXPECT_EQ(journey.ladders[0].next, 10);
    EXPECT_EQ(journey.ladders[1].steps.size(), 22);
    // The total equals the top level, which counts as reached, so all 22 steps are done and
    // nothing is next.
    EXPECT_FALSE(journey.ladders[1].next);
    EXPECT_EQ(journey.milestones.size(), 22);
}

TEST(MilestoneNumberTest, readsTheLastPiece)
{
    // Empty pieces are skipped, so the closing dot in "x.+7." still leaves 7. The piece must be a
    // whole number with an optional sign, which rules out "1e3" and a lone "-".
    const QList<std::pair<const char*, std::optional<qint64>>> cases{
        {"money.a.1000", 1000}, {"money.first", std::nullopt}, {"x.-5", -5}, {"x.+7.", 7},
        {"...", std::nullopt},  {"x.1e3", std::nullopt},       {"x.-", std::nullopt}};
    for (const auto& [id, expected] : cases) {
        Milestone m;
        m.id = QString::fromLatin1(id);
        EXPECT_EQ(Milestone::number(m), expected) << id;
    }
}

// Every day with proceeds above 0 sold something.
Goals moneyOnly(const QHash<QString, double>& proceeds, const QString& appleID = {})
{
    // A QHash has no fixed order, so the earliest day has to be searched for; days written as
    // year-month-day compare correctly as text.
    QString firstSale;
    for (auto it = proceeds.cbegin(); it != proceeds.cend(); ++it) {
        if (it.value() > 0 && (firstSale.isEmpty() || it.key() < firstSale))
            firstSale = it.key();
    }
    return buildGoals(GoalMoney{proceeds, firstSale, {}}, {}, {}, {}, QStringLiteral("USD"),
                      QStringLiteral("2025-06-01"), appleID, kUS);
}

TEST(MoneyGoalsTest, theFirstSaleCountsUnitsNotConvertedMoney)
{
    // Here firstSale is given apart from the proceeds, so a sale can exist with no converted
    // money. The milestone's since is true when no earlier day is in the data: with proceeds from
    // 2025-01-01 and a first sale on 2025-01-03 it is false.
    const struct {
        const char* name;
        QHash<QString, double> proceeds;
        const char* firstSale;
        QStringList reached;
        const char* ahead;
        bool since;
        QHash<QString, QStringList> leftOutDays = {};
    } cases[] = {
        // Sales in a currency without a rate: no converted money, still a first sale, and no
        // amount ahead that leaves them out.
        {"nothing converted", {{"2025-01-01", 0}, {"2025-01-09", 0}}, "2025-01-03", {"money.first"}, nullptr, false,
         {{"2025-01-03", {"TWD"}}}},
        {"no day with downloads or money", {}, "2025-01-03", {"money.first"}, nullptr, true,
         {{"2025-01-03", {"TWD"}}}},
        {"sold on the first day", {{"2025-01-03", 20}}, "2025-01-03", {"money.first"}, "money.100", true},
        {"nothing sold", {{"2025-01-01", 0}}, "", {}, "money.first", false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const Goals goals =
            buildGoals(GoalMoney{c.proceeds, c.firstSale, c.leftOutDays}, {}, {}, {}, "USD", "2025-06-01", "", kUS);
        EXPECT_EQ(ids(goals.reached), c.reached);
        // The last case reaches nothing, so there is no first milestone to look at.
        if (!goals.reached.isEmpty()) {
            EXPECT_EQ(goals.reached[0].reached, QString::fromLatin1(c.firstSale));
            EXPECT_EQ(goals.reached[0].since, c.since);
        }
        // A null ahead stands for no goal ahead and is compared as an empty id.
        EXPECT_EQ(goals.next.isEmpty() ? QString() : goals.next[0].id, QString::fromLatin1(c.ahead ? c.ahead : ""));
    }
}

// Sales without a rate in the goal's 30 days can only add to it: the goal shows the converted
// part and says what it leaves out, and stays hidden only when nothing of those days converted.
TEST(MoneyGoalsTest, theGoalAheadShowsTheConvertedPartOfItsDays)
{
    // 20 a day for the 30 days up to May 31.
    QHash<QString, double> converted{{"2024-11-01", 5}};
    // 30 days of 20 make 600, from 2025-05-02 to 2025-05-31. That is past the 100 goal, so 1,000
    // is the one ahead.
    for (int i = 0; i < 30; ++i)
        converted.insert(shiftDay(QStringLiteral("2025-05-31"), -i), 20);
    // Nothing converted in the 30 days up to May 31.
    const QHash<QString, double> unconverted{{"2024-11-01", 5}, {"2025-05-31", 0}};
    const QString twd = QStringLiteral(" \u00b7 leaves out TWD");
    // The 30 days end with the last day that has proceeds, not with the day passed in as today. A
    // left-out sale on 2025-06-02 is named but doesn't move them: days ending there would hold
    // only 28 × 20 = 560. Currencies are listed once each, in alphabetical order.
    const struct {
        const char* name;
        QHash<QString, double> proceeds;
        QHash<QString, QStringList> leftOutDays;
        std::optional<QString> progress; // none: no goal ahead
    } cases[] = {
        {"nothing left out", converted, {}, "$600 of $1,000 in the last 30 days"},
        {"a sale without a rate 200 days before", converted, {{"2024-11-12", {"TWD"}}},
         "$600 of $1,000 in the last 30 days"},
        {"the day before the goal's 30 days", converted, {{"2025-05-01", {"TWD"}}}, "$600 of $1,000 in the last 30 days"},
        {"the goal's first day", converted, {{"2025-05-02", {"TWD"}}}, "$600 of $1,000 in the last 30 days" + twd},
        {"most days of the 30, in two currencies", converted,
         {{"2025-05-02", {"TWD"}}, {"2025-05-09", {"TWD", "ARS"}}, {"2025-05-31", {"TWD"}}},
         "$600 of $1,000 in the last 30 days \u00b7 leaves out ARS, TWD"},
        {"a later day whose sales all lack a rate", converted, {{"2025-06-02", {"TWD"}}},
         "$600 of $1,000 in the last 30 days" + twd},
        {"nothing of the 30 days converted", unconverted, {{"2025-05-20", {"TWD"}}}, std::nullopt},
        {"nothing of the 30 days sold", unconverted, {}, "$0 of $100 in the last 30 days"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // Today is 2025-06-03, three days after the last proceeds, which keeps the two apart.
        const Goals goals = buildGoals(GoalMoney{c.proceeds, "2024-11-01", c.leftOutDays}, {}, {}, {}, "USD",
                                       "2025-06-03", "", kUS);
        if (!c.progress) {
            EXPECT_TRUE(goals.next.isEmpty());
            continue;
        }
        ASSERT_EQ(goals.next.size(), 1);
        // Must hold before the label is read, because progress is optional.
        ASSERT_TRUE(goals.next[0].progress);
        EXPECT_EQ(goals.next[0].progress->label, *c.progress);
    }
}

TEST(MoneyGoalsTest, thresholdToleranceAndSince)
{
    // 50 + 49.996 = 99.996 still counts as 100, while the 99.994 further down doesn't, so the
    // tolerance lies between 0.004 and 0.006. The newest milestone comes first.
    const auto reached = moneyOnly({{"2025-01-01", 50}, {"2025-01-05", 49.996}});
    EXPECT_EQ(ids(reached.reached), (QStringList{"money.100", "money.first"}));
    EXPECT_TRUE(reached.reached[0].since); // within the first 29 days of data
    EXPECT_TRUE(reached.reached[1].since); // first sale on the first day
    EXPECT_EQ(reached.reached[0].title, "$100 proceeds in 30 days");
    ASSERT_EQ(reached.next.size(), 1);
    EXPECT_EQ(reached.next[0].id, "money.1000");

    const auto missed = moneyOnly({{"2025-01-01", 50}, {"2025-01-05", 49.994}});
    EXPECT_EQ(ids(missed.reached), QStringList{"money.first"});
    EXPECT_EQ(missed.next[0].id, "money.100");
}

TEST(MoneyGoalsTest, twoThresholdsOnOneDayAfterTheFirstMonth)
{
    // One day of 1,200 passes all three goals at once. Unlike the journey list, they don't run by
    // descending id, which would put 1000 before 100. The data starts two months earlier, so since
    // is false.
    const auto goals = moneyOnly({{"2025-01-01", 0}, {"2025-03-01", 1200}}, QStringLiteral("9"));
    EXPECT_EQ(ids(goals.reached), (QStringList{"money.9.first", "money.9.100", "money.9.1000"}));
    for (const auto& m : goals.reached) {
        EXPECT_EQ(m.reached, "2025-03-01");
        EXPECT_FALSE(m.since);
    }
}

TEST(MoneyGoalsTest, goalAhead)
{
    // A day with proceeds of 0 is enough to offer the first sale as a goal; with no days at all
    // there is none.
    const auto never = moneyOnly({{"2025-01-01", 0}});
    EXPECT_TRUE(never.reached.isEmpty());
    ASSERT_EQ(never.next.size(), 1);
    EXPECT_EQ(never.next[0].id, "money.first");
    EXPECT_EQ(never.next[0].next, "Put a price or an in-app purchase on one app.");
    EXPECT_TRUE(moneyOnly({}).next.isEmpty());

    // Best 80, current 79.6: not more than half a unit better.
    const auto close = moneyOnly({{"2025-01-01", 0.4}, {"2025-01-02", 79.6}, {"2025-01-31", 0}});
    // The days up to January 30 hold 0.4 + 79.6 = 80, but those up to January 31 start on January
    // 2 and lose the 0.4. The 20.4 still missing shows as $20.
    ASSERT_EQ(close.next.size(), 1);
    EXPECT_EQ(close.next[0].next, "$20 to go; this is your best 30 days yet.");
    EXPECT_EQ(close.next[0].progress->label, "$80 of $100 in the last 30 days");

    // With 0.6 the best is 80.2, which is 0.6 above the current 79.6, so the hint looks back at
    // the better days instead.
    const auto below = moneyOnly({{"2025-01-01", 0.6}, {"2025-01-02", 79.6}, {"2025-01-31", 0}});
    EXPECT_EQ(below.next[0].next, "Your best 30 days so far brought $80; find what was different then.");
    // The value keeps its decimals; only the label is rounded.
    EXPECT_DOUBLE_EQ(below.next[0].progress->value, 79.6);
}

std::shared_ptr<CustomerReview> review(const char* app, bool answered)
{
    auto r = std::make_shared<CustomerReview>("r", QString::fromLatin1(app), "2025-01-01", 5, "USA", "t", "b");
    r->answered = answered;
    return r;
}

TEST(TrustGoalsTest, reachedRatingsAndAnswered)
{
    // The snapshots are given newest first, yet the day found is the one in February, since 10
    // ratings with an average of 4.0 in January reach neither goal.
    const Rows<RatingSnapshot> ratings{std::make_shared<RatingSnapshot>("1", "2025-02-01", 4.6, 60),
                                       std::make_shared<RatingSnapshot>("1", "2025-01-01", 4.0, 10)};
    const auto goals = buildGoals({}, ratings, {review("1", true)}, {{"1", "Alpha"}}, "USD", "2025-06-01", "1", kUS);
    EXPECT_EQ(ids(goals.reached), (QStringList{"trust.1.answered", "trust.1.ratings", "trust.1.average"}));
    // An answered review brings no day of its own for the goal, so it takes today's day and is
    // marked since.
    EXPECT_EQ(goals.reached[0].reached, "2025-06-01");
    EXPECT_TRUE(goals.reached[0].since);
    EXPECT_EQ(goals.reached[1].reached, "2025-02-01");
    EXPECT_FALSE(goals.reached[1].since);
    EXPECT_EQ(goals.reached[1].app, "Alpha");
    // All three goals of the app are reached and there is no money data, so nothing is left to aim
    // for.
    EXPECT_TRUE(goals.next.isEmpty());
}

TEST(TrustGoalsTest, choiceOfTheGoalAhead)
{
    const Rows<RatingSnapshot> ratings{std::make_shared<RatingSnapshot>("1", "2025-01-01", 4.0, 10),
                                       std::make_shared<RatingSnapshot>("2", "2025-01-01", 4.4, 49)};
    // Ratings only: app 2's 49 of 50 (0.98) beats every average score.
    auto goals = buildGoals({}, ratings, {}, {}, "USD", "2025-06-01", "", kUS);
    ASSERT_EQ(goals.next.size(), 1);
    EXPECT_EQ(goals.next[0].id, "trust.2.ratings");
    // No app names are passed in, so the id stands in for the name.
    EXPECT_EQ(goals.next[0].app, "2");
    EXPECT_EQ(goals.next[0].progress->label, "49 of 50 ratings");

    // One open review scores 3 and wins.
    goals = buildGoals({}, ratings, {review("1", false), review("1", true)}, {}, "USD", "2025-06-01", "", kUS);
    EXPECT_EQ(goals.next[0].id, "trust.1.answered");
    EXPECT_EQ(goals.next[0].next, "Reply to the 1 open review; Suggestions lists them.");
    // The progress counts all reviews of app 1, while the hint above counts only the open one.
    EXPECT_EQ(goals.next[0].progress->label, "1 of 2 reviews answered");

    // Equal scores: the first app stays; with three open the text counts them.
    goals = buildGoals({}, {}, {review("1", false), review("1", false), review("1", false), review("2", false),
                                review("2", false), review("2", false)},
                       {}, "USD", "2025-06-01", "", kUS);
    EXPECT_EQ(goals.next[0].id, "trust.1.answered");
    EXPECT_EQ(goals.next[0].next, "Reply to the 3 open reviews; Suggestions lists them.");

    // 60 ratings already meet the goal of 50 and there are no reviews, so only the average of 2.0
    // is still short.
    const Rows<RatingSnapshot> low{std::make_shared<RatingSnapshot>("3", "2025-01-01", 2.0, 60)};
    goals = buildGoals(GoalMoney{{{"2025-01-01", 0}}, {}, {}}, low, {}, {}, "USD", "2025-06-01", "", kUS);
    ASSERT_EQ(goals.next.size(), 2); // money first, then trust
    EXPECT_EQ(goals.next[0].id, "money.first");
    EXPECT_EQ(goals.next[1].id, "trust.3.average");
    EXPECT_EQ(goals.next[1].progress->label, "2.0★ of 4.5★");
}

} // namespace
} // namespace qf
