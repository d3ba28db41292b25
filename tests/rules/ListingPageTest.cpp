/*
 * Checks how a category identifier becomes a readable name: underscores split it into words, empty
 * pieces vanish, "and" stays lower case even in front, and a leading GAMES followed by more words
 * becomes the prefix "Games: ".
 */
#include "rules/ListingPage.h"

#include <gtest/gtest.h>

namespace qf {
namespace {

TEST(ListingPageTest, CategoryNames)
{
    const struct {
        const char* identifier;
        const char* text;
    } cases[] = {
        {"HEALTH_AND_FITNESS", "Health and Fitness"},
        {"health_and_fitness", "Health and Fitness"},
        {"GAMES", "Games"},
        {"GAMES_ROLE_PLAYING", "Games: Role Playing"},
        {"PHOTO__AND_VIDEO_", "Photo and Video"},
        {"PRODUCTIVITY", "Productivity"},
        {"AND_GAMES", "and Games"},
        {"_", ""},
        {"", ""},
    };
    for (const auto& c : cases)
        EXPECT_EQ(categoryName(QString::fromLatin1(c.identifier)), QString::fromLatin1(c.text)) << c.identifier;
}

} // namespace
} // namespace qf
