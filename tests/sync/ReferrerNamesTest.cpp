/*
 * Tests how the bundle ids of referring apps get a readable name. resolveReferrerNames collects
 * the ids from the breakdown rows in the store, asks the lookup service for each id that has no
 * stored name yet, and keeps the names under referrerNames in the settings. A test adds rows with
 * referrer(), saves the context, resolves, and compares both the requests the fake recorded and
 * the names stored. An empty name is a final answer too; only an id that is absent gets looked up.
 */
#include "sync/ReferrerNames.h"

#include "platform/Settings.h"
#include "store/ModelContainer.h"
#include "store/ModelContext.h"
#include "store/ReportEntities.h"
#include "support/FakeLookupService.h"
#include "support/TempHome.h"

#include <QVariantMap>

#include <gtest/gtest.h>

#include <algorithm>

namespace qf {
namespace {

using test::FakeLookupService;
using test::Reply;

class ReferrerNamesTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        container = ModelContainer::open(home.file("Quillfen.store"));
        context = container->makeContext();
    }

    void referrer(const QString& appID, const QString& day, const QString& metric, const QString& key)
    {
        context->insert(std::make_shared<DailyBreakdown>(appID, day, metric, key, 1));
    }

    // The bundle ids the service was asked for, in request order.
    QStringList askedFor() const
    {
        QStringList ids;
        // Counts only requests to the lookup path; the values come back decoded.
        for (const test::RecordedRequest& request : lookup.requests("/lookup"))
            ids.append(FakeLookupService::queryValue(request, "bundleId"));
        return ids;
    }

    // Members are destroyed in reverse order, so the context goes before its container, and the
    // temporary home that holds the store file goes last.
    test::TempHome home;
    FakeLookupService lookup;
    std::shared_ptr<ModelContainer> container;
    std::unique_ptr<ModelContext> context;
    Settings settings;
};

TEST_F(ReferrerNamesTest, LooksUpEachReferringAppOnceAndNeverApplesOwn)
{
    lookup.addApp(FakeLookupService::app(1, "com.example.blog"));
    // The same app under every granularity, two apps and two days, asked for once.
    for (const QString& metric : QStringList{"downloads.referrer", "downloads.referrer.week", "downloads.referrer.month"}) {
        // The key is the kind of referrer and its id, joined by a bar. Only the kind App referrer
        // leads to a lookup.
        referrer("100", "2024-05-01", metric, "App referrer|com.example.blog");
        referrer("200", "2024-05-02", metric, "App referrer|com.example.blog");
    }
    // Ids of Apple's own apps are passed over, as are web referrers and the empty key below.
    referrer("100", "2024-05-01", "downloads.referrer", "App referrer|com.apple.Safari");
    referrer("100", "2024-05-01", "downloads.referrer", "App referrer|com.example.gone");
    referrer("100", "2024-05-01", "downloads.referrer", "Web referrer|example.org");
    referrer("100", "2024-05-01", "downloads.referrer", "");
    // Not a referrer metric.
    referrer("100", "2024-05-01", "downloads.source", "App referrer|com.example.other");
    context->save();

    resolveReferrerNames(*context, settings);
    QStringList asked = askedFor();
    // The test doesn't depend on the order in which ids are looked up, so they are sorted before
    // comparing.
    std::sort(asked.begin(), asked.end());
    EXPECT_EQ(asked, QStringList({"com.example.blog", "com.example.gone"}));
    // An app the service doesn't know is kept with an empty name.
    EXPECT_EQ(readReferrerNames(settings), (ReferrerNames{{"com.example.blog", "blog"}, {"com.example.gone", ""}}));

    // Found and not-found names are both final.
    lookup.clearRequests();
    resolveReferrerNames(*context, settings);
    EXPECT_TRUE(askedFor().isEmpty());
    // Read through a new Settings object, to see what was stored and not what the first one holds.
    EXPECT_EQ(Settings().dictionary("referrerNames")->size(), 2);
}

TEST_F(ReferrerNamesTest, FailedOrOddAnswersLeaveTheIdForNextTime)
{
    // In each case the answer can't be read as a list of result objects, which is different from
    // an empty list: that would mean the app is unknown and would be final.
    const std::pair<Reply, const char*> answers[] = {
        {Reply(500, "<html>busy</html>", "text/html"), "not JSON"},
        {Reply(200, R"({"results": "none"})"), "results not a list"},
        {Reply(200, R"({"results": [1]})"), "results not objects"},
        {Reply(200, R"([])"), "not an object"},
    };
    referrer("100", "2024-05-01", "downloads.referrer", "App referrer|com.example.blog");
    context->save();
    for (const auto& [answer, what] : answers) {
        lookup.on("/lookup").reply(answer);
        resolveReferrerNames(*context, settings);
        EXPECT_TRUE(readReferrerNames(settings).isEmpty()) << what;
        EXPECT_TRUE(settings.dictionary("referrerNames").has_value()) << "stored even when nothing changed";
    }

    // The id is tried again, and a name that isn't text is kept as empty.
    lookup.on("/lookup").reply(200, R"({"results": [{"trackName": 5}]})");
    resolveReferrerNames(*context, settings);
    EXPECT_EQ(readReferrerNames(settings), (ReferrerNames{{"com.example.blog", ""}}));
    // Four failed rounds and the last one make five requests, so each call asks once and leaves
    // the retry to the next call.
    EXPECT_EQ(lookup.requests("/lookup").size(), 5);
}

TEST_F(ReferrerNamesTest, KnownNamesStayAndTheIdIsAStrictQueryValue)
{
    // One id has a name and the other an empty one. Both count as known, so the only request is
    // for the third.
    settings.setValue("referrerNames", QVariantMap{{"com.example.known", "Known"}, {"com.example.none", ""}});
    referrer("100", "2024-05-01", "downloads.referrer", "App referrer|com.example.known");
    referrer("100", "2024-05-01", "downloads.referrer", "App referrer|com.example.none");
    referrer("100", "2024-05-01", "downloads.referrer", "App referrer|odd&country=fr id");
    context->save();
    lookup.addApp(FakeLookupService::app(7, "odd&country=fr id"));

    resolveReferrerNames(*context, settings);
    const auto requests = lookup.requests("/lookup");
    ASSERT_EQ(requests.size(), 1);
    // The &, = and space are escaped, so the id stays one value and can't set the country.
    EXPECT_EQ(requests[0].target, "/lookup?bundleId=odd%26country%3Dfr%20id");
    EXPECT_EQ(readReferrerNames(settings), (ReferrerNames{{"com.example.known", "Known"},
                                                         {"com.example.none", ""},
                                                         {"odd&country=fr id", "odd&country=fr id"}}));
    // A bare plus in a query is often read as a space, so it is escaped as well.
    EXPECT_EQ(referrerLookupAddress("a+b"), lookup.baseAddress() + "/lookup?bundleId=a%2Bb");
}

TEST_F(ReferrerNamesTest, AStoredValueOfAnotherShapeStartsAfresh)
{
    // The number where a name belongs makes the stored dictionary unusable, so the id counts as
    // unknown and is looked up again.
    settings.setValue("referrerNames", QVariantMap{{"com.example.blog", 3}});
    referrer("100", "2024-05-01", "downloads.referrer", "App referrer|com.example.blog");
    context->save();
    lookup.addApp(FakeLookupService::app(1, "com.example.blog"));

    resolveReferrerNames(*context, settings);
    EXPECT_EQ(readReferrerNames(settings), (ReferrerNames{{"com.example.blog", "blog"}}));
}

} // namespace
} // namespace qf
