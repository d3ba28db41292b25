/*
 * Drives the quick sync over all apps and the listing check of one app against a fake App Store
 * Connect server, then reads the store through a fresh context to see what was really saved. The
 * quick sync saves app by app and returns a line for each app whose listing couldn't be read, but
 * a refused key or a network failure ends it with an exception. The listing check throws on
 * failure and saves the app's versions only when it succeeds. Both need saved credentials, and the
 * quick sync waits for the pipeline lock.
 */
#include "sync/VersionRefresh.h"

#include "ListingTestSupport.h"

#include "connect/ASCError.h"
#include "connect/Credentials.h"
#include "platform/HttpClient.h"
#include "store/Entities.h"
#include "sync/Listings.h"
#include "sync/PipelineLock.h"

#include <QJsonArray>

#include <gtest/gtest.h>

#include <future>

namespace qf {
namespace {

using namespace std::chrono_literals;
using test::appStoreVersion;
using test::resource;
using test::versionLocalization;

const QString kNotFound = QStringLiteral("Apple couldn't find this data for your account.");

// Turns the outcome of a task into text, so a test can compare the error of an asynchronous run:
// the message if it threw, an empty string if it succeeded. The task is taken by value, so the
// coroutine owns it while it is suspended.
QCoro::Task<QString> failureOf(QCoro::Task<QStringList> run)
{
    try {
        co_await run;
    } catch (const std::exception& error) {
        co_return QString::fromUtf8(error.what());
    }
    co_return QString();
}

class VersionRefreshTest : public test::PipelineTest
{
protected:
    void SetUp() override
    {
        // The refresh functions take no key as an argument; they use the saved one and throw
        // NotConnectedError without it. So the fake server's key is saved before each test.
        PipelineTest::SetUp();
        server.credentials().save();
    }
    void TearDown() override
    {
        // Removed again, so that no later test finds itself connected with this server's key.
        Credentials::remove();
        PipelineTest::TearDown();
    }

    void addApps(const QList<std::pair<QString, QString>>& apps)
    {
        for (const auto& [appleID, name] : apps)
            context->insert(std::make_shared<TrackedApp>(appleID, "com.example." + appleID, name));
        // The refresh is given the container and not this context, so the apps have to be saved
        // before it can find them.
        context->save();
    }

    // An app with one live version, one store page, no app infos and one review.
    void serveApp(const QString& appleID)
    {
        reply(test::versionsPath(appleID), {appStoreVersion("v" + appleID, "READY_FOR_SALE", "2024-01-01T00:00:00Z")});
        reply(test::versionLocalizationsPath("v" + appleID), {versionLocalization("loc" + appleID, "en-US")});
        reply(test::appInfosPath(appleID), {});
        reply(test::reviewsPath(appleID),
              {resource("customerReviews", "review" + appleID, {{"createdDate", "2024-05-01T12:00:00Z"}, {"rating", 5}})});
    }

    // What is saved, as another context sees it.
    QStringList savedVersionApps()
    {
        QStringList apps;
        for (const auto& row : container->makeContext()->fetch(Query<AppVersion>().orderBy(&AppVersion::appleID)))
            apps.append(row->appleID);
        return apps;
    }
    qint64 savedReviews() { return container->makeContext()->count(Query<CustomerReview>()); }

    void serveThreeApps()
    {
        // IDs and insertion order agree, while the names sort the other way round. Tests that let
        // 102 fail can therefore tell what happens before and after the failing app.
        addApps({{"101", "Tally"}, {"102", "Sparrow"}, {"103", "Ledger"}});
        for (const QString id : {"101", "102", "103"})
            serveApp(id);
    }
};

TEST_F(VersionRefreshTest, QuickSyncRefreshesEveryAppAndSavesThem)
{
    serveThreeApps();

    // The returned list holds the problem lines, so an empty one means that every app went
    // through.
    EXPECT_EQ(refreshAllVersions(container), QStringList{});

    EXPECT_EQ(savedVersionApps(), (QStringList{"101", "102", "103"}));
    EXPECT_EQ(container->makeContext()->count(Query<VersionLocalization>()), 3);
    EXPECT_EQ(savedReviews(), 3);
    // The quick sync reads no screenshot or preview counts.
    for (const QString& target : targets())
        EXPECT_FALSE(target.contains("Sets?")) << qPrintable(target);
}

// An answer of 404 or 403 concerns one app: it becomes a line with the app's name, its changes are
// dropped, and the run goes on with the next app. In the 403 case v102 has already been read when
// its store pages fail, so its absence from the store shows the rollback.
TEST_F(VersionRefreshTest, AFailingAppBecomesAProblemLineAndIsRolledBack)
{
    const struct {
        const char* name;
        QString target; // of app 102
        int status;
        QString line;
    } cases[] = {
        {"404 for the versions", test::versionsPath("102"), 404, "Sparrow: " + kNotFound},
        {"403 after the versions were inserted", test::versionLocalizationsPath("v102"), 403,
         QStringLiteral("Sparrow: Your API key isn't allowed to read this. Its role in App Store Connect needs more "
                        "access.")},
    };
    for (const auto& c : cases) {
        // Each case gets its own home, server and store, which hide the fixture's members of the
        // same name. Otherwise the rows saved by the first case would still be there in the
        // second.
        test::TempHome home;
        test::FakeAppStoreConnect server;
        server.credentials().save();
        auto container = ModelContainer::open(home.file("Quillfen.store"));
        auto context = container->makeContext();
        for (const auto& [id, name] : {std::pair{"101", "Tally"}, {"102", "Sparrow"}, {"103", "Ledger"}}) {
            context->insert(std::make_shared<TrackedApp>(id, "com.example", name));
            const QString appleID = QString::fromLatin1(id);
            server.on(test::versionsPath(appleID))
                .reply(200, server.document({appStoreVersion("v" + appleID, "READY_FOR_SALE", "2024-01-01T00:00:00Z")}));
            server.on(test::versionLocalizationsPath("v" + appleID))
                .reply(200, server.document({versionLocalization("loc" + appleID, "en-US")}));
            // Reviews get no answer here, which makes their requests fail for all three apps. That
            // adds no line, so the expected list holds the line of 102 alone.
            server.on(test::appInfosPath(appleID)).reply(200, server.document({}));
        }
        context->save();
        // Replaces the good answer given to app 102 in the loop, so this has to come after it.
        server.on(c.target).reply(c.status, test::FakeAppStoreConnect::errorDocument(c.status, "ERROR", "no"));

        EXPECT_EQ(refreshAllVersions(container), QStringList{c.line}) << c.name;

        QStringList saved;
        for (const auto& row : container->makeContext()->fetch(Query<AppVersion>().orderBy(&AppVersion::appleID)))
            saved.append(row->appleID);
        EXPECT_EQ(saved, (QStringList{"101", "103"})) << c.name;
    }
}

// A refused key would fail for each further app as well, so a 401 is thrown to the caller instead
// of becoming a problem line. App 101 was saved before 102 was asked for and stays; 103 is never
// requested.
TEST_F(VersionRefreshTest, ARefusedKeyEndsTheQuickSync)
{
    serveThreeApps();
    server.on(test::versionsPath("102")).reply(401);

    try {
        refreshAllVersions(container);
        // Without this line the test would also pass if no exception came.
        FAIL() << "expected the 401";
    } catch (const ASCError& error) {
        EXPECT_EQ(error.code, 401);
    }
    EXPECT_EQ(savedVersionApps(), QStringList{"101"});
    EXPECT_EQ(savedReviews(), 1);
    EXPECT_TRUE(server.requests(test::versionsPath("103")).isEmpty());
}

TEST_F(VersionRefreshTest, ANetworkFailureEndsTheQuickSync)
{
    serveThreeApps();
    // The network goes away once the first app has been read.
    server.on(test::reviewsPath("101")).handle([this](const test::RecordedRequest&) {
        // Nothing listens at this address, so the requests for app 102 can't connect. The change
        // is made while the last answer for 101 is being prepared, which lets that app finish and
        // be saved.
        qputenv("QUILLFEN_ASC_URL", "http://127.0.0.1:1");
        return test::Reply{200, server.document({})};
    });

    EXPECT_THROW(refreshAllVersions(container), TransportError);
    EXPECT_EQ(savedVersionApps(), QStringList{"101"});
}

// Reviews are an extra to the versions: when they can't be read, the app is still saved and no
// line is reported. Two of the three reviews arrive, those of 101 and 103.
TEST_F(VersionRefreshTest, AFailedReviewReadIsNoProblem)
{
    serveThreeApps();
    server.on(test::reviewsPath("102")).reply(500);

    EXPECT_EQ(refreshAllVersions(container), QStringList{});
    EXPECT_EQ(savedVersionApps(), (QStringList{"101", "102", "103"}));
    EXPECT_EQ(savedReviews(), 2);
}

// The key is checked even when there is no app to read, and before any request goes out, so the
// server's list stays empty throughout.
TEST_F(VersionRefreshTest, WithoutAppsNothingIsAskedButTheKeyIsStillNeeded)
{
    EXPECT_EQ(refreshAllVersions(container), QStringList{});
    EXPECT_TRUE(server.requests().isEmpty());

    Credentials::remove();
    EXPECT_THROW(refreshAllVersions(container), NotConnectedError);
    EXPECT_THROW(refreshAppVersions(container, "101"), NotConnectedError);
    EXPECT_TRUE(server.requests().isEmpty());
}

TEST_F(VersionRefreshTest, ListingCheckSavesOneAppWithItsAssets)
{
    // No TrackedApp is stored here: the listing check works from the ID it is given.
    serveApp("101");
    // The count comes from the IDs linked to the screenshot set. One linked screenshot in the set
    // for APP_IPHONE_67 gives the value 1 under "shot:APP_IPHONE_67", filed by version and then by
    // locale.
    reply(test::screenshotSetsPath("loc101"),
          {resource("appScreenshotSets", "s", {{"screenshotDisplayType", "APP_IPHONE_67"}},
                    {{"appScreenshots", QJsonObject{{"data", QJsonArray{QJsonObject{{"type", "appScreenshots"}, {"id", "1"}}}}}}})});
    reply(test::previewSetsPath("loc101"), {});

    refreshAppVersions(container, "101");

    EXPECT_EQ(savedVersionApps(), QStringList{"101"});
    EXPECT_EQ(readListingAssets(Settings()).value("v101").value("en-US").value("shot:APP_IPHONE_67"), 1);
    // Reviews belong to the quick sync and the full sync only.
    EXPECT_TRUE(server.requests(test::reviewsPath("101")).isEmpty());
}

// The failing app infos keep the version out of the store, but the listing addresses and asset
// counts live in Settings, which dropping the store's changes doesn't undo.
TEST_F(VersionRefreshTest, AFailedListingCheckSavesNothingButKeepsTheCaches)
{
    serveApp("101");
    server.on(test::appInfosPath("101")).reply(500);

    EXPECT_THROW(refreshAppVersions(container, "101"), ASCError);

    EXPECT_EQ(savedVersionApps(), QStringList{});
    EXPECT_TRUE(readListingURLs(Settings()).value("v101").contains("en-US"));
    // Both asset requests failed (unrouted: 404), so no counts were made.
    EXPECT_TRUE(Settings().contains(kListingAssetsKey));
}

// With no apps stored, a free run would be over at once, so still being unfinished after 200 ms
// means that it waits for the lock. The guard has to be released before get(), or both sides would
// wait for ever.
TEST_F(VersionRefreshTest, RunsWaitForThePipelineLock)
{
    std::optional<PipelineLock::Guard> fullSync = PipelineLock::shared().tryAcquire();
    ASSERT_TRUE(fullSync);

    auto quickSync = std::async(std::launch::async, [this] { return refreshAllVersions(container); });
    EXPECT_EQ(quickSync.wait_for(200ms), std::future_status::timeout);
    fullSync.reset();
    EXPECT_EQ(quickSync.get(), QStringList{});
}

TEST_F(VersionRefreshTest, TheAsyncFormsResumeWithTheResultOrTheError)
{
    serveThreeApps();
    server.on(test::versionsPath("103")).reply(404);

    // waitFor runs an event loop until the task has finished, so the coroutine can resume on this
    // thread.
    EXPECT_EQ(QCoro::waitFor(refreshAllVersionsAsync(container)), QStringList{"Ledger: " + kNotFound});

    Credentials::remove();
    // An exception from the run passes through co_await just as it would from the plain call.
    EXPECT_EQ(QCoro::waitFor(failureOf(refreshAllVersionsAsync(container))), "Not connected to App Store Connect");
}

} // namespace
} // namespace qf
