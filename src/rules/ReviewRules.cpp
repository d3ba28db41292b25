/*
 * Turns customer reviews into at most two suggestions per app: one for low ratings since the
 * latest release, one for other reviews without a reply. suggestReviews groups the reviews by app,
 * splits each group into two lists that don't overlap, sorts both, and passes the non-empty ones
 * to the functions that write the text and score. The lists hold pointers into the caller's
 * reviews, while the finished suggestions carry their own review lines.
 */
#include "rules/ReviewRules.h"

#include "platform/RegionCodes.h"

#include <QSet>

#include <algorithm>
#include <vector>

namespace qf {

QString reviewCountry(const QString& territory, const icu::Locale& locale)
{
    const QString code = twoLetterRegionCode(territory);
    const QString name = regionName(code, locale);
    // regionName gives the code back when ICU has no name for it.
    return name == code ? territory : name;
}

namespace Brain {

namespace {

using Review = const CustomerReview*;

// Lowest rating first, then latest day first; stable.
void sortForReading(std::vector<Review>& reviews)
{
    std::stable_sort(reviews.begin(), reviews.end(), [](Review a, Review b) {
        if (a->rating != b->rating)
            return a->rating < b->rating;
        return a->day > b->day;
    });
}

// Keeps the order it is given, so the lists must be sorted before a suggestion is built.
QList<ReviewLine> linesOf(const std::vector<Review>& reviews, const icu::Locale& locale)
{
    QList<ReviewLine> lines;
    lines.reserve(qsizetype(reviews.size()));
    for (Review review : reviews)
        lines.append({review->rating, review->title, review->body, reviewCountry(review->territory, locale), review->day});
    return lines;
}

// low must not be empty, because front() is read for the title.
Suggestion problemSuggestion(const std::vector<Review>& low, const std::optional<LatestRelease>& release,
                             const QString& ratingsPath, const icu::Locale& locale)
{
    Suggestion suggestion;
    suggestion.kind = Suggestion::Kind::reviews;
    suggestion.key = QStringLiteral("reviews.problem");
    // Empty when the app has no known release, which leaves the title ending after the count or
    // rating.
    const QString suffix = release ? QStringLiteral(" since ") + release->version : QString();
    if (low.size() == 1)
        suggestion.title = QStringLiteral("A ") + QString::number(low.front()->rating) + QStringLiteral("★ review") + suffix;
    else
        suggestion.title = QString::number(low.size()) + QStringLiteral(" reviews of 1–3★") + suffix;
    suggestion.detail = QStringLiteral(
        "People read reviews before they download. These are about the version that's live now; if they point to a "
        "problem, fixing it and saying so helps the next visitor decide.");
    suggestion.next = QStringLiteral("Read the low reviews for a problem you can fix, and fix it in an update.");
    suggestion.steps = QStringList{
        QStringLiteral("Read the reviews below for a problem you can fix."),
        QStringLiteral("Fix it in an update, and say so in What's New."),
        QStringLiteral("Reply to each review in ") + ratingsPath + QStringLiteral(", saying it's fixed."),
        QStringLiteral("This suggestion clears when the update goes live."),
    };
    suggestion.alternative = QStringLiteral(
        "If a review isn't about something you can fix, reply anyway: a calm answer is what the next visitor reads.");
    // A 1★ review adds 1, a 2★ adds 0.8 and a 3★ adds 0.6, so both the number of reviews and how
    // low they are raise the score. One 1★ and one 3★ add 1.6.
    for (Review review : low)
        suggestion.score += double(6 - review->rating) / 5;
    suggestion.reviews = linesOf(low, locale);
    return suggestion;
}

// waiting can hold low ratings too, when they are older than the latest release.
Suggestion unansweredSuggestion(const std::vector<Review>& waiting, const QString& ratingsPath,
                                const icu::Locale& locale)
{
    Suggestion suggestion;
    suggestion.kind = Suggestion::Kind::reviews;
    suggestion.key = QStringLiteral("reviews.unanswered");
    suggestion.title = waiting.size() == 1
                           ? QStringLiteral("A review is waiting for a reply")
                           : QString::number(waiting.size()) + QStringLiteral(" reviews are waiting for a reply");
    suggestion.detail = QStringLiteral(
        "These people liked your app enough to write about it. A short reply thanks them, and shows the next visitor "
        "that someone answers.");
    suggestion.next = QStringLiteral("Reply in ") + ratingsPath + QLatin1Char('.');
    suggestion.steps = QStringList{
        QStringLiteral("Open ") + ratingsPath + QLatin1Char('.'),
        QStringLiteral("Reply to each review: thank them, and mention what's coming if they asked for something."),
        QStringLiteral("This suggestion clears once every review has a reply."),
    };
    // Half the weight a review has in the problem suggestion: a 1★ adds 0.5 and a 5★ adds 0.1.
    for (Review review : waiting)
        suggestion.score += double(6 - review->rating) / 10;
    suggestion.reviews = linesOf(waiting, locale);
    return suggestion;
}

} // namespace

QMap<QString, QList<Suggestion>> suggestReviews(const QList<CustomerReview>& reviews,
                                                const QMap<QString, LatestRelease>& latestReleases,
                                                const QMap<QString, QString>& appNames, const icu::Locale& locale)
{
    QMap<QString, std::vector<Review>> byApp;
    // Takes the address of the list's own element, so the loop variable must stay a reference and
    // the list must not change while the pointers are in use.
    for (const CustomerReview& review : reviews)
        byApp[review.appleID].push_back(&review);

    QMap<QString, QList<Suggestion>> result;
    for (auto app = byApp.cbegin(); app != byApp.cend(); ++app) {
        const QString ratingsPath = QStringLiteral("App Store Connect › ")
                                    + appNames.value(app.key(), QStringLiteral("your app"))
                                    + QStringLiteral(" › Ratings and Reviews");
        std::optional<LatestRelease> release;
        // Looked up with constFind so that an app without a release stays distinct from one whose
        // release has empty fields.
        if (const auto found = latestReleases.constFind(app.key()); found != latestReleases.cend())
            release = *found;
        // Without a release this is a null string, which no day sorts below, so the app's low
        // reviews count whatever their day.
        const QString liveDay = release ? release->liveDay : QString();

        std::vector<Review> low;
        for (Review review : *app) {
            // Reviews from the live day itself count. Answered ones do too: a reply doesn't remove
            // a low review from this list, only a later live day does.
            if (review->rating <= 3 && review->day >= liveDay)
                low.push_back(review);
        }
        // The same stored review, not an equal one.
        QSet<QString> lowIDs;
        // These IDs keep an unanswered low review from being listed under both suggestions.
        for (Review review : low)
            lowIDs.insert(review->reviewID);
        std::vector<Review> waiting;
        for (Review review : *app) {
            // With a live day on the 10th, an unanswered 2★ review from the 8th lands here, one
            // from the 12th is already in low, and an answered 5★ review is in neither list.
            if (!review->answered && !lowIDs.contains(review->reviewID))
                waiting.push_back(review);
        }
        sortForReading(low);
        sortForReading(waiting);

        QList<Suggestion> suggestions;
        // The problem suggestion is appended first, which gives the order callers are promised.
        if (!low.empty())
            suggestions.append(problemSuggestion(low, release, ratingsPath, locale));
        if (!waiting.empty())
            suggestions.append(unansweredSuggestion(waiting, ratingsPath, locale));
        // Apps with nothing to suggest get no entry, so a key in the result means at least one
        // suggestion.
        if (!suggestions.isEmpty())
            result.insert(app.key(), suggestions);
    }
    return result;
}

} // namespace Brain
} // namespace qf
