/*
 * Runs the whole sync in this process against fake App Store and lookup services, then checks its
 * steps, progress, stored rows and the requests it made. runSync() puts the sync on a worker
 * thread and collects what the controller shows, while the fixture's own context reads the rows.
 * The clock stands still and retry waits are only counted, so report windows are fixed and
 * failures cost no time. Several tests sync twice into one store: the first run fills it, and the
 * second shows what is read again or kept when a request fails.
 */
#include "sync/FullSync.h"

#include "ReportTestSupport.h"
#include "connect/ASCError.h"
#include "store/Entities.h"
#include "store/ReportEntities.h"
#include "platform/RegionCodes.h"
#include "sync/SyncController.h"
#include "sync/SyncReporter.h"
#include "sync/SyncText.h"
#include "support/FakeAccount.h"

#include <QEventLoop>
#include <QMap>
#include <QRegularExpression>

#include <gtest/gtest.h>

#include <atomic>
#include <exception>
#include <thread>

namespace qf {
namespace {

using test::FakeAccount;

// What one sync left behind. The error is null if it returned normally; progress holds each value
// in the order it was signalled, and steps is the list as it stood at the end.
struct SyncRun
{
    std::exception_ptr error;
    QList<SyncProgress> progress;
    QList<SyncStep> steps;
};

// One request kind per path; report requests by their report type, lookups by their kind.
QMap<QString, int> countByPath(const QList<test::RecordedRequest>& requests)
{
    // The target is matched as it was sent, with the brackets of the filter name still
    // percent-encoded.
    static const QRegularExpression reportType(QStringLiteral("filter%5BreportType%5D=([^&]*)"));
    QMap<QString, int> counts;
    for (const test::RecordedRequest& request : requests) {
        // Dropping the query puts requests that differ only in day or country under one key. The
        // kinds that must stay apart get a suffix: a sales request for the SALES type counts as
        // "/v1/salesReports SALES".
        QString key = request.target.section('?', 0, 0);
        if (key == "/v1/salesReports")
            key += " " + reportType.match(request.target).captured(1);
        else if (key == "/lookup")
            key += request.target.contains("country=") ? " country" : " ids";
        ++counts[key];
    }
    return counts;
}

class FullSyncTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        // Replaces the client's pauses between retries by a counter. The sync runs on the worker
        // thread, so the counter is atomic.
        ASCClient::setSleeperForTesting([this](std::chrono::milliseconds, std::stop_token) { ++waits; });
        setClockForTesting([this] { return now; });
        // runFullSync() isn't given a key, so the credentials must be stored before it starts.
        server.credentials().save();
        container = ModelContainer::open(home.file("Quillfen.store"));
        context = container->makeContext();
    }

    void TearDown() override
    {
        // Both hooks capture this fixture and would outlive it, so they are reset before it is
        // destroyed.
        setClockForTesting({});
        ASCClient::setSleeperForTesting({});
        Credentials::remove();
    }

    // Runs the sync on a worker thread while this thread serves the controller, as the app does.
    SyncRun runSync()
    {
        // Each run gets a controller of its own, so steps and progress never carry over from an
        // earlier run.
        SyncController controller;
        SyncRun run;
        // Copies the value at each signal, so that the whole sequence can be checked after the
        // run.
        QObject::connect(&controller, &SyncController::syncProgressChanged,
                         [&] { run.progress.append(*controller.syncProgress()); });
        SyncReporter reporter(&controller);
        QEventLoop loop;
        std::thread worker([&] {
            try {
                runFullSync(container, reporter);
            } catch (...) {
                // An exception that leaves a thread's function ends the program, so it is carried
                // back to the test as a pointer.
                run.error = std::current_exception();
            }
            // Queued, so that the quit is handled by the loop's own thread. If the worker finishes
            // before exec() has started, the event waits for the loop instead of being lost.
            // Anything the worker queued to this thread earlier is handled first.
            QMetaObject::invokeMethod(&loop, &QEventLoop::quit, Qt::QueuedConnection);
        });
        loop.exec();
        // The worker uses the loop, the reporter and run by reference, so it must have ended
        // before they are read or go out of scope.
        worker.join();
        run.steps = controller.steps();
        return run;
    }

    // Rethrows the stored error because its message can't be read from the pointer. Without an
    // error the text is empty.
    static QString errorText(const SyncRun& run)
    {
        try {
            if (run.error)
                std::rethrow_exception(run.error);
        } catch (const std::exception& error) {
            return userMessage(error);
        }
        return {};
    }

    // Works for any entity with an appleID member. The sync is handed the container and not this
    // context, so the rows found here have gone through the store.
    template <class T>
    std::vector<std::shared_ptr<T>> rowsOf(const QString& appleID)
    {
        return context->fetch(Query<T>().where(&T::appleID, appleID));
    }

    // Noon Pacific on 6 March 2025, which makes 5 March the latest report day. The clock hook
    // reads this member at each call.
    QDateTime now = test::pacificTime(2025, 3, 6, 12);
    std::atomic<int> waits = 0;
    test::TempHome home;
    test::FakeAppStoreConnect server;
    test::FakeLookupService lookup;
    std::shared_ptr<ModelContainer> container;
    // Declared after the container, the container after the home folder: destruction runs the
    // other way round, so the store is let go before its folder is removed.
    std::unique_ptr<ModelContext> context;
};

TEST_F(FullSyncTest, ReadsTheAccountIntoTheStoreAndRecordsEveryStep)
{
    const FakeAccount account(server, lookup, now);
    const SyncRun run = runSync();
    ASSERT_FALSE(run.error) << errorText(run).toStdString();

    // Order counts as well as content. Two of the three apps are published, and the three reviews
    // are two for Pocket Ledger and one for Trail Notes. The app with analytics switched off is
    // named in the text without marking the step as failed.
    const QList<SyncStep> expected = {
        {"Apps and metadata", "2 published of 3", true},
        {"Ratings", "Every App Store country", true},
        {"Reviews", "3 written reviews", true},
        {"Products on sale", "Catalog read for every app", true},
        {"Prices by country", "2 in-app purchases", true},
        {"Sales", throughText(QString("2025-03-05")), true},
        {"Analytics", "Read; off for 1 app (Settings › Turn on)", true},
        {"Subscriptions", throughText(QString("2025-03-05")), true},
    };
    EXPECT_EQ(run.steps, expected);

    // Phase 0 in full; later phases only in order, each starting where its step says.
    const QList<SyncProgress> apps = {
        {0, "Apps · ratings in every App Store country", 0},
        {0, "Apps · Pocket Ledger", 0},
        {0, "Apps · Trail Notes", 1.0 / 3},
        {0, "Apps · Sketch Pad", 2.0 / 3},
    };
    // The fraction is the number of apps before the current one divided by all listed apps, so the
    // third of three starts at 2/3. The unpublished app takes its share too.
    ASSERT_GT(run.progress.size(), apps.size());
    EXPECT_EQ(run.progress.mid(0, apps.size()), apps);
    // Phases may repeat but never go back, and each text must begin with the name of its phase,
    // which is the index into the list below.
    int phase = 0;
    for (const SyncProgress& progress : run.progress) {
        EXPECT_GE(progress.phase, phase) << progress.text.toStdString();
        phase = progress.phase;
        static const char* names[] = {"Apps · ", "Sales · ", "Analytics · ", "Subscriptions · "};
        EXPECT_TRUE(progress.text.startsWith(names[progress.phase])) << progress.text.toStdString();
    }
    // The loop leaves the last phase seen here, so this shows that the sync got as far as
    // subscriptions.
    EXPECT_EQ(phase, 3);

    const auto ledger = rowsOf<TrackedApp>(FakeAccount::ledgerID);
    ASSERT_EQ(ledger.size(), 1u);
    EXPECT_EQ(ledger[0]->name, FakeAccount::ledgerName);
    EXPECT_EQ(ledger[0]->catalog.size(), 3);
    EXPECT_EQ(ledger[0]->monetized, std::optional<bool>(true));
    EXPECT_TRUE(ledger[0]->iconData.has_value());
    const auto trail = rowsOf<TrackedApp>(FakeAccount::trailID);
    ASSERT_EQ(trail.size(), 1u);
    EXPECT_EQ(trail[0]->monetized, std::optional<bool>(true)); // paid in the lookup, no products

    // An unpublished app leaves neither an app row nor version rows, although its versions were
    // requested.
    EXPECT_TRUE(rowsOf<TrackedApp>(FakeAccount::sketchID).empty());
    EXPECT_TRUE(rowsOf<AppVersion>(FakeAccount::sketchID).empty());
    EXPECT_EQ(rowsOf<AppVersion>(FakeAccount::ledgerID).size(), 2u);
    EXPECT_EQ(rowsOf<CustomerReview>(FakeAccount::ledgerID).size(), 2u);
    EXPECT_FALSE(rowsOf<RatingSnapshot>(FakeAccount::ledgerID).empty());
    EXPECT_FALSE(rowsOf<SalesRow>(FakeAccount::trailID).empty());
    EXPECT_FALSE(rowsOf<DailyEngagement>(FakeAccount::ledgerID).empty());
    EXPECT_FALSE(rowsOf<SubscriptionDay>(FakeAccount::ledgerID).empty());

    // The unpublished app is asked for its versions and nothing else.
    for (const test::RecordedRequest& request : server.requests()) {
        // Looks at the whole target, so the app's id in a query would be found as well as in a
        // path.
        if (request.target.contains(FakeAccount::sketchID)) {
            EXPECT_EQ(request.target, FakeAccount::versionsPath(FakeAccount::sketchID));
        }
    }
}

// Only what the steps re-read is asked for again: the lists and pages of the account, the last
// days of the reports, and no icon, file or older report day.
TEST_F(FullSyncTest, ASecondRunAsksOnlyForWhatIsReadAgain)
{
    const FakeAccount account(server, lookup, now);
    const QString ledger = FakeAccount::ledgerID;
    const QString trail = FakeAccount::trailID;
    const QString sketch = FakeAccount::sketchID;
    const int countries = int(isoRegionCodes().size());

    // What both runs request. The maps are compared whole, so an extra path or a repeated request
    // fails just like a missing one. The unpublished app appears only with its versions.
    QMap<QString, int> perRun = {
        {"/v1/apps", 1},
        {"/v1/apps/" + ledger + "/appStoreVersions", 1},
        {"/v1/apps/" + trail + "/appStoreVersions", 1},
        {"/v1/apps/" + sketch + "/appStoreVersions", 1},
        {"/v1/apps/" + ledger + "/inAppPurchasesV2", 1},
        {"/v1/apps/" + ledger + "/subscriptionGroups", 1},
        {"/v1/subscriptionGroups/" + FakeAccount::subscriptionGroupID + "/subscriptions", 1},
        {"/v1/apps/" + trail + "/inAppPurchasesV2", 1},
        {"/v1/apps/" + trail + "/subscriptionGroups", 1},
        {"/v1/inAppPurchasePriceSchedules/" + FakeAccount::proUpgradeID + "/manualPrices", 1},
        {"/v1/inAppPurchasePriceSchedules/" + FakeAccount::proUpgradeID + "/automaticPrices", 1},
        {"/v1/inAppPurchasePriceSchedules/" + FakeAccount::tipJarID + "/manualPrices", 1},
        {"/v1/inAppPurchasePriceSchedules/" + FakeAccount::tipJarID + "/automaticPrices", 1},
        {"/v1/appStoreVersions/ledger-v10/appStoreVersionLocalizations", 1},
        {"/v1/appStoreVersions/ledger-v11/appStoreVersionLocalizations", 1},
        {"/v1/appStoreVersions/trail-v20/appStoreVersionLocalizations", 1},
        {"/v1/appStoreVersionLocalizations/ledger-v10-en/appScreenshotSets", 1},
        {"/v1/appStoreVersionLocalizations/ledger-v10-en/appPreviewSets", 1},
        {"/v1/appStoreVersionLocalizations/ledger-v11-en/appScreenshotSets", 1},
        {"/v1/appStoreVersionLocalizations/ledger-v11-en/appPreviewSets", 1},
        {"/v1/appStoreVersionLocalizations/trail-v20-en/appScreenshotSets", 1},
        {"/v1/appStoreVersionLocalizations/trail-v20-en/appPreviewSets", 1},
        {"/v1/apps/" + ledger + "/appInfos", 1},
        {"/v1/appInfos/" + ledger + "-info/appInfoLocalizations", 1},
        {"/v1/apps/" + trail + "/appInfos", 1},
        {"/v1/appInfos/" + trail + "-info/appInfoLocalizations", 1},
        {"/v1/apps/" + ledger + "/customerReviews", 1},
        {"/v1/apps/" + trail + "/customerReviews", 1},
        {"/v1/apps/" + ledger + "/analyticsReportRequests", 1},
        {"/v1/apps/" + trail + "/analyticsReportRequests", 1},
        {"/v1/analyticsReportRequests/ledger-request/reports", 1},
        {"/v1/analyticsReports/ledger-engagement/instances", 1},
    };
    QMap<QString, int> first = perRun;
    // The first window runs from 364 days before today through yesterday, one request per day: 364
    // for each of the three report types.
    first.insert("/v1/salesReports SALES", 364);
    first.insert("/v1/salesReports SUBSCRIPTION_EVENT", 364);
    first.insert("/v1/salesReports SUBSCRIPTION", 364);
    // The list of analytics instances is read in both runs, but the segments of an instance
    // already taken in are requested only in the first.
    first.insert("/v1/analyticsReportInstances/ledger-engagement-1/segments", 1);
    QMap<QString, int> second = perRun;
    // The report windows go back three days before the latest stored day.
    second.insert("/v1/salesReports SALES", 4);
    // With 5 March as the latest stored day the window opens on 2 March: the 2nd, 3rd, 4th and 5th
    // make four requests per type.
    second.insert("/v1/salesReports SUBSCRIPTION_EVENT", 4);
    second.insert("/v1/salesReports SUBSCRIPTION", 4);

    // Ratings need one lookup per country in every run, while the icons and the segment file are
    // downloaded once.
    const QMap<QString, int> firstLookups = {{"/lookup ids", 1},
                                             {"/lookup country", countries},
                                             {"/icons/" + ledger + ".png", 1},
                                             {"/icons/" + trail + ".png", 1},
                                             {"/segments/ledger-engagement-1.gz", 1}};
    const QMap<QString, int> secondLookups = {{"/lookup ids", 1}, {"/lookup country", countries}};

    SyncRun run = runSync();
    ASSERT_FALSE(run.error) << errorText(run).toStdString();
    EXPECT_EQ(countByPath(server.requests()), first);
    EXPECT_EQ(countByPath(lookup.requests()), firstLookups);

    // Cleared so that the second comparison counts only the second run's requests.
    server.clearRequests();
    lookup.clearRequests();
    run = runSync();
    ASSERT_FALSE(run.error) << errorText(run).toStdString();
    EXPECT_EQ(countByPath(server.requests()), second);
    EXPECT_EQ(countByPath(lookup.requests()), secondLookups);
    EXPECT_EQ(run.steps.size(), 8);
}

TEST_F(FullSyncTest, WithoutAStoredKeyNothingIsAskedAndNoStepRecorded)
{
    // The account is fully set up, so the lack of requests can only come from the missing key.
    const FakeAccount account(server, lookup, now);
    Credentials::remove();

    const SyncRun run = runSync();
    ASSERT_TRUE(run.error);
    EXPECT_THROW(std::rethrow_exception(run.error), NotConnectedError);
    EXPECT_TRUE(server.requests().isEmpty());
    // The lookup service is left alone too, so the key is checked before any step begins.
    EXPECT_TRUE(lookup.requests().isEmpty());
    EXPECT_TRUE(run.steps.isEmpty());
    EXPECT_TRUE(run.progress.isEmpty());
}

TEST_F(FullSyncTest, AnAccountWithoutAppsStillRunsTheReportSteps)
{
    // A valid but empty app list, as opposed to a failed one: the sync has to carry on.
    server.on("/v1/apps?limit=200").reply(200, server.document({}));
    // No subscription report for this vendor: Apple refuses the first day.
    const QString firstDay = shiftDay(todayKey(now), -364);
    server.on(FakeAccount::subscriptionReportPath("SUBSCRIPTION_EVENT", server.credentials().vendorNumber, firstDay))
        .reply(400, test::FakeAppStoreConnect::errorDocument(
                        400, "PARAMETER_ERROR.INVALID", "Invalid vendor number specified for this report type."));

    // The report days have no route here. Sales ends as "No data yet" and the refusal as "None
    // sold on this account", both as successful steps.
    const SyncRun run = runSync();
    ASSERT_FALSE(run.error) << errorText(run).toStdString();
    const QList<SyncStep> expected = {
        {"Apps and metadata", "0 published of 0", true},
        {"Ratings", "Every App Store country", true},
        {"Reviews", "0 written reviews", true},
        {"Products on sale", "Catalog read for every app", true},
        {"Prices by country", "0 in-app purchases", true},
        {"Sales", "No data yet", true},
        {"Analytics", "Every app", true},
        {"Subscriptions", "None sold on this account", true},
    };
    EXPECT_EQ(run.steps, expected);
    ASSERT_FALSE(run.progress.isEmpty());
    EXPECT_EQ(run.progress.first().text, "Apps · ratings in every App Store country");
    // The ratings are announced once even though no app follows them.
    EXPECT_EQ(run.progress.count(SyncProgress{0, "Apps · ratings in every App Store country", 0}), 1);
    // The Analytics step is still recorded above, only without any progress of its own.
    for (const SyncProgress& progress : run.progress)
        EXPECT_NE(progress.phase, 2) << "no app to read analytics for";
}

// A refusal on a later day leaves the days read before it; the step names them rather than
// claiming the account sells no subscriptions.
TEST_F(FullSyncTest, SubscriptionsStoredBeforeARefusalAreNamed)
{
    const FakeAccount account(server, lookup, now);
    SyncRun run = runSync();
    ASSERT_FALSE(run.error) << errorText(run).toStdString();

    const QString vendor = server.credentials().vendorNumber;
    // Three days before 5 March is 2 March, the first day the second run asks for. The refusal
    // therefore arrives before this run has read any subscription day, and the step can only go by
    // what the first run stored.
    const QString refused = shiftDay(account.reportDay(), -3);
    server.on(FakeAccount::subscriptionReportPath("SUBSCRIPTION_EVENT", vendor, refused))
        .reply(400, test::FakeAppStoreConnect::errorDocument(400, "PARAMETER_ERROR.INVALID",
                                                             "Invalid vendor number specified for this report type."));
    run = runSync();
    ASSERT_FALSE(run.error) << errorText(run).toStdString();
    ASSERT_EQ(run.steps.size(), 8);
    // Same refusal as for the account without apps, but another result, because subscription days
    // are already in the store. The day named is the latest stored one.
    EXPECT_EQ(run.steps.last(), (SyncStep{"Subscriptions", throughText(account.reportDay()), true}));
}

TEST_F(FullSyncTest, AFailingVersionsPageEndsTheSyncAfterTheAppsBeforeIt)
{
    // Supplies the answers for the known apps. The list registered below puts the broken app third
    // of five, with two good apps before it and two after.
    const FakeAccount account(server, lookup, now);
    const QString brokenID = "1000000009";
    const auto app = [](const QString& id, const QString& name) {
        return QJsonObject{{"type", "apps"}, {"id", id}, {"attributes", QJsonObject{{"name", name}}}};
    };
    server.on("/v1/apps?limit=200")
        .reply(200, server.document({app(FakeAccount::ledgerID, FakeAccount::ledgerName),
                                     app(FakeAccount::trailID, FakeAccount::trailName), app(brokenID, "Broken Compass"),
                                     app(FakeAccount::sketchID, FakeAccount::sketchName), app("1000000010", "Later")}));
    server.on(FakeAccount::versionsPath(brokenID)).reply(500, test::FakeAppStoreConnect::errorDocument(500, "ERROR", "x"));

    const SyncRun run = runSync();
    ASSERT_TRUE(run.error);
    try {
        std::rethrow_exception(run.error);
    } catch (const ASCError& error) {
        // The error must arrive with its type and status intact; any other type lands in the
        // catch-all and fails the test instead of escaping from it.
        EXPECT_EQ(error.code, 500);
    } catch (...) {
        ADD_FAILURE() << "not the versions page's error";
    }
    EXPECT_GT(waits.load(), 0) << "the retries wait through the sleeper";
    EXPECT_GT(server.requests(FakeAccount::versionsPath(brokenID)).size(), 1);
    // Sketch Pad comes after the broken app, so a request for it would mean that the sync went on.
    EXPECT_TRUE(server.requests(FakeAccount::versionsPath(FakeAccount::sketchID)).isEmpty());

    EXPECT_EQ(rowsOf<TrackedApp>(FakeAccount::ledgerID).size(), 1u);
    EXPECT_EQ(rowsOf<TrackedApp>(FakeAccount::trailID).size(), 1u);
    // Reviews for Trail Notes are already stored, so an app is read and saved before the next one
    // begins.
    EXPECT_EQ(rowsOf<CustomerReview>(FakeAccount::trailID).size(), 1u);
    EXPECT_TRUE(rowsOf<TrackedApp>(brokenID).empty());
    EXPECT_TRUE(rowsOf<AppVersion>(brokenID).empty());
    // Steps cover all apps, so none is recorded when the app loop breaks off, even though two apps
    // were finished.
    EXPECT_TRUE(run.steps.isEmpty());
    ASSERT_FALSE(run.progress.isEmpty());
    // Two apps out of five were done when the broken one began, and that stays the last progress
    // shown.
    EXPECT_EQ(run.progress.last(), (SyncProgress{0, "Apps · Broken Compass", 2.0 / 5}));
}

// Every absorbed failure marks its own step and names what was not read; the sync goes on.
TEST_F(FullSyncTest, AbsorbedFailuresNameTheirItems)
{
    const FakeAccount account(server, lookup, now);
    SyncRun run = runSync();
    ASSERT_FALSE(run.error) << errorText(run).toStdString();
    const auto storedTrail = rowsOf<TrackedApp>(FakeAccount::trailID);
    ASSERT_EQ(storedTrail.size(), 1u);
    // Kept as a plain value, so the second run can't change what the later check compares with.
    const std::optional<bool> trailMonetized = storedTrail[0]->monetized;

    const QByteArray failure = test::FakeAppStoreConnect::errorDocument(500, "ERROR", "x");
    // Each failure hits a different step: subscription groups for the products, one price list,
    // one app's reviews and one country's ratings. Together they show that none spills over into
    // another step.
    server.on(FakeAccount::subscriptionGroupsPath(FakeAccount::trailID))
        .reply(403, test::FakeAppStoreConnect::errorDocument(403, "FORBIDDEN_ERROR", "Not allowed."));
    server.on(FakeAccount::pricesPath(FakeAccount::tipJarID, false)).reply(500, failure);
    server.on(FakeAccount::reviewsPath(FakeAccount::ledgerID)).reply(500, failure);
    lookup.onCountry("fr").reply(429);
    server.clearRequests();

    run = runSync();
    // Failures of this kind are reported through the steps, so the run itself ends without an
    // error.
    ASSERT_FALSE(run.error) << errorText(run).toStdString();
    ASSERT_EQ(run.steps.size(), 8);
    EXPECT_EQ(run.steps[0], (SyncStep{"Apps and metadata", "2 published of 3", true}));
    // The ratings step doesn't name the country, unlike the steps below, which name the app or
    // product that couldn't be read.
    EXPECT_EQ(run.steps[1], (SyncStep{"Ratings", "Some countries didn't answer; kept the last ratings", false}));
    EXPECT_EQ(run.steps[2], (SyncStep{"Reviews", "Couldn't read: Pocket Ledger", false}));
    EXPECT_EQ(run.steps[3],
              (SyncStep{"Products on sale",
                        "Couldn't read for Trail Notes; kept the last list (the API key's role may not allow it)", false}));
    EXPECT_EQ(run.steps[4], (SyncStep{"Prices by country", "Couldn't read for Tip Jar; kept the last prices", false}));
    // The last step still succeeds, so the sync went on to the end after four failures.
    EXPECT_TRUE(run.steps[7].ok);

    const auto trail = rowsOf<TrackedApp>(FakeAccount::trailID);
    ASSERT_EQ(trail.size(), 1u);
    // Without the subscription groups the catalog is incomplete, so the earlier value must stand
    // rather than be worked out from half a list.
    EXPECT_EQ(trail[0]->monetized, trailMonetized);
    EXPECT_EQ(rowsOf<CustomerReview>(FakeAccount::ledgerID).size(), 2u) << "stored reviews stay";
}

} // namespace
} // namespace qf
