/*
 * Checks how suggestions from separate tables are gathered into one finding per app, and how apps
 * and the suggestions within them are ordered. Both orders go by score, largest first, an app's
 * score being the sum over its suggestions. The helpers reduce findings to lists of identifiers or
 * keys, so that one comparison covers both content and order.
 */
#include "rules/Findings.h"

#include <gtest/gtest.h>

namespace qf {
namespace {

Suggestion made(const QString& key, double score)
{
    Suggestion suggestion;
    suggestion.key = key;
    suggestion.score = score;
    return suggestion;
}

QStringList appOrder(const QList<Finding>& findings)
{
    QStringList apps;
    for (const Finding& finding : findings)
        apps.append(finding.appleID);
    return apps;
}

QStringList keys(const Finding& finding)
{
    QStringList result;
    for (const Suggestion& suggestion : finding.suggestions)
        result.append(suggestion.key);
    return result;
}

// The other inputs stay empty, so whatever turns up in the findings comes from these two tables.
QList<Finding> assemble(const SuggestionTable& money, const SuggestionTable& rules)
{
    return Brain::findings({}, {}, {}, money, rules);
}

TEST(FindingsTest, AppsBySummedScore)
{
    // Each case rules out another way to sort. In doubles 0.2 + 0.1 is 0.30000000000000004, so Z
    // comes before A's 0.3; a comparison with a tolerance would call them equal and put A first.
    // The tie uses 1.0 + 1.5 = 2.5, which is exact in binary.
    const struct {
        const char* name;
        SuggestionTable rules;
        QStringList expected;
    } cases[] = {
        // 0.2 + 0.1 is slightly more than 0.3 in binary; by identifier Z would come last.
        {"sum above by rounding",
         {{"A", {made("a", 0.3)}}, {"Z", {made("z1", 0.2), made("z2", 0.1)}}},
         {"Z", "A"}},
        // Z would come last by identifier; its sum puts it first over the single largest score.
        {"sum beats the largest suggestion",
         {{"A", {made("a", 3.0)}}, {"Z", {made("z1", 2.0), made("z2", 1.5)}}},
         {"Z", "A"}},
        {"equal sums keep identifier order",
         {{"B", {made("b", 2.5)}}, {"A", {made("a1", 1.0), made("a2", 1.5)}}},
         {"A", "B"}},
        {"nothing at all", {}, {}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(appOrder(assemble({}, c.rules)), c.expected);
    }
}

TEST(FindingsTest, MoneyOnlyAppGetsExactlyItsSuggestionsByScore)
{
    const QList<Finding> findings =
        assemble({{"M", {made("money.refunds", 0.4), made("money.billing", 0.9), made("money.priceIncrease", 0.6)}}}, {});
    ASSERT_EQ(findings.size(), 1);
    EXPECT_EQ(findings[0].appleID, QStringLiteral("M"));
    EXPECT_EQ(keys(findings[0]),
              (QStringList{"money.billing", "money.priceIncrease", "money.refunds"}));
}

// The score decides first, across both tables: the two at 0.7 come before the three at 0.5. Within
// a tie money goes first, then the rules as they were given, so searchWords stays ahead of
// marketingURL although the alphabet would swap them.
TEST(FindingsTest, EqualScoresKeepMoneyBeforeRulesAndRuleOrder)
{
    const QList<Finding> findings = assemble(
        {{"A", {made("money.refunds", 0.5), made("money.billing", 0.7)}}},
        {{"A", {made("listing.searchWords", 0.5), made("listing.marketingURL", 0.5), made("listing.ipad", 0.7)}}});
    ASSERT_EQ(findings.size(), 1);
    EXPECT_EQ(keys(findings[0]), (QStringList{"money.billing", "listing.ipad", "money.refunds",
                                              "listing.searchWords", "listing.marketingURL"}));
}

// B's only suggestion scores 0, and a sum of 0 must not be taken for having no suggestions.
TEST(FindingsTest, ZeroScoreStillMakesAFindingAndSitsLast)
{
    const QList<Finding> findings =
        assemble({}, {{"A", {made("listing.preview", 0), made("listing.ipad", 0.9)}}, {"B", {made("zero", 0)}}});
    ASSERT_EQ(appOrder(findings), (QStringList{"A", "B"}));
    EXPECT_EQ(keys(findings[0]), (QStringList{"listing.ipad", "listing.preview"}));
    EXPECT_EQ(keys(findings[1]), (QStringList{"zero"}));
}

TEST(FindingsTest, SortingBySummedScoreIsStable)
{
    // C and B both sum to 1.0 (B as 0.5 + 0.5) and keep the order they came in. C before B shows
    // that this sort doesn't look at identifiers, so the caller's order decides ties.
    QList<Finding> findings{{"C", {made("c", 1.0)}}, {"A", {made("a", 2.0)}}, {"B", {made("b1", 0.5), made("b2", 0.5)}}};
    sortFindingsBySummedScore(findings);
    EXPECT_EQ(appOrder(findings), (QStringList{"A", "C", "B"}));
}

} // namespace
} // namespace qf
