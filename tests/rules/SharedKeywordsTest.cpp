/*
 * Checks how stores that share a language are compared for repeated keywords. Keyword strings are
 * split into entries, the stores of a language are ranked, and a lower-ranked store that repeats
 * enough of a higher one is reported with that store as its twin. The helper run() sends one app
 * through the whole rule, so most tests only vary the keywords per locale and the downloads per
 * region.
 */
#include "rules/SharedKeywords.h"

#include <gtest/gtest.h>

namespace qf {
namespace {

const icu::Locale kUS("en_US");
const QString kApp = QStringLiteral("1");

// Keywords are keyed by locale ("en-GB") but downloads by region ("GB"). An app without an entry
// in the result becomes nullopt, so a test can tell "no suggestion" from an empty one.
std::optional<Suggestion> run(const QMap<QString, QString>& keywords, const RegionCounts& downloads = {})
{
    const QMap<QString, Suggestion> result =
        Brain::suggestSharedKeywords({{kApp, keywords}}, {{kApp, downloads}}, {{kApp, "Skyline"}}, kUS);
    if (!result.contains(kApp))
        return std::nullopt;
    return result.value(kApp);
}

TEST(SharedKeywordsTest, StoreOrder)
{
    // Only GB has downloads. en-US and en-AU tie at 0, yet en-US comes first, so the identifier
    // alone doesn't settle a tie.
    EXPECT_EQ(sortedByStoreOrder({"en-AU", "en-GB", "en-US"}, {{kApp, {{"GB", 5}}}}, kApp),
              (QStringList{"en-GB", "en-US", "en-AU"}));
    // Spaces and tabs around an entry are cut off but line breaks stay, entries left empty are
    // dropped, and "a" and "A" both remain.
    EXPECT_EQ(keywordEntries(QStringLiteral(" a ,\tb,, ,\nc\n,A")), (QStringList{"a", "b", "\nc\n", "A"}));
}

TEST(SharedKeywordsTest, OnlyLanguagesWithSeveralStoresWithKeywords)
{
    // The lists are equal, but English and German are never compared with each other.
    EXPECT_FALSE(run({{"en-US", "photo,editor"}, {"de-DE", "photo,editor"}}));
    // " , " has no entries once trimmed, which leaves English with a single store that has
    // keywords.
    EXPECT_FALSE(run({{"en-US", "photo,editor"}, {"en-GB", " , "}}));
}

TEST(SharedKeywordsTest, TheLowerRankedStoreCopiesItsTwin)
{
    // Four of the five en-GB words are also in en-US, with case ignored for "Photo". US has more
    // downloads, so en-GB is the one reported.
    const auto suggestion = run({{"en-US", "photo,editor,camera,filter,light"}, {"en-GB", "Photo,editor,camera,filter,colour"}},
                                {{"US", 100}, {"GB", 50}});
    ASSERT_TRUE(suggestion);
    EXPECT_EQ(suggestion->title,
              QStringLiteral("English (United Kingdom) repeats the keywords of English (United States)"));
    // The shared words keep the spelling of the store that repeats them, hence "Photo" and not
    // "photo".
    const Brain::KeywordOverlap::Store expected{"English (United Kingdom)", 50, "English (United States)",
                                                {"Photo", "editor", "camera", "filter"}, {"colour"}, "en-GB"};
    ASSERT_EQ(suggestion->overlaps->size(), 1);
    EXPECT_EQ(suggestion->overlaps->first().language, QStringLiteral("English"));
    EXPECT_EQ(suggestion->overlaps->first().stores, QList<Brain::KeywordOverlap::Store>{expected});
    EXPECT_TRUE(suggestion->detail.contains(QStringLiteral("nearly the same list")));
    EXPECT_EQ(suggestion->subject, (QStringList{"GB"}));
    // The score grows with the length of the shared words joined by commas: 26 characters here, so
    // 26 / 300, about 0.087.
    EXPECT_DOUBLE_EQ(suggestion->score, double(QStringLiteral("Photo,editor,camera,filter").size()) / 300);
    EXPECT_EQ(suggestion->steps->size(), 3);
    EXPECT_EQ(suggestion->next, QStringLiteral("Give English (United Kingdom) words of its own instead of the ones it "
                                               "shares with English (United States)."));

    // Three of five is not enough.
    EXPECT_FALSE(run({{"en-US", "photo,editor,camera,filter,light"}, {"en-GB", "photo,editor,camera,tint,colour"}},
                     {{"US", 100}, {"GB", 50}}));
    // Each repeat counts: two of three.
    EXPECT_FALSE(run({{"en-US", "Photo"}, {"en-GB", "photo,photo,editor"}}, {{"US", 100}}));
}

// en-US ranks first in English but shares no word with the others, so it is neither reported nor a
// twin. The two Spanish stores have no downloads and differ only in case; es-ES still ranks first,
// which makes es-MX the repeating one.
TEST(SharedKeywordsTest, TwinsAndCounts)
{
    // en-GB and en-AU share as much with en-CA; en-GB ranks higher, so it is the twin.
    const auto suggestion = run({{"en-US", "a,b,c,d,e"},
                                 {"en-GB", "f,g,h,i,j"},
                                 {"en-AU", "f,g,h,i,j"},
                                 {"en-CA", "f,g,h,i,j"},
                                 {"es-ES", "uno,dos"},
                                 {"es-MX", "UNO,dos"}},
                                {{"US", 100}, {"GB", 90}, {"AU", 80}, {"CA", 70}});
    ASSERT_TRUE(suggestion);
    ASSERT_EQ(suggestion->overlaps->size(), 2);
    const Brain::KeywordOverlap& english = suggestion->overlaps->at(0);
    ASSERT_EQ(english.stores.size(), 2);
    EXPECT_EQ(english.stores[0].locale, QStringLiteral("en-AU"));
    EXPECT_EQ(english.stores[1].locale, QStringLiteral("en-CA"));
    EXPECT_EQ(english.stores[1].twin, QStringLiteral("English (United Kingdom)"));
    EXPECT_EQ(suggestion->overlaps->at(1).language, QStringLiteral("Spanish"));
    EXPECT_EQ(suggestion->title, QStringLiteral("3 stores repeat the keywords of another store in their language"));
    // Here the lists match in full, so the wording differs from the "nearly the same list" used
    // for four of five.
    EXPECT_TRUE(suggestion->detail.contains(QStringLiteral("use the same list,")));
    EXPECT_EQ(suggestion->steps->at(2),
              QStringLiteral("Do the same for the other stores below, starting with the one with the most downloads."));
    // Regions of the reported stores across both languages, in the order of the overlaps; twins
    // are left out.
    EXPECT_EQ(suggestion->subject, (QStringList{"AU", "CA", "MX"}));
}

} // namespace
} // namespace qf
