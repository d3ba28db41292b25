/*
 * Checks the answers of the reviews tool against a store that each test fills for itself. review()
 * puts a row in the store, reviews() runs the tool and gives back its outcome, and the tests read
 * the counts, the rows and the note from the JSON object in it. The pointer from review() stays
 * usable, so a test can still set a reply or the answered mark, as long as it does so before it
 * calls reviews(). Rows are told apart by title, since a row in the answer carries no review ID.
 */
#include "StoreToolHarness.h"

namespace qf {
namespace {

using namespace test;

class ReviewsToolTest : public StoreToolFixture
{
protected:
    // Title and body are made from id, so a test that adds a, b and c finds them again as "Title
    // a", "Title b" and "Title c". Two rows with one id would look the same in the answer.
    std::shared_ptr<CustomerReview> review(const QString& id, const QString& day, qint64 rating,
                                           const QString& territory = "US", const QString& appleID = "100")
    {
        return add<CustomerReview>(id, appleID, day, rating, territory, "Title " + id, "Body " + id);
    }

    // The app goes in beside the arguments, as an Apple ID, and not as an "app" argument. Without
    // it the answer covers the reviews of all apps.
    StoreToolOutcome reviews(const QJsonObject& arguments = {}, const std::optional<QString>& app = std::nullopt)
    {
        return run(MCP::reviewsTool, arguments, app);
    }
};

TEST_F(ReviewsToolTest, AnEmptyStoreHasEmptyCountsAndTheNote)
{
    const StoreToolOutcome outcome = reviews();
    EXPECT_FALSE(outcome.error);
    // The average of no reviews is null, not 0, which would read as a rating. The object is
    // compared whole, so a key added to the counts fails here too.
    EXPECT_EQ(outcome.object.value("counts").toObject(),
              (QJsonObject{{"reviews", 0}, {"average", QJsonValue::Null}, {"unanswered", 0}, {"unanswered_1_2_star", 0}}));
    EXPECT_EQ(outcome.object.value("reviews").toArray(), QJsonArray());
    EXPECT_EQ(outcome.object.value("note").toString(),
              "Reviews Quillfen has synced (the newest 200 per app on each sync). Older ones: asc_get "
              "/v1/apps/{id}/customerReviews.");
}

TEST_F(ReviewsToolTest, TheLimitIsClampedAndOnlyAnIntegerCounts)
{
    // 250 rows are more than the ceiling of 200, so the case of 500 meets the clamp and not the
    // end of the store. One review a day makes the order definite: i = 249 falls on 2024-09-06,
    // the newest.
    for (int i = 0; i < 250; ++i)
        review(QString::number(i), dayAfter("2024-01-01", i), 4);
    // Integers are pulled into 1 to 200: 0 and -5 give one row, 500 gives 200. A string or a
    // fraction is not refused but treated like a missing limit, which gives 50.
    const struct
    {
        QJsonValue limit;
        qsizetype rows;
    } cases[] = {{0, 1}, {-5, 1}, {500, 200}, {"10", 50}, {3.5, 50}, {QJsonValue::Undefined, 50}, {7, 7}};
    for (const auto& c : cases) {
        QJsonObject arguments;
        if (!c.limit.isUndefined())
            arguments.insert("limit", c.limit);
        EXPECT_EQ(reviews(arguments).object.value("reviews").toArray().size(), c.rows)
            << QJsonDocument(arguments).toJson().toStdString();
    }
    // Newest first.
    EXPECT_EQ(fieldsOf(reviews({{"limit", 2}}).object.value("reviews"), "day"), QStringList({"2024-09-06", "2024-09-05"}));
}

TEST_F(ReviewsToolTest, FiltersByAppStarsAndCountry)
{
    review("a", "2024-03-01", 1, "DE");
    review("b", "2024-03-02", 2, "US");
    review("c", "2024-03-03", 3, "DE");
    review("d", "2024-03-04", 5, "FR");
    // The one review of app 200, so that the territory filter finds three rows over all apps but
    // two within app 100.
    review("e", "2024-03-05", 5, "DE", "200");
    const auto ids = [&](const QJsonObject& arguments, const std::optional<QString>& app = std::nullopt) {
        return fieldsOf(reviews(arguments, app).object.value("reviews"), "title");
    };
    EXPECT_EQ(ids({{"territory", "de"}}), QStringList({"Title e", "Title c", "Title a"}));
    EXPECT_EQ(ids({{"territory", "de"}}, "100"), QStringList({"Title c", "Title a"}));
    EXPECT_EQ(ids({{"territory", ""}}).size(), 5) << "an empty territory filters nothing";
    // A territory that is not a string is ignored, so all five rows come back.
    EXPECT_EQ(ids({{"territory", 49}}).size(), 5);
    // Both filters have to hold at once, and no review has exactly 5 and at most 3 stars.
    EXPECT_EQ(ids({{"rating", 5}, {"max_rating", 3}}), QStringList());
    EXPECT_EQ(ids({{"max_rating", 2}}), QStringList({"Title b", "Title a"}));
    EXPECT_EQ(ids({{"rating", 5}}), QStringList({"Title e", "Title d"}));
    EXPECT_EQ(ids({{"rating", "5"}}).size(), 5);
}

TEST_F(ReviewsToolTest, CountsIgnoreUnansweredOnly)
{
    for (int i = 0; i < 10; ++i)
        review("answered" + QString::number(i), "2024-03-01", 5)->answered = true;
    review("low", "2024-03-02", 2);
    review("mid", "2024-03-03", 4);
    const StoreToolOutcome outcome = reviews({{"unanswered_only", true}});
    // The counts still cover all 12 reviews, the 10 answered ones included; the filter narrows the
    // rows alone. Of the two unanswered, "low" with 2 stars counts as 1 or 2 stars and "mid" with
    // 4 does not.
    const QJsonObject counts = outcome.object.value("counts").toObject();
    EXPECT_EQ(counts.value("reviews"), 12);
    EXPECT_EQ(counts.value("unanswered"), 2);
    EXPECT_EQ(counts.value("unanswered_1_2_star"), 1);
    EXPECT_EQ(fieldsOf(outcome.object.value("reviews"), "title"), QStringList({"Title mid", "Title low"}));
    // The string "true" is not a boolean, so it filters nothing.
    EXPECT_EQ(reviews({{"unanswered_only", "true"}}).object.value("reviews").toArray().size(), 12);
}

TEST_F(ReviewsToolTest, BodiesAndRepliesAreCutAt800CharactersTitlesNever)
{
    const QString emoji = QString::fromUtf8("👩‍👩‍👧"); // one character of eight code units
    const QString longTitle(900, 'T');
    auto cut = review("cut", "2024-03-02", 3);
    cut->title = longTitle;
    // 799 letters and the emoji make 800 characters but 807 code units. The cut has to count whole
    // characters, or it would split the emoji; here it drops just the "x" and adds the ellipsis.
    cut->body = QString(799, 'b') + emoji + "x";
    cut->reply = QString(801, 'r');
    cut->answered = true;
    auto whole = review("whole", "2024-03-01", 3);
    // Exactly 800 characters: the body comes back unchanged and without an ellipsis.
    whole->body = QString(799, 'b') + emoji;

    const QJsonArray rows = reviews().object.value("reviews").toArray();
    ASSERT_EQ(rows.size(), 2);
    const QJsonObject first = rows[0].toObject();
    EXPECT_EQ(first.value("title").toString(), longTitle);
    EXPECT_EQ(first.value("body").toString(), QString(799, 'b') + emoji + "…");
    EXPECT_EQ(first.value("reply").toString(), QString(800, 'r') + "…");
    EXPECT_EQ(rows[1].toObject().value("body").toString(), whole->body);
    EXPECT_EQ(rows[1].toObject().value("reply"), QJsonValue(QJsonValue::Null));
}

TEST_F(ReviewsToolTest, RowsNameTheAppAndAverageToTwoDecimals)
{
    addApp("100", "Quill");
    review("a", "2024-03-01", 5);
    // App 999 is never added, so its row shows the ID where the others show a name.
    auto kept = review("b", "2024-03-01", 4, "GB", "999");
    kept->replyPending = true;
    kept->reply = "Thanks";
    kept->answered = true;
    review("c", "2024-03-01", 4);
    const StoreToolOutcome outcome = reviews();
    // (5 + 4 + 4) / 3 is 4.333..., rounded to 4.33.
    EXPECT_EQ(outcome.object.value("counts").toObject().value("average").toDouble(), 4.33);
    const QJsonArray rows = outcome.object.value("reviews").toArray();
    EXPECT_EQ(fieldsOf(rows, "title"), QStringList({"Title a", "Title b", "Title c"})) << "one day keeps the store's order";
    EXPECT_EQ(rows[0].toObject().value("app"), "Quill");
    EXPECT_EQ(rows[1].toObject(), (QJsonObject{{"app", "999"},
                                               {"day", "2024-03-01"},
                                               {"rating", 4},
                                               {"territory", "GB"},
                                               {"title", "Title b"},
                                               {"body", "Body b"},
                                               {"answered", true},
                                               {"reply", "Thanks"},
                                               {"reply_pending", true}}));
}

} // namespace
} // namespace qf
