/*
 * Checks the counts of what is new for an app since it was last looked at: reviews, progress on
 * suggestions and results of fixes. AppSeen holds the time of the last look per app and the ids of
 * the reviews seen; markSeen updates both, and the counting functions compare fresh data with
 * them. An app without a look has nothing new. The last test sends the state through Settings and
 * back, including values of the wrong shape.
 */
#include "insight/News.h"
#include "platform/Settings.h"
#include "support/TempHome.h"

#include <QFile>
#include <QJsonDocument>
#include <QJsonObject>

#include <gtest/gtest.h>

namespace qf {
namespace {

std::shared_ptr<CustomerReview> review(const char* id, const char* app)
{
    auto r = std::make_shared<CustomerReview>();
    r->reviewID = id;
    r->appleID = app;
    return r;
}

QDateTime at(const char* iso)
{
    return QDateTime::fromString(QString::fromLatin1(iso), Qt::ISODate);
}

// newProgressCount reads only the time from an entry, so this small type is enough.
struct ProgressEntry {
    QDateTime since;
};

TEST(NewsTest, ReviewsSeenOnlyForTheAppLookedAt)
{
    News::AppSeen seen;
    const Rows<CustomerReview> before{review("r1", "A")};
    seen.markSeen("A", at("2025-03-01T10:00:00Z"), before);
    const Rows<CustomerReview> now{review("r1", "A"), review("r2", "A"), review("r3", "B")};
    // r1 was there at the look and r3 belongs to B, which leaves r2.
    EXPECT_EQ(News::newReviewCount("A", now, seen.at, seen.reviews), 1);
    // B was never looked at: nothing is new there.
    EXPECT_EQ(News::newReviewCount("B", now, seen.at, seen.reviews), 0);

    seen.markSeen("A", at("2025-03-02T10:00:00Z"), now);
    EXPECT_EQ(News::newReviewCount("A", now, seen.at, seen.reviews), 0);
    // The rows passed in include r3 of B, but a look at A marks only A's reviews.
    EXPECT_FALSE(seen.reviews.contains("r3"));
    // This look at B finds no reviews, so r3 counts as new from then on.
    seen.markSeen("B", at("2025-03-02T10:00:00Z"), {});
    EXPECT_EQ(News::newReviewCount("B", now, seen.at, seen.reviews), 1);
}

TEST(NewsTest, ProgressChangedAfterTheLook)
{
    const QMap<QString, QDateTime> looks{{"A", at("2025-03-01T10:00:00Z")}};
    // Keys join app and suggestion with a bar. A change in the same second as the look isn't new;
    // one second later is.
    const QMap<QString, ProgressEntry> progress{
        {"A|later", {at("2025-03-01T10:00:01Z")}},
        {"A|same", {at("2025-03-01T10:00:00Z")}},
        {"B|later", {at("2025-03-09T10:00:00Z")}},
    };
    QList<Suggestion> suggestions;
    for (const char* key : {"later", "same", "none"}) {
        Suggestion suggestion;
        suggestion.key = key;
        suggestions.append(suggestion);
    }
    EXPECT_EQ(News::newProgressCount("A", suggestions, progress, looks), 1);
    EXPECT_EQ(News::newProgressCount("B", suggestions, progress, looks), 0);
}

TEST(NewsTest, ResultsStayNewForAWeek)
{
    Brain::FixResult withLine;
    withLine.day = "2025-03-01";
    withLine.line = QStringLiteral("Downloads rose");
    Brain::FixResult withoutLine;
    withoutLine.day = "2025-03-01";
    // A result of March 1 counts through March 7 and no longer on March 8, and only if it has a
    // line to show.
    const struct {
        const char* look; // 12:00 in the Pacific zone on the day named
        QList<Brain::FixResult> results;
        int count;
    } cases[] = {
        {"2025-03-07T20:00:00Z", {withLine}, 1},
        {"2025-03-08T20:00:00Z", {withLine}, 0},
        // Late on the 7th in the Pacific zone, already the 8th in UTC.
        {"2025-03-08T07:00:00Z", {withLine}, 1},
        {"2025-03-02T20:00:00Z", {withoutLine}, 0},
    };
    for (const auto& c : cases) {
        const QMap<QString, QDateTime> looks{{"A", at(c.look)}};
        EXPECT_EQ(News::newResultCount("A", c.results, looks), c.count) << c.look;
        EXPECT_EQ(News::newResultCount("B", c.results, looks), 0);
    }
}

TEST(NewsTest, SaveAndLoad)
{
    // Declared first, so it outlives both Settings objects below.
    test::TempHome home;
    News::AppSeen seen;
    seen.markSeen("A", at("2025-03-01T10:00:00Z"), {review("r2", "A"), review("r1", "A")});
    seen.markSeen("B", at("2025-03-02T11:30:00Z"), {});
    {
        // The inner block ends the first Settings before the second one opens, so the loaded state
        // comes from what was stored.
        Settings settings;
        seen.save(settings);
        settings.sync();
    }
    Settings settings;
    EXPECT_EQ(News::AppSeen::load(settings), seen);
    // The ids are stored sorted, although r2 was marked first.
    EXPECT_EQ(settings.list("appSeenReviews"), QVariantList({"r1", "r2"}));

    // One value of another shape spoils the whole entry.
    settings.setValue("appSeenAt", QVariantMap{{"A", at("2025-03-01T10:00:00Z")}, {"B", "yesterday"}});
    settings.setValue("appSeenReviews", 7);
    const News::AppSeen spoiled = News::AppSeen::load(settings);
    EXPECT_TRUE(spoiled.at.isEmpty());
    EXPECT_TRUE(spoiled.reviews.isEmpty());
}

} // namespace
} // namespace qf
