/*
 * Checks how the review filter assigns each review a version, narrows a list by choice, and words
 * and counts its menu options. The tests build a filter from reviews, releases and a locale, then
 * ask it for indices, labels or versions. Two helpers turn those answers into string lists, so a
 * failure prints ids and labels instead of numbers. The last tests leave the filter aside and
 * check the sheet's raw answer values, its target identities and the text search itself. The
 * fixtures are built afresh on each call, so the tests share nothing but the locale.
 */
#include "SheetFixtures.h"

#include "dashboard/sheets/ReviewFilter.h"
#include "rules/TextSearch.h"

#include <QStringList>
#include <gtest/gtest.h>

namespace qf {
namespace {

using test::review;

// Fixed, so that country names and case folding don't follow the locale of the machine running the
// tests.
const icu::Locale kUS("en_US");

// Newest first, as the dashboard hands them over. US 3, DE 3, GB 1; "2.0" and "2.1" went live the
// same day, "2.0" listed first.
ReviewFilter::Reviews fixtureReviews()
{
    // r3 and r5 were written on a release's own day, which counts as live: 2025-02-01 gives r5
    // version 1.5. r7 is older than the first release, 2025-01-10, and so has no version.
    return {
        review("r1", "2025-03-10", 5, "US", "Edges got worse", "The crop edges look soft.", true),
        review("r2", "2025-03-05", 4, "DE", "Éclair time", "Sweet"),
        review("r3", "2025-03-01", 3, "DE", "Fine", "Works fine"),
        review("r4", "2025-02-20", 2, "US", "Crash", "Crashes on start", true),
        review("r5", "2025-02-01", 1, "GB", "Bad", ""),
        review("r6", "2025-01-15", 5, "US", "Lovely", "Great app", true),
        review("r7", "2025-01-05", 4, "DE", "Early", "Before the release"),
    };
}

QList<ReviewFilter::Release> fixtureReleases()
{
    // 1.5 stands last though its day comes before that of 2.0. A lookup that took the last entry
    // not after the review's day would give r1 1.5 instead of 2.0.
    return {{"2025-01-10", "1.0"}, {"2025-03-01", "2.0"}, {"2025-03-01", "2.1"}, {"2025-02-01", "1.5"}};
}

// The filter answers with positions in its own reviews(), so they must be resolved against the
// same filter that returned them.
QStringList ids(const ReviewFilter& filter, const std::vector<int>& shown)
{
    QStringList result;
    for (const int index : shown)
        result.append(filter.reviews()[size_t(index)]->reviewID);
    return result;
}

template <class Value>
QStringList texts(const QList<FilterOption<Value>>& options)
{
    QStringList result;
    for (const auto& option : options)
        result.append(option.text);
    return result;
}

TEST(ReviewFilterTest, AnAppWithoutReviewsOffersOnlyTheAllChoices)
{
    const ReviewFilter filter({}, fixtureReleases(), kUS);
    EXPECT_TRUE(filter.shown({}).empty());
    // The star and answer rows stay even at zero, whereas countries and versions appear only once
    // a review has them. The releases passed in don't change that.
    EXPECT_EQ(texts(filter.starOptions()), (QStringList{"All stars", "5★ (0)", "4★ (0)", "3★ (0)", "2★ (0)", "1★ (0)"}));
    EXPECT_EQ(texts(filter.countryOptions()), QStringList{"All countries"});
    EXPECT_EQ(texts(filter.versionOptions()), QStringList{"All versions"});
    EXPECT_EQ(texts(filter.answerOptions()), (QStringList{"All (0)", "Answered (0)", "Unanswered (0)"}));
}

TEST(ReviewFilterTest, VersionsComeFromTheReleaseLiveOnTheReviewsDay)
{
    const ReviewFilter filter(fixtureReviews(), fixtureReleases(), kUS);
    // Same day: the release listed first wins, and a version without reviews is not offered.
    EXPECT_EQ(filter.versionOf("r3"), QStringLiteral("2.0"));
    EXPECT_EQ(filter.versionOf("r1"), QStringLiteral("2.0"));
    EXPECT_EQ(filter.versionOf("r4"), QStringLiteral("1.5"));
    EXPECT_EQ(filter.versionChoices(), (QStringList{"2.0", "1.5", "1.0"}));
    EXPECT_EQ(texts(filter.versionOptions()), (QStringList{"All versions", "v2.0 (3)", "v1.5 (2)", "v1.0 (1)"}));

    // Older than every release: no version, counted under none, gone once any version is chosen.
    EXPECT_EQ(filter.versionOf("r7"), std::nullopt);
    // Three, two and one review make six of the seven; r7 is the one left out.
    EXPECT_EQ(filter.versionCounts().value("2.0") + filter.versionCounts().value("1.5")
                  + filter.versionCounts().value("1.0"),
              6);
    EXPECT_TRUE(ids(filter, filter.shown({})).contains("r7"));
    for (const QString& version : filter.versionChoices()) {
        ReviewChoice choice;
        choice.version = version;
        EXPECT_FALSE(ids(filter, filter.shown(choice)).contains("r7")) << version.toStdString();
    }
}

TEST(ReviewFilterTest, TheFirstReviewWithAnIdDecidesItsVersion)
{
    // By its own day the second review would belong to 1.0. Versions are looked up by id, and the
    // first entry, of 2025-03-02, has already settled "dup" as 2.0, so position 1 reads 2.0 as
    // well.
    const ReviewFilter filter({review("dup", "2025-03-02", 5, "US", "New", ""), review("dup", "2025-01-12", 5, "US", "Old", "")},
                              fixtureReleases(), kUS);
    EXPECT_EQ(filter.versionOf("dup"), QStringLiteral("2.0"));
    EXPECT_EQ(filter.versionAt(1), QStringLiteral("2.0"));
}

TEST(ReviewFilterTest, ChecksApplyIndependentlyAndKeepTheGivenOrder)
{
    const ReviewFilter filter(fixtureReviews(), fixtureReleases(), kUS);
    struct Case
    {
        const char* name;
        ReviewChoice choice;
        QStringList expected;
    };
    // Starts from an untouched choice, so each case below names just the fields it sets.
    const auto choice = [](auto edit) {
        ReviewChoice made;
        edit(made);
        return made;
    };
    // Expected ids are in fixture order. The single space is searched as typed, not trimmed: r5
    // drops out because neither "Bad" nor its empty text has one, which also shows that title and
    // text aren't joined with a space. In the last case four stars and DE leave r2 and r7, the
    // version drops r7, and "sweet" is found in the text of r2.
    const Case cases[] = {
        {"nothing chosen", {}, {"r1", "r2", "r3", "r4", "r5", "r6", "r7"}},
        {"country exactly as stored", choice([](ReviewChoice& c) { c.country = "DE"; }), {"r2", "r3", "r7"}},
        {"lower-case country matches nothing", choice([](ReviewChoice& c) { c.country = "de"; }), {}},
        {"stars", choice([](ReviewChoice& c) { c.stars = 5; }), {"r1", "r6"}},
        {"answered", choice([](ReviewChoice& c) { c.answer = ReviewSheet::Answer::answered; }), {"r1", "r4", "r6"}},
        {"unanswered in DE", choice([](ReviewChoice& c) {
             c.answer = ReviewSheet::Answer::unanswered;
             c.country = "DE";
         }),
         {"r2", "r3", "r7"}},
        {"a version", choice([](ReviewChoice& c) { c.version = "1.5"; }), {"r4", "r5"}},
        {"a search of one space", choice([](ReviewChoice& c) { c.search = " "; }), {"r1", "r2", "r3", "r4", "r6", "r7"}},
        {"upper-case search of a title", choice([](ReviewChoice& c) { c.search = "EDGES"; }), {"r1"}},
        {"search in the text", choice([](ReviewChoice& c) { c.search = "start"; }), {"r4"}},
        {"accented search", choice([](ReviewChoice& c) { c.search = "éclair"; }), {"r2"}},
        {"accents count", choice([](ReviewChoice& c) { c.search = "eclair"; }), {}},
        {"all at once", choice([](ReviewChoice& c) {
             c.stars = 4;
             c.country = "DE";
             c.version = "2.0";
             c.search = "sweet";
         }),
         {"r2"}},
    };
    for (const Case& c : cases)
        EXPECT_EQ(ids(filter, filter.shown(c.choice)), c.expected) << c.name;
}

TEST(ReviewFilterTest, OptionsCountEveryReview)
{
    const ReviewFilter filter(fixtureReviews(), fixtureReleases(), kUS);
    // Ties by code: DE before US.
    EXPECT_EQ(texts(filter.countryOptions()),
              (QStringList{"All countries", "🇩🇪 Germany (3)", "🇺🇸 United States (3)", "🇬🇧 United Kingdom (1)"}));
    // Entry 0 is the "All countries" choice. The value keeps the stored code, since that is what a
    // choice is compared with, not the label.
    EXPECT_EQ(filter.countryOptions().at(1).value, QStringLiteral("DE"));
    EXPECT_EQ(texts(filter.starOptions()), (QStringList{"All stars", "5★ (2)", "4★ (2)", "3★ (1)", "2★ (1)", "1★ (1)"}));
    EXPECT_EQ(texts(filter.answerOptions()), (QStringList{"All (7)", "Answered (3)", "Unanswered (4)"}));
}

TEST(ReviewFilterTest, AnswerRawValuesAndTargetIdentities)
{
    EXPECT_EQ(ReviewSheet::answerFromRaw("All"), ReviewSheet::Answer::all);
    EXPECT_EQ(ReviewSheet::answerFromRaw("Answered"), ReviewSheet::Answer::answered);
    EXPECT_EQ(ReviewSheet::answerFromRaw("Unanswered"), ReviewSheet::Answer::unanswered);
    // Raw values must match in case too.
    EXPECT_EQ(ReviewSheet::answerFromRaw("all"), std::nullopt);
    // The separator stays without a country, so the two targets of one app never share an
    // identity.
    EXPECT_EQ((ReviewSheet::Target{"123", std::nullopt}.identity()), QStringLiteral("123|"));
    EXPECT_EQ((ReviewSheet::Target{"123", QStringLiteral("DE")}.identity()), QStringLiteral("123|DE"));
}

TEST(ReviewFilterTest, ContainmentFoldsCaseFullyAndByTheLocalesRulesForI)
{
    struct Case
    {
        const char* text;
        const char* search;
        const char* locale;
        bool found;
    };
    // "ß" folds to "ss", so a match can't rely on equal lengths. Under Turkish rules "İ" folds to
    // "i" and "I" to "ı", which makes the city's two spellings equal; under English rules "I"
    // becomes "i" and the search's "ı" finds no partner. An empty search is contained in every
    // text.
    const Case cases[] = {
        {"Straße", "STRASSE", "en_US", true},
        {"Cafe\u0301 au lait", "CAFÉ", "en_US", true}, // composed before folding
        {"Café", "cafe", "en_US", false},
        {"DİYARBAKIR", "diyarbakır", "tr_TR", true},
        {"DİYARBAKIR", "diyarbakır", "en_US", false},
        {"anything", "", "en_US", true},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(containsIgnoringCase(QString::fromUtf8(c.text), QString::fromUtf8(c.search), icu::Locale(c.locale)),
                  c.found)
            << c.text << " / " << c.search << " in " << c.locale;
    }
}

} // namespace
} // namespace qf
