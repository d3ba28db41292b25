/*
 * Checks the reading of the public lookup service and the storing of ratings. lookupApps fetches a
 * batch of apps in one request, while lookupRatings asks once per region and merges the answers
 * into a count, an average and star totals for each app. writeRatingRows then puts a day's
 * snapshot and the breakdown by country into the store context, which the test saves itself. The
 * fake service supplies the answers and records the requests, and the clock is fixed so that rows
 * are dated kToday.
 */
#include "sync/PublicLookup.h"

#include "platform/Clock.h"
#include "platform/HttpClient.h"
#include "store/Query.h"
#include "store/ReportEntities.h"
#include "store/StoreTestSupport.h"
#include "support/FakeLookupService.h"
#include "platform/RegionCodes.h"

#include <QJsonArray>
#include <QJsonDocument>

#include <gtest/gtest.h>

namespace qf {
namespace {

using test::FakeLookupService;
using test::Reply;

const QString kToday = QStringLiteral("2024-06-01");

class PublicLookupTest : public test::StoreTest
{
protected:
    // Overriding SetUp hides the one of the base class, so it is called explicitly before the
    // clock is fixed.
    void SetUp() override
    {
        StoreTest::SetUp();
        setClockForTesting([] { return QDateTime(QDate(2024, 6, 1), QTime(19, 0), Qt::UTC); });
    }
    void TearDown() override { setClockForTesting({}); }

    // The rows are sorted by key so that tests can address them by position: DE comes before US.
    std::vector<std::shared_ptr<DailyBreakdown>> breakdown(const QString& appleID, const QString& metric)
    {
        return context->fetch(Query<DailyBreakdown>()
                                  .where(&DailyBreakdown::appleID, appleID)
                                  .where(&DailyBreakdown::metric, metric)
                                  .orderBy(&DailyBreakdown::key));
    }

    FakeLookupService lookup;
};

// An app counts only if its trackId is a whole number. The text 33 and the fraction 44.5 are
// dropped, and of two results with id 11 the first is kept, so five results give two entries.
TEST_F(PublicLookupTest, LookupAppsKeysResultsByTrackID)
{
    const QJsonObject first = FakeLookupService::app(11, "com.example.one", lookup.url("/a.png"));
    QJsonObject repeated = FakeLookupService::app(11, "com.example.repeated");
    QJsonObject textID = FakeLookupService::app(0, "com.example.text");
    textID.insert("trackId", "33");
    QJsonObject fractional = FakeLookupService::app(0, "com.example.fraction");
    fractional.insert("trackId", 44.5);
    const QJsonObject second = FakeLookupService::app(22, "com.example.two");
    // The status is not looked at: a body with results is read whatever it is.
    lookup.on("/lookup?id=11,22,33").reply(500, FakeLookupService::results({first, repeated, textID, fractional, second}));

    const LookupResults results = lookupApps({"11", "22", "33"});
    ASSERT_EQ(results.size(), 2);
    EXPECT_EQ(results.value("11"), first);
    EXPECT_EQ(results.value("22"), second);
    ASSERT_EQ(lookup.requests().size(), 1);
    // No country is sent with this lookup; a missing parameter reads as an empty string here.
    EXPECT_EQ(FakeLookupService::queryValue(lookup.requests().front(), "country"), QString());
}

TEST_F(PublicLookupTest, LookupAppsFailuresGiveAnEmptyMap)
{
    // The bodies fail at successive depths: no JSON, no object, no results, results that aren't a
    // list, and a list with an element that isn't an object. In the last, the valid first element
    // doesn't save the answer.
    const QByteArray bodies[] = {
        "not json",
        "[1, 2]",
        R"({"resultCount": 0})",
        R"({"results": {"trackId": 1}})",
        R"({"results": [{"trackId": 1}, 2]})",
    };
    for (const QByteArray& body : bodies) {
        lookup.on("/lookup?id=1").reply(200, body);
        EXPECT_TRUE(lookupApps({"1"}).isEmpty()) << body.constData();
    }

    // The service address is taken from this variable. A refused connection gives the same empty
    // map as an unreadable body, so a caller can't tell the two apart.
    qputenv("QUILLFEN_LOOKUP_URL", "http://127.0.0.1:1"); // nothing listens there
    EXPECT_TRUE(lookupApps({"1"}).isEmpty());
}

TEST_F(PublicLookupTest, LookupAddressEncodesIDsAndLowersTheCountry)
{
    EXPECT_EQ(lookupAddress({"1", "2"}), lookup.url("/lookup?id=1,2"));
    EXPECT_EQ(lookupAddress({}, QStringLiteral("US")), lookup.url("/lookup?id=&country=us"));
    // The comma that joins the ids stays plain, but the & and = inside an id are escaped.
    // Otherwise this id would add a country parameter of its own.
    EXPECT_EQ(lookupAddress({"1&country=xx", "2"}), lookup.url("/lookup?id=1%26country%3Dxx,2"));
}

// Follows two apps from the lookup to the stored rows: one rated in two countries and one rated
// nowhere.
TEST_F(PublicLookupTest, RatingsAreWeightedOverEveryCountry)
{
    lookup.addApp(FakeLookupService::app(100, "com.example.rated"));
    lookup.addApp(FakeLookupService::app(200, "com.example.unrated"));
    lookup.setRating("100", "US", 4.0, 10);
    lookup.setRating("100", "DE", 5.0, 30);

    const std::optional<RatingsByApp> ratings = lookupRatings({"100", "200"});
    ASSERT_TRUE(ratings);
    // An app without ratings is left out of the map, not entered with zeros.
    EXPECT_FALSE(ratings->contains("200"));
    const AppRatings app = ratings->value("100");
    // The average is weighted by count: (4.0 × 10 + 5.0 × 30) / 40 = 4.75, where the plain mean of
    // the two countries would be 4.5.
    EXPECT_DOUBLE_EQ(app.average, 4.75);
    EXPECT_EQ(app.count, 40);
    // The pair is the number of ratings and the total of stars: 10 ratings of 4.0 make 40 stars,
    // and 30 of 5.0 make 150.
    EXPECT_EQ(app.territories.value("US"), (TerritoryRatings{10, 40}));
    EXPECT_EQ(app.territories.value("DE"), (TerritoryRatings{30, 150}));
    EXPECT_EQ(app.territories.size(), 2);

    // One request per region, in sequence, the code in lower case, every id in each.
    const QList<test::RecordedRequest> requests = lookup.requests();
    ASSERT_EQ(requests.size(), isoRegionCodes().size());
    for (qsizetype i = 0; i < requests.size(); ++i) {
        EXPECT_EQ(FakeLookupService::queryValue(requests[i], "country"), isoRegionCodes()[i].toLower());
        EXPECT_EQ(FakeLookupService::queryValue(requests[i], "id"), "100,200");
    }

    writeRatingRows("100", ratings, *context);
    // App 200 is missing from a map that is present, which means it was looked up and has no
    // ratings. With no map at all nothing would be written.
    writeRatingRows("200", ratings, *context);
    context->save();

    const auto snapshot = context->fetchFirst(Query<RatingSnapshot>().where(&RatingSnapshot::appleID, "100"));
    ASSERT_TRUE(snapshot);
    EXPECT_EQ(snapshot->day, kToday);
    EXPECT_DOUBLE_EQ(snapshot->average, 4.75);
    EXPECT_EQ(snapshot->count, 40);
    // Each country gives two rows, one with its number of ratings and one with its stars, so an
    // average can be worked out again from the stored whole numbers.
    const auto counts = breakdown("100", "ratings.territory");
    const auto stars = breakdown("100", "ratingStars.territory");
    ASSERT_EQ(counts.size(), 2);
    ASSERT_EQ(stars.size(), 2);
    EXPECT_EQ(counts[0]->key, "DE");
    EXPECT_EQ(counts[0]->count, 30);
    EXPECT_EQ(counts[1]->key, "US");
    EXPECT_EQ(counts[1]->count, 10);
    EXPECT_EQ(stars[0]->count, 150);
    EXPECT_EQ(stars[1]->count, 40);
    EXPECT_EQ(counts[0]->day, kToday);

    // An app no country rated still gets its snapshot of the day, and no breakdown.
    const auto unrated = context->fetchFirst(Query<RatingSnapshot>().where(&RatingSnapshot::appleID, "200"));
    ASSERT_TRUE(unrated);
    EXPECT_EQ(unrated->average, 0);
    EXPECT_EQ(unrated->count, 0);
    EXPECT_TRUE(breakdown("200", "ratings.territory").empty());
}

TEST_F(PublicLookupTest, StarsAndOddResultsInOneCountry)
{
    // Passing an undefined value leaves the key out, so one helper covers missing fields as well
    // as fields of the wrong type.
    const auto result = [](const QJsonValue& trackID, const QJsonValue& count, const QJsonValue& average) {
        QJsonObject object{{"trackId", trackID}};
        if (!count.isUndefined())
            object.insert("userRatingCount", count);
        if (!average.isUndefined())
            object.insert("averageUserRating", average);
        return object;
    };
    const QJsonValue none(QJsonValue::Undefined);
    // Only France has results prepared here, so the totals of each app are those of one country.
    // Stars are rounded to whole numbers with halves going up: 2.5 gives 3, not the even neighbour
    // 2.
    lookup.onCountry("fr").reply(200, FakeLookupService::results({
                                          result(1, 3, 4.45),  // 13.35 → 13
                                          result(2, 1, 4.5),   // 4.5 → 5
                                          result(3, 1, 2.5),   // 2.5 → 3
                                          result(4, 0, 5.0),   // no ratings: ignored
                                          result(5, none, 5.0),
                                          result(6, 7, none),  // counted with an average of 0
                                          result("7", 9, 4.0), // text id: ignored
                                          result(8, "9", 4.0), // text count: ignored
                                          result(9, 4, 5.0),   // an app given twice: the first counts
                                          result(9, 2, 1.0),
                                      }));

    const std::optional<RatingsByApp> ratings = lookupRatings({"1", "2", "3", "4", "5", "6", "7", "8", "9"});
    ASSERT_TRUE(ratings);
    // The apps that remain are 1, 2, 3, 6 and 9.
    EXPECT_EQ(ratings->keys().size(), 5);
    EXPECT_EQ(ratings->value("9").count, 4);
    EXPECT_EQ(ratings->value("9").territories.value("FR"), (TerritoryRatings{4, 20}));
    EXPECT_DOUBLE_EQ(ratings->value("9").average, 5.0);
    EXPECT_EQ(ratings->value("1").territories.value("FR"), (TerritoryRatings{3, 13}));
    EXPECT_EQ(ratings->value("2").territories.value("FR"), (TerritoryRatings{1, 5}));
    EXPECT_EQ(ratings->value("3").territories.value("FR"), (TerritoryRatings{1, 3}));
    // A missing average counts as 0 stars, but the seven ratings are still counted.
    EXPECT_EQ(ratings->value("6").territories.value("FR"), (TerritoryRatings{7, 0}));
    EXPECT_EQ(ratings->value("6").average, 0);
    // The average comes from the unrounded stars: 13.35 / 3 is 4.45, while the rounded 13 would
    // give about 4.33.
    EXPECT_DOUBLE_EQ(ratings->value("1").average, 4.45);
}

TEST_F(PublicLookupTest, CountryStatusDecidesTheWholeLookup)
{
    lookup.addApp(FakeLookupService::app(100, "com.example.rated"));
    lookup.setRating("100", "US", 4.0, 10);
    lookup.setRating("100", "DE", 5.0, 30);

    // A 400 only leaves this country out, and the rest of the lookup goes on: the 10 US ratings
    // remain of 40.
    lookup.onCountry("de").reply(400, R"({"errorMessage":"Invalid value(s) for key(s): [country]"})");
    const std::optional<RatingsByApp> withoutGermany = lookupRatings({"100"});
    ASSERT_TRUE(withoutGermany);
    EXPECT_EQ(withoutGermany->value("100").count, 10);
    EXPECT_FALSE(withoutGermany->value("100").territories.contains("DE"));

    // With any of these answers the whole lookup has no value, where a result without Germany
    // would pass for a complete one. The last two have status 200, so the body is checked too.
    const struct
    {
        const char* name;
        Reply reply;
    } failures[] = {
        {"too many requests", Reply{429, "{}"}},
        {"unavailable", Reply{503, "{}"}},
        {"invalid JSON", Reply{200, "{\"results\": [", "text/javascript"}},
        {"results not a list", Reply{200, R"({"results": null})"}},
    };
    for (const auto& failure : failures) {
        SCOPED_TRACE(failure.name);
        lookup.clearRequests();
        lookup.onCountry("de").reply(failure.reply);
        EXPECT_FALSE(lookupRatings({"100"}));
        // The lookup stops at the failing country.
        EXPECT_EQ(lookup.requests().size(), isoRegionCodes().indexOf("DE") + 1);
    }
}

TEST_F(PublicLookupTest, NoRatingsKeepTheRowsOfEarlierSyncs)
{
    // Rows of the same day as the fixed clock, so that the later write meets them.
    context->insert(std::make_shared<RatingSnapshot>("100", kToday, 4.0, 12));
    context->insert(std::make_shared<DailyBreakdown>("100", kToday, "ratings.territory", "US", 12));
    context->save();

    // No value stands for a failed lookup. It must not be stored as zero ratings, so the context
    // stays untouched.
    writeRatingRows("100", std::nullopt, *context);
    EXPECT_FALSE(context->hasChanges());

    // A later sync of the same day replaces what it sees again and keeps the rest.
    RatingsByApp ratings;
    // The fields are average, count and the countries, with 2 ratings and 10 stars for Germany.
    ratings.insert("100", AppRatings{5.0, 2, {{"DE", TerritoryRatings{2, 10}}}});
    writeRatingRows("100", ratings, *context);
    context->save();
    const auto snapshots = context->fetch(Query<RatingSnapshot>());
    // There is one snapshot per app and day, so the new one takes the place of the old and its
    // count goes from 12 to 2.
    ASSERT_EQ(snapshots.size(), 1);
    EXPECT_EQ(snapshots.front()->count, 2);
    const auto counts = breakdown("100", "ratings.territory");
    // Breakdown rows are replaced only for the same country. The US row stays at 12, so after this
    // the countries may add up to more than the snapshot's count.
    ASSERT_EQ(counts.size(), 2);
    EXPECT_EQ(counts[0]->key, "DE");
    EXPECT_EQ(counts[1]->key, "US");
    EXPECT_EQ(counts[1]->count, 12);
}

// The referrer names are read through the same fake by bundle id.
TEST_F(PublicLookupTest, FakeServiceFindsAppsByBundleID)
{
    // Two apps are registered so that an answer ignoring the bundle id would be noticed.
    lookup.addApp(FakeLookupService::app(5, "com.example.five"));
    lookup.addApp(FakeLookupService::app(6, "com.example.six"));
    HttpRequest request;
    request.url = lookup.url("/lookup?bundleId=com.example.six&country=us");
    const QJsonObject answer = QJsonDocument::fromJson(httpGet(request).body).object();
    const QJsonArray results = answer.value("results").toArray();
    ASSERT_EQ(results.size(), 1);
    EXPECT_EQ(results[0].toObject().value("trackId").toInteger(), 6);
    EXPECT_EQ(FakeLookupService::queryValue(lookup.requests().front(), "bundleId"), "com.example.six");
}

} // namespace
} // namespace qf
