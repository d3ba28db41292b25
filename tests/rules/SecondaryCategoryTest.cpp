/*
 * Checks the suggestion given to an app that has a primary category but no secondary one. Both
 * input maps are keyed by app id: one holds the category codes as a list of primary then
 * secondary, the other the app names. The result has an entry only for apps that get the
 * suggestion. One test pins the texts of a single suggestion, the other feeds in lists of
 * different shapes and looks at which ids remain.
 */
#include "rules/SecondaryCategory.h"

#include <gtest/gtest.h>

namespace qf {
namespace {

TEST(SecondaryCategoryTest, APrimaryCategoryAlone)
{
    const QMap<QString, Suggestion> result =
        Brain::suggestSecondaryCategory({{"1", {"PHOTO_AND_VIDEO", ""}}}, {{"1", "Skyline"}});
    // Stops here when the entry is absent, since operator[] on a const QMap would return a default
    // Suggestion instead of failing.
    ASSERT_TRUE(result.contains("1"));
    const Suggestion& s = result["1"];
    EXPECT_EQ(s.key, QStringLiteral("listing.secondaryCategory"));
    EXPECT_EQ(s.kind, Suggestion::Kind::listing);
    EXPECT_TRUE(s.bestPractice);
    EXPECT_DOUBLE_EQ(s.score, 0.3);
    EXPECT_EQ(s.title, QStringLiteral("Your app has no secondary category"));
    EXPECT_EQ(s.detail, QStringLiteral("Besides its main category, an app can have a second one where people browsing "
                                       "the App Store also find it. It costs nothing and changes nothing on your page."));
    EXPECT_EQ(s.next, QStringLiteral("Pick a secondary category close to what the app does."));
    EXPECT_EQ(*s.steps, (QStringList{
                            "Open App Store Connect › Skyline › App Information.",
                            "Under Secondary Category, choose the next closest category to Photo and Video.",
                            "Save; if App Store Connect asks for it, it goes live with your next version.",
                        }));
    EXPECT_EQ(*s.facts, (QList<Brain::Fact>{{"Primary category", "Photo and Video", true},
                                            {"Secondary category", "none", false}}));
    EXPECT_TRUE(s.subject.isEmpty());
    EXPECT_TRUE(s.parts.isEmpty());
}

TEST(SecondaryCategoryTest, OnlyExactlyAPrimaryAndAnEmptySecondary)
{
    const QMap<QString, Suggestion> result = Brain::suggestSecondaryCategory(
        {{"both", {"PHOTO_AND_VIDEO", "LIFESTYLE"}},
         {"neither", {"", ""}},
         {"secondary only", {"", "LIFESTYLE"}},
         {"one entry", {"PHOTO_AND_VIDEO"}},
         {"three entries", {"PHOTO_AND_VIDEO", "", ""}},
         {"none", {}},
         {"unnamed", {"GAMES_ROLE_PLAYING", ""}}},
        {});
    // The result holds only ids that got a suggestion, so this one comparison also proves that the
    // six other shapes give none.
    EXPECT_EQ(result.keys(), (QStringList{"unnamed"}));
    // No app names were passed in, so the step falls back to "your app".
    EXPECT_EQ(result["unnamed"].steps->first(), QStringLiteral("Open App Store Connect › your app › App Information."));
    EXPECT_EQ(result["unnamed"].facts->first().value, QStringLiteral("Games: Role Playing"));
}

} // namespace
} // namespace qf
