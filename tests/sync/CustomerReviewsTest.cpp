/*
 * Drives the review reader against a fake server and checks both the number it returns and the
 * rows it leaves in the store. The builders at the top make the JSON of reviews, reply links and
 * replies, and each test registers its pages before calling fetchCustomerReviews. Most tests read
 * rows back through the context that was handed to the reader, so they see them without a save.
 * The returned number counts the reviews received, which can be higher than the rows stored, and
 * an empty optional stands for a failed read. The first test covers the date parser alone.
 */
#include "sync/CustomerReviews.h"

#include "ListingTestSupport.h"

#include "store/Entities.h"
#include "platform/RegionCodes.h"

#include <QJsonArray>

#include <gtest/gtest.h>

namespace qf {
namespace {

using test::resource;

const QString kApp = QStringLiteral("1001");

QJsonObject review(const QString& id, const QJsonValue& createdDate, const QJsonValue& rating = 5,
                   const QJsonObject& relationships = {})
{
    // The texts are derived from the id, so a test can tell from a stored title or body which
    // review it came from.
    QJsonObject attributes{{"rating", rating}, {"title", "Title " + id}, {"body", "Body " + id}, {"territory", "USA"}};
    // An undefined date leaves the key out altogether, which is how a test gets a review without
    // the attribute rather than one holding null.
    if (!createdDate.isUndefined())
        attributes.insert("createdDate", createdDate);
    return resource("customerReviews", id, attributes, relationships);
}

// With null as data the relationship is present but empty; leaving the relationships out is a
// separate case, and the tests cover both.
QJsonObject linkedTo(const QJsonValue& data)
{
    return {{"response", QJsonObject{{"data", data}}}};
}

// The link carries only type and id. The reply's text, state and date have to come from the page's
// included list, matched on those two.
QJsonObject replyLink(const QString& replyID)
{
    return linkedTo(QJsonObject{{"type", "customerReviewResponses"}, {"id", replyID}});
}

QJsonObject response(const QString& id, const QJsonObject& attributes)
{
    return resource("customerReviewResponses", id, attributes);
}

class CustomerReviewsTest : public test::PipelineTest
{
protected:
    // Gives null when no row has this id, which is how the tests recognise a skipped review.
    std::shared_ptr<CustomerReview> row(const QString& id)
    {
        return context->fetchFirst(Query<CustomerReview>().where(&CustomerReview::reviewID, id));
    }
};

TEST(LenientIsoDateTest, AcceptsFractionsButStillNeedsAZone)
{
    // Three spellings below name this one instant: 01:00Z, 03:00 at +02:00, and 18:00 at -07:00 on
    // the day before.
    const QDateTime base(QDate(2024, 5, 8), QTime(1, 0), Qt::UTC);
    // A fraction is kept to the millisecond, so .5 is 500 ms and nine digits come down to 123 ms.
    // Without a zone, with a bare dot, with a stray letter or on a day such as 30 February the
    // result is empty, even if the rest is well formed.
    const struct {
        const char* text;
        std::optional<QDateTime> expected;
    } cases[] = {
        {"2024-05-08T01:00:00Z", base},
        {"2024-05-08T03:00:00+02:00", base},
        {"2024-05-08T01:00:00.250Z", base.addMSecs(250)},
        {"2024-05-08T01:00:00.5Z", base.addMSecs(500)},
        {"2024-05-08T01:00:00.123456789Z", base.addMSecs(123)},
        {"2024-05-07T18:00:00.000-07:00", base},
        {"2024-05-08T01:00:00", std::nullopt},
        {"2024-05-08T01:00:00.250", std::nullopt},
        {"2024-05-08T01:00:00.Z", std::nullopt},
        {"2024-05-08T01:00:00.25xZ", std::nullopt},
        {"2024-05-08", std::nullopt},
        {"2024-02-30T01:00:00.1Z", std::nullopt},
        {"", std::nullopt},
    };
    for (const auto& c : cases)
        EXPECT_EQ(lenientIsoDate(QJsonValue(QString::fromLatin1(c.text))), c.expected) << c.text;
    // The date has to be a JSON string; a number gives nothing instead of being taken as a
    // timestamp.
    EXPECT_EQ(lenientIsoDate(QJsonValue(1715130000)), std::nullopt);
}

TEST_F(CustomerReviewsTest, ReadsEveryPageOrOnlyTheNewest)
{
    QJsonArray pages[3];
    // Integer division fills the pages: 0 to 199 go to page 0, 200 to 399 to page 1, and the last
    // 50 to page 2. Padding to three digits gives ids from r000 to r449.
    for (int i = 0; i < 450; ++i)
        pages[i / 200].append(review(QStringLiteral("r%1").arg(i, 3, 10, QChar(u'0')), "2024-05-01T12:00:00Z"));
    const QString first = test::reviewsPath(kApp);
    // The third argument of document() names the next page, so the reader has to follow the link
    // it is given to get any further.
    const QString second = first + "&cursor=200";
    const QString third = first + "&cursor=400";
    server.on(first).reply(200, server.document(pages[0], {}, second));
    server.on(second).reply(200, server.document(pages[1], {}, third));
    server.on(third).reply(200, server.document(pages[2]));

    // With true the reader stops after one page, although that page names a next one.
    EXPECT_EQ(fetchCustomerReviews(kApp, client(), *context, true), 200);
    EXPECT_EQ(context->count(Query<CustomerReview>()), 200);
    EXPECT_EQ(server.requests().size(), 1);

    // This read meets the first 200 reviews again while they are still unsaved. The total below is
    // 450 and not 650, so a known id updates its row.
    EXPECT_EQ(fetchCustomerReviews(kApp, client(), *context, false), 450);
    context->save();
    EXPECT_EQ(context->count(Query<CustomerReview>()), 450);
    // One request from the short read plus three from the full one.
    EXPECT_EQ(server.requests().size(), 4);
    // r449 is the last review of the last page, and its USA is stored as the two-letter code.
    EXPECT_EQ(row("r449")->territory, "US");
}

TEST_F(CustomerReviewsTest, DaysArePacificAndUnreadableReviewsAreCountedButSkipped)
{
    // In May the Pacific zone is seven hours behind UTC, so the day changes at 07:00Z:
    // 06:59:59.999Z still belongs to 6 May and 07:00:00.001Z to 7 May. Ratings must be whole JSON
    // numbers, so "5" and 4.5 both drop the review.
    const struct {
        const char* id;
        QJsonValue created;
        QJsonValue rating;
        std::optional<QString> day; // nothing: skipped
    } cases[] = {
        {"utc-after-midnight", "2024-05-07T06:30:00Z", 4, "2024-05-06"},
        {"pacific-late-evening", "2024-05-06T23:30:00-07:00", 4, "2024-05-06"},
        {"pacific-midnight", "2024-05-07T07:00:00Z", 4, "2024-05-07"},
        {"fraction-before-midnight", "2024-05-07T06:59:59.999Z", 4, "2024-05-06"},
        {"fraction-after-midnight", "2024-05-07T07:00:00.001+00:00", 4, "2024-05-07"},
        {"no-zone", "2024-05-07T06:30:00", 4, std::nullopt},
        {"no-date", QJsonValue(QJsonValue::Undefined), 4, std::nullopt},
        {"date-not-text", 1715063400, 4, std::nullopt},
        {"rating-text", "2024-05-07T06:30:00Z", "5", std::nullopt},
        {"rating-fraction", "2024-05-07T06:30:00Z", 4.5, std::nullopt},
    };
    QJsonArray data;
    for (const auto& c : cases)
        data.append(review(c.id, c.created, c.rating));
    reply(test::reviewsPath(kApp), data);

    // All ten reviews count, including the five that leave no row.
    EXPECT_EQ(fetchCustomerReviews(kApp, client(), *context, true), qint64(std::size(cases)));

    for (const auto& c : cases) {
        const auto stored = row(c.id);
        // Checks both directions: a readable review must have a row and an unreadable one must
        // not.
        ASSERT_EQ(stored != nullptr, c.day.has_value()) << c.id;
        if (stored) {
            EXPECT_EQ(stored->day, *c.day) << c.id;
            EXPECT_EQ(stored->rating, 4) << c.id;
        }
    }
}

TEST_F(CustomerReviewsTest, FieldsAndTerritories)
{
    QJsonObject noTerritory = review("plain", "2024-05-01T12:00:00Z", 3);
    // toObject() returns a copy, so the changed attributes have to be put back into the review
    // below.
    QJsonObject attributes = noTerritory["attributes"].toObject();
    attributes.remove("territory");
    attributes["title"] = 7; // not text
    noTerritory["attributes"] = attributes;
    reply(test::reviewsPath(kApp), {review("usa", "2024-05-01T12:00:00Z", 5), noTerritory});

    fetchCustomerReviews(kApp, client(), *context, true);

    const auto usa = row("usa");
    ASSERT_TRUE(usa);
    EXPECT_EQ(usa->appleID, kApp);
    EXPECT_EQ(usa->rating, 5);
    EXPECT_EQ(usa->territory, "US");
    EXPECT_EQ(usa->title, "Title usa");
    EXPECT_EQ(usa->body, "Body usa");
    const auto plain = row("plain");
    ASSERT_TRUE(plain);
    // The expected code comes from the mapping function itself, so this test doesn't fix how an
    // unknown territory is written.
    EXPECT_EQ(plain->territory, twoLetterRegionCode(QString()));
    // A title of the wrong type becomes empty text and, unlike a bad rating, doesn't cost the
    // review its row.
    EXPECT_EQ(plain->title, "");
    EXPECT_EQ(plain->body, "Body plain");
}

TEST_F(CustomerReviewsTest, RepliesFromTheIncludedList)
{
    const QString created = QStringLiteral("2024-05-01T12:00:00Z");
    const QJsonArray data{
        review("pending", created, 5, replyLink("resp-pending")),
        review("published", created, 5, replyLink("resp-published")),
        review("no-body", created, 5, replyLink("resp-no-body")),
        review("unknown-reply", created, 5, replyLink("resp-missing")),
        review("null-data", created, 5, linkedTo(QJsonValue::Null)),
        review("no-relationships", created, 5),
        review("duplicate", created, 5, replyLink("resp-twice")),
        review("other-type", created, 5, replyLink("resp-other")),
    };
    // resp-missing is left out on purpose, resp-twice appears twice with different texts, and
    // resp-other has the right id under another type.
    const QJsonArray included{
        response("resp-pending", {{"responseBody", "Thanks!"}, {"state", "PENDING_PUBLISH"}}),
        response("resp-published",
              {{"responseBody", "Thanks!"}, {"state", "PUBLISHED"}, {"lastModifiedDate", "2024-05-08T01:00:00Z"}}),
        response("resp-no-body", {{"lastModifiedDate", "2024-05-08T01:00:00.500Z"}}),
        response("resp-twice", {{"responseBody", "first"}}),
        response("resp-twice", {{"responseBody", "second"}}),
        resource("appStoreVersions", "resp-other", {{"responseBody", "not a reply"}}),
    };
    reply(test::reviewsPath(kApp), data, included);

    fetchCustomerReviews(kApp, client(), *context, true);

    // The link alone decides answered; text and day need a matching entry. An entry without a body
    // gives empty text, while no entry gives no text at all. Of two entries with one id the first
    // counts. 01:00Z on 8 May is 18:00 Pacific on 7 May, hence the reply day.
    const struct {
        const char* id;
        bool answered;
        std::optional<QString> reply;
        std::optional<QString> replyDay;
        bool pending;
    } cases[] = {
        {"pending", true, "Thanks!", std::nullopt, true},
        {"published", true, "Thanks!", "2024-05-07", false},
        {"no-body", true, "", "2024-05-07", false},
        {"unknown-reply", true, std::nullopt, std::nullopt, false},
        {"null-data", false, std::nullopt, std::nullopt, false},
        {"no-relationships", false, std::nullopt, std::nullopt, false},
        {"duplicate", true, "first", std::nullopt, false},
        {"other-type", true, std::nullopt, std::nullopt, false},
    };
    for (const auto& c : cases) {
        const auto stored = row(c.id);
        ASSERT_TRUE(stored) << c.id;
        EXPECT_EQ(stored->answered, c.answered) << c.id;
        EXPECT_EQ(stored->reply, c.reply) << c.id;
        EXPECT_EQ(stored->replyDay, c.replyDay) << c.id;
        EXPECT_EQ(stored->replyPending, c.pending) << c.id;
    }
}

TEST_F(CustomerReviewsTest, AWithdrawnReplyClearsTheStoredReply)
{
    reply(test::reviewsPath(kApp), {review("r1", "2024-05-01T12:00:00Z", 2, replyLink("resp"))},
          {response("resp", {{"responseBody", "Sorry"}, {"state", "PUBLISHED"}, {"lastModifiedDate", "2024-05-02T12:00:00Z"}})});
    fetchCustomerReviews(kApp, client(), *context, true);
    // Saved so that the second read starts from a stored reply and has something to clear.
    context->save();
    ASSERT_EQ(row("r1")->reply, "Sorry");

    reply(test::reviewsPath(kApp), {review("r1", "2024-05-01T12:00:00Z", 4, linkedTo(QJsonValue::Null))});
    fetchCustomerReviews(kApp, client(), *context, true);
    context->save();

    // A new context shows what the save wrote, not the objects the first context may still hold.
    const auto fresh = container->makeContext();
    const auto stored = fresh->fetch(Query<CustomerReview>());
    ASSERT_EQ(stored.size(), 1u);
    EXPECT_FALSE(stored[0]->answered);
    EXPECT_EQ(stored[0]->reply, std::nullopt);
    EXPECT_EQ(stored[0]->replyDay, std::nullopt);
    EXPECT_FALSE(stored[0]->replyPending);
    // The new rating shows that the row was updated as a whole, not just stripped of its reply.
    EXPECT_EQ(stored[0]->rating, 4);
}

TEST_F(CustomerReviewsTest, AFailedLaterPageStoresNothing)
{
    const QString first = test::reviewsPath(kApp);
    const QString second = first + "&cursor=200";
    server.on(first).reply(200, server.document({review("r1", "2024-05-01T12:00:00Z")}, {}, second));
    server.on(second).reply(500);

    // Empty rather than 1 or 0, so a caller can tell a failed read from an app with few or no
    // reviews.
    EXPECT_EQ(fetchCustomerReviews(kApp, client(), *context, false), std::nullopt);
    EXPECT_EQ(server.requests(second).size(), 3); // the client's retries
    EXPECT_EQ(context->count(Query<CustomerReview>()), 0);
    // The review of the good first page isn't pending either, so a later save can't write half a
    // read.
    EXPECT_FALSE(context->hasChanges());
}

TEST_F(CustomerReviewsTest, AnAppWithoutReviews)
{
    reply(test::reviewsPath(kApp), {});
    // Zero is a successful answer here, in contrast to the empty result of a failure.
    EXPECT_EQ(fetchCustomerReviews(kApp, client(), *context, false), 0);
    EXPECT_EQ(server.requests().size(), 1);
}

} // namespace
} // namespace qf
