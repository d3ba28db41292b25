/*
 * Checks how customer reviews become two kinds of advice: low ratings since the latest release are
 * a problem to fix, and other unanswered reviews wait for a reply. review() builds a review of app
 * "1", and reviewSuggestions() runs Brain::suggestReviews and returns that app's list, which is
 * empty when there is nothing to say. Further tests cover country names and the place of review
 * advice among other suggestions in Brain::findings.
 */
#include "rules/Findings.h"
#include "rules/ReviewRules.h"

#include <gtest/gtest.h>

namespace qf {
namespace {

const icu::Locale kUS("en_US");

// Reviews are answered unless a test says otherwise, so a rating can be tested without also
// producing a waiting reply.
CustomerReview review(const QString& id, const QString& day, qint64 rating, bool answered = true,
                      const QString& territory = QStringLiteral("USA"))
{
    CustomerReview made(id, QStringLiteral("1"), day, rating, territory, QStringLiteral("Title ") + id,
                        QStringLiteral("Body ") + id);
    made.answered = answered;
    return made;
}

// Version 2.4 went live on 2025-03-01; review days are compared with this date.
const QMap<QString, Brain::LatestRelease> kRelease{{"1", {"2.4", "2025-03-01"}}};
const QMap<QString, QString> kNames{{"1", "Skyline"}};

QList<Suggestion> reviewSuggestions(const QList<CustomerReview>& reviews,
                                    const QMap<QString, Brain::LatestRelease>& releases = kRelease,
                                    const QMap<QString, QString>& names = kNames)
{
    return Brain::suggestReviews(reviews, releases, names, kUS).value(QStringLiteral("1"));
}

// Review days serve as a short fingerprint, showing both which reviews were kept and in what
// order.
QStringList lineDays(const Suggestion& suggestion)
{
    QStringList days;
    for (const Brain::ReviewLine& line : suggestion.reviews.value())
        days.append(line.day);
    return days;
}

TEST(ReviewRulesTest, LowReviewsSinceTheRelease)
{
    const QList<Suggestion> suggestions = reviewSuggestions({review("a", "2025-03-02", 1), review("b", "2025-03-09", 2),
                                                             review("c", "2025-03-05", 1), review("d", "2025-03-06", 4)});
    ASSERT_EQ(suggestions.size(), 1);
    const Suggestion& problem = suggestions[0];
    EXPECT_EQ(problem.key, QStringLiteral("reviews.problem"));
    EXPECT_EQ(problem.kind, Suggestion::Kind::reviews);
    EXPECT_EQ(problem.title, QStringLiteral("3 reviews of 1–3★ since 2.4"));
    EXPECT_DOUBLE_EQ(problem.score, 2.8);
    // Lowest stars first, then newest first among equals: the two 1★ reviews come as Mar 5, Mar 2,
    // and the 2★ one follows although it is the newest of all.
    EXPECT_EQ(lineDays(problem), (QStringList{"2025-03-05", "2025-03-02", "2025-03-09"}));
    EXPECT_EQ(problem.steps->at(2),
              QStringLiteral("Reply to each review in App Store Connect › Skyline › Ratings and Reviews, saying it's fixed."));
    // The line carries the country's display name, made from the three-letter code "USA".
    EXPECT_EQ(problem.reviews->first(),
              (Brain::ReviewLine{1, "Title c", "Body c", "United States", "2025-03-05"}));

    // A single review gets its own wording, with its actual stars in place of the range 1–3★.
    EXPECT_EQ(reviewSuggestions({review("a", "2025-03-04", 2)})[0].title, QStringLiteral("A 2★ review since 2.4"));
}

TEST(ReviewRulesTest, TheLiveDayDecidesWhatIsLow)
{
    // On the live day: low. The day before, unanswered: waiting, at 0.3.
    const QList<Suggestion> suggestions =
        reviewSuggestions({review("on", "2025-03-01", 3), review("before", "2025-02-28", 3, false)});
    ASSERT_EQ(suggestions.size(), 2);
    // The live day itself counts as since the release, and 3★ is the highest rating that still
    // counts as low.
    EXPECT_EQ(lineDays(suggestions[0]), (QStringList{"2025-03-01"}));
    EXPECT_EQ(suggestions[1].key, QStringLiteral("reviews.unanswered"));
    EXPECT_EQ(suggestions[1].title, QStringLiteral("A review is waiting for a reply"));
    EXPECT_DOUBLE_EQ(suggestions[1].score, 0.3);
    EXPECT_EQ(lineDays(suggestions[1]), (QStringList{"2025-02-28"}));
}

// A review appears under one heading only. The unanswered 1★ review is listed as a problem, so the
// waiting count is 2, not 3.
TEST(ReviewRulesTest, AnUnansweredLowReviewIsOnlyAProblem)
{
    const QList<Suggestion> suggestions =
        reviewSuggestions({review("low", "2025-03-03", 1, false), review("high", "2025-03-03", 5, false),
                           review("also", "2025-03-04", 4, false)});
    ASSERT_EQ(suggestions.size(), 2);
    EXPECT_EQ(lineDays(suggestions[0]), (QStringList{"2025-03-03"}));
    EXPECT_EQ(suggestions[1].title, QStringLiteral("2 reviews are waiting for a reply"));
    // The 5★ review was passed in first, but the lower rating leads here too.
    EXPECT_EQ(suggestions[1].reviews->first().stars, 4);
    // Written as a sum because the weights of the 4★ and 5★ reviews are added; in doubles 0.2 +
    // 0.1 is slightly above 0.3.
    EXPECT_DOUBLE_EQ(suggestions[1].score, 0.2 + 0.1);
}

// With no live day to compare with, even a review from 2019 counts, and the title drops its
// "since" part.
TEST(ReviewRulesTest, WithoutALatestReleaseEveryLowReviewCounts)
{
    const QList<Suggestion> suggestions =
        reviewSuggestions({review("a", "2019-01-01", 3), review("b", "2024-05-05", 2)}, {});
    ASSERT_EQ(suggestions.size(), 1);
    EXPECT_EQ(suggestions[0].title, QStringLiteral("2 reviews of 1–3★"));
}

TEST(ReviewRulesTest, AnsweredHighReviewsGiveNothing)
{
    // Looks at the whole map: an app with nothing to report has no entry, not an entry with an
    // empty list.
    EXPECT_TRUE(Brain::suggestReviews({review("a", "2025-03-02", 4), review("b", "2025-03-03", 5)}, kRelease, kNames, kUS)
                    .isEmpty());
}

// The release is known but the names map is empty, so both texts must fall back to "your app".
TEST(ReviewRulesTest, AnAppWithoutANameIsYourApp)
{
    const QList<Suggestion> suggestions = reviewSuggestions({review("a", "2025-03-02", 5, false)}, kRelease, {});
    ASSERT_EQ(suggestions.size(), 1);
    EXPECT_EQ(suggestions[0].next, QStringLiteral("Reply in App Store Connect › your app › Ratings and Reviews."));
    EXPECT_EQ(suggestions[0].steps->first(), QStringLiteral("Open App Store Connect › your app › Ratings and Reviews."));
}

// Two-letter and three-letter codes lead to the same name, written in the language of the locale
// passed in. A code without a known name comes back unchanged, and an empty one stays empty.
TEST(ReviewRulesTest, CountryNames)
{
    EXPECT_EQ(reviewCountry(QStringLiteral("US"), kUS), QStringLiteral("United States"));
    EXPECT_EQ(reviewCountry(QStringLiteral("USA"), kUS), QStringLiteral("United States"));
    EXPECT_EQ(reviewCountry(QStringLiteral("DEU"), icu::Locale("de_DE")), QStringLiteral("Deutschland"));
    EXPECT_EQ(reviewCountry(QStringLiteral("ZZZ"), kUS), QStringLiteral("ZZZ"));
    EXPECT_EQ(reviewCountry(QString(), kUS), QString());
}

TEST(ReviewRulesTest, ReviewSuggestionsRankAmongTheOtherRules)
{
    Suggestion secondary;
    secondary.key = QStringLiteral("listing.secondaryCategory");
    secondary.score = 0.3;
    Suggestion other = secondary;
    other.key = QStringLiteral("listing.other");

    // A single unanswered 3★ review from before the release weighs 0.3, and comes first.
    QList<Finding> findings = Brain::findings({review("a", "2025-02-01", 3, false)}, kRelease, kNames, {},
                                              {{"1", {secondary}}}, kUS);
    // Both suggestions belong to app "1", so they share one finding. Their scores are equal at
    // 0.3, and the review goes ahead of the listing advice.
    ASSERT_EQ(findings.size(), 1);
    EXPECT_EQ(findings[0].suggestions[0].key, QStringLiteral("reviews.unanswered"));
    EXPECT_EQ(findings[0].suggestions[1].key, QStringLiteral("listing.secondaryCategory"));

    // 0.2 + 0.1 is more than 0.3 by value, not by position: the other app's identifier sorts first.
    CustomerReview four = review("b", "2025-02-01", 4, false);
    CustomerReview five = review("c", "2025-02-02", 5, false);
    // Moving both reviews to app "9" gives each app a finding of its own, so the apps are ranked
    // against each other.
    four.appleID = five.appleID = QStringLiteral("9");
    findings = Brain::findings({four, five}, kRelease, kNames, {}, {{"1", {other}}}, kUS);
    ASSERT_EQ(findings.size(), 2);
    // The reviews add up to 0.30000000000000004 in doubles, just over the 0.3 of app "1". Rounding
    // the scores before comparing would make a tie and put "1" first.
    EXPECT_EQ(findings[0].appleID, QStringLiteral("9"));
}

} // namespace
} // namespace qf
