/*
 * Runs the check for live apps whose analytics reports are off against a fake App Store Connect
 * server, and tests how a request for those reports is recorded in the settings. For the check, a
 * test registers replies by request target, starts the coroutine and waits in a nested event loop
 * until the list or an error comes back. The targets the server recorded then show what was asked,
 * in which order, and what was skipped. The recording tests need no server: they fix the clock,
 * fill the settings, record and read back.
 */
#include "support/FakeAppStoreConnect.h"
#include "support/TempHome.h"

#include "connect/ASCClient.h"
#include "connect/ASCError.h"
#include "platform/Clock.h"
#include "platform/HttpClient.h"
#include "platform/Settings.h"
#include "setup/AnalyticsCheck.h"

#include <qcoro/qcorotask.h>

#include <QJsonArray>
#include <QJsonObject>
#include <QTimer>

#include <gtest/gtest.h>

#include <stop_token>

namespace qf {
namespace {

using test::FakeAppStoreConnect;

// Without a name the key is left out altogether, which is another case than a name that is null.
QJsonObject app(const QString& id, const std::optional<QString>& name)
{
    QJsonObject attributes;
    if (name)
        attributes.insert(QStringLiteral("name"), *name);
    return {{QStringLiteral("type"), QStringLiteral("apps")},
            {QStringLiteral("id"), id},
            {QStringLiteral("attributes"), attributes}};
}

QJsonObject version(const QJsonObject& attributes)
{
    return {{QStringLiteral("type"), QStringLiteral("appStoreVersions")}, {QStringLiteral("attributes"), attributes}};
}

QJsonObject liveVersion()
{
    return version({{QStringLiteral("appStoreState"), QStringLiteral("READY_FOR_SALE")}});
}

// The stop flag is a plain JSON value, so a test can leave it out, set it, or give it a wrong type
// such as a string.
QJsonObject request(const QString& accessType, const std::optional<QJsonValue>& stopped = std::nullopt)
{
    QJsonObject attributes{{QStringLiteral("accessType"), accessType}};
    if (stopped)
        attributes.insert(QStringLiteral("stoppedDueToInactivity"), *stopped);
    return {{QStringLiteral("type"), QStringLiteral("analyticsReportRequests")},
            {QStringLiteral("attributes"), attributes}};
}

using Settled = std::pair<QList<OffApp>, std::exception_ptr>;

// A nested event loop's wait can't carry an exception out, so the error travels as a value.
QCoro::Task<Settled> settle(QCoro::Task<QList<OffApp>> task)
{
    try {
        // The task is a parameter and so lives in the coroutine's frame, which keeps it alive
        // while this coroutine is suspended.
        co_return Settled{co_await task, nullptr};
    } catch (...) {
        co_return Settled{{}, std::current_exception()};
    }
}

QList<OffApp> await(QCoro::Task<QList<OffApp>> task)
{
    // The error is thrown again on this side of the event loop with its own type, so callers can
    // expect an ASCError or a CancelledError.
    auto [apps, error] = QCoro::waitFor(settle(std::move(task)));
    if (error)
        std::rethrow_exception(error);
    return apps;
}

QList<OffApp> check(const FakeAppStoreConnect& server)
{
    return await(findOffApps(ASCClient::fromCredentials(server.credentials())));
}

class AnalyticsCheckTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        // Waits that go through this hook return at once and cost the tests no time. It is set
        // through a static function and not on one client, so TearDown has to clear it for the
        // tests that follow.
        ASCClient::setSleeperForTesting([](std::chrono::milliseconds, std::stop_token) {});
    }
    void TearDown() override { ASCClient::setSleeperForTesting({}); }

    void serveApps(const QJsonArray& apps) { server.on(kApps).reply(200, server.document(apps)); }
    void serveVersions(const QString& id, const QJsonArray& versions)
    {
        // The id goes into the path as it is. An id that needs escaping can't use this helper; its
        // test registers the escaped target by hand.
        server.on(QStringLiteral("/v1/apps/%1/appStoreVersions?limit=200").arg(id)).reply(200, server.document(versions));
    }
    void serveRequests(const QString& id, const QJsonArray& requests)
    {
        server.on(QStringLiteral("/v1/apps/%1/analyticsReportRequests").arg(id)).reply(200, server.document(requests));
    }

    QStringList targets() const
    {
        QStringList list;
        for (const auto& recorded : server.requests())
            list.append(recorded.target);
        return list;
    }

    static inline const QString kApps = QStringLiteral("/v1/apps?limit=200");
    FakeAppStoreConnect server;
};

TEST_F(AnalyticsCheckTest, AsksInOrderAndListsOnlyLiveAppsThatAreOff)
{
    // The app list spans two pages. Alpha is live by its second version and has just a snapshot,
    // so it is off. Beta isn't on sale, and Gamma is live with an ongoing request, so it is on.
    server.on(kApps).reply(200, server.document({app("A", QStringLiteral("Alpha")), app("B", QStringLiteral("Beta"))},
                                                {}, QStringLiteral("/v1/apps?cursor=2")));
    server.on(QStringLiteral("/v1/apps?cursor=2")).reply(200, server.document({app("C", QStringLiteral("Gamma"))}));
    serveVersions("A", {version({{QStringLiteral("appStoreState"), QStringLiteral("PREPARE_FOR_SUBMISSION")}}),
                        liveVersion()});
    serveRequests("A", {request(QStringLiteral("ONE_TIME_SNAPSHOT"))});
    serveVersions("B", {version({{QStringLiteral("appStoreState"), QStringLiteral("REMOVED_FROM_SALE")}})});
    serveVersions("C", {liveVersion()});
    serveRequests("C", {request(QStringLiteral("ONGOING"))});

    EXPECT_EQ(check(server), (QList<OffApp>{{QStringLiteral("A"), QStringLiteral("Alpha")}}));
    // Both pages of the app list are read before the first app is looked at. Then the apps are
    // finished one by one, versions first, and Beta gets no second question because it isn't live.
    EXPECT_EQ(targets(), (QStringList{
                             kApps,
                             QStringLiteral("/v1/apps?cursor=2"),
                             QStringLiteral("/v1/apps/A/appStoreVersions?limit=200"),
                             QStringLiteral("/v1/apps/A/analyticsReportRequests"),
                             QStringLiteral("/v1/apps/B/appStoreVersions?limit=200"),
                             QStringLiteral("/v1/apps/C/appStoreVersions?limit=200"),
                             QStringLiteral("/v1/apps/C/analyticsReportRequests"),
                         }));
}

TEST_F(AnalyticsCheckTest, LiveAndOnFollowTheVersionStatesAndTheRequests)
{
    const QJsonValue null;
    // A newer state that is present but null still hides an older state that is live, unlike a
    // missing one in the second row. A stop flag that isn't a boolean counts as not stopped. In
    // that last row the snapshot comes first, so the ongoing request must be found behind it.
    const struct
    {
        const char* name;
        QJsonArray versions;
        QJsonArray requests;
        std::optional<bool> off; // nothing: not live, so never listed
    } cases[] = {
        {"newer state wins",
         {version({{QStringLiteral("appVersionState"), QStringLiteral("READY_FOR_DISTRIBUTION")},
                   {QStringLiteral("appStoreState"), QStringLiteral("DEVELOPER_REMOVED_FROM_SALE")}})},
         {},
         true},
        {"older state alone", {liveVersion()}, {}, true},
        {"newer state null hides the older one",
         {version({{QStringLiteral("appVersionState"), null},
                   {QStringLiteral("appStoreState"), QStringLiteral("READY_FOR_SALE")}})},
         {},
         std::nullopt},
        {"no state", {version({})}, {}, std::nullopt},
        {"only a snapshot", {liveVersion()}, {request(QStringLiteral("ONE_TIME_SNAPSHOT"))}, true},
        {"ongoing but stopped", {liveVersion()}, {request(QStringLiteral("ONGOING"), true)}, true},
        {"ongoing, not stopped", {liveVersion()}, {request(QStringLiteral("ONGOING"), false)}, false},
        {"ongoing, stop flag absent", {liveVersion()}, {request(QStringLiteral("ONGOING"))}, false},
        {"ongoing, stop flag not a boolean",
         {liveVersion()},
         {request(QStringLiteral("ONE_TIME_SNAPSHOT")), request(QStringLiteral("ONGOING"), QStringLiteral("yes"))},
         false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        FakeAppStoreConnect fake;
        fake.on(kApps).reply(200, fake.document({app("7", QStringLiteral("Seven"))}));
        fake.on(QStringLiteral("/v1/apps/7/appStoreVersions?limit=200")).reply(200, fake.document(c.versions));
        fake.on(QStringLiteral("/v1/apps/7/analyticsReportRequests")).reply(200, fake.document(c.requests));
        const QList<OffApp> off = check(fake);
        // An empty list means either not live or already on. The next line tells them apart: the
        // report requests are asked for once if the app is live, and not at all if it isn't.
        EXPECT_EQ(off.size(), c.off.value_or(false) ? 1 : 0);
        EXPECT_EQ(fake.requests(QStringLiteral("/v1/apps/7/analyticsReportRequests")).size(), c.off ? 1 : 0);
    }
}

TEST_F(AnalyticsCheckTest, OnlyTheFirstPagesCount)
{
    // The second page holds a live version and would make the app count if it were read, so the
    // empty result shows that it wasn't.
    serveApps({app("5", QStringLiteral("Five"))});
    server.on(QStringLiteral("/v1/apps/5/appStoreVersions?limit=200"))
        .reply(200, server.document({version({})}, {}, QStringLiteral("/v1/apps/5/appStoreVersions?cursor=2")));
    server.on(QStringLiteral("/v1/apps/5/appStoreVersions?cursor=2")).reply(200, server.document({liveVersion()}));
    EXPECT_TRUE(check(server).isEmpty());
    EXPECT_TRUE(server.requests(QStringLiteral("/v1/apps/5/appStoreVersions?cursor=2")).isEmpty());

    // Starts a second round on the same server, where the new versions reply has to take the place
    // of the first. The ongoing request now sits on a second page that isn't read, so the app is
    // listed as off.
    server.clearRequests();
    serveVersions("5", {liveVersion()});
    server.on(QStringLiteral("/v1/apps/5/analyticsReportRequests"))
        .reply(200, server.document({request(QStringLiteral("ONE_TIME_SNAPSHOT"))}, {},
                                    QStringLiteral("/v1/apps/5/analyticsReportRequests?cursor=2")));
    server.on(QStringLiteral("/v1/apps/5/analyticsReportRequests?cursor=2"))
        .reply(200, server.document({request(QStringLiteral("ONGOING"))}));
    EXPECT_EQ(check(server).size(), 1);
    EXPECT_TRUE(server.requests(QStringLiteral("/v1/apps/5/analyticsReportRequests?cursor=2")).isEmpty());
}

TEST_F(AnalyticsCheckTest, MissingNamesAreEmptyAndIdsStayOneSegment)
{
    // The slash in an id is sent as %2F, or it would split the path segment in two, while the
    // result keeps the id as given. The second app has neither id nor attributes; its path gets an
    // empty segment, and with no versions it isn't live and isn't listed.
    serveApps({app("1/2", std::nullopt), QJsonObject{{QStringLiteral("type"), QStringLiteral("apps")}}});
    server.on(QStringLiteral("/v1/apps/1%2F2/appStoreVersions?limit=200")).reply(200, server.document({liveVersion()}));
    server.on(QStringLiteral("/v1/apps/1%2F2/analyticsReportRequests")).reply(200, server.document({}));
    server.on(QStringLiteral("/v1/apps//appStoreVersions?limit=200")).reply(200, server.document({}));
    EXPECT_EQ(check(server), (QList<OffApp>{{QStringLiteral("1/2"), QString()}}));
    EXPECT_EQ(server.requests(QStringLiteral("/v1/apps/1%2F2/appStoreVersions?limit=200")).size(), 1);
}

TEST_F(AnalyticsCheckTest, EmptyAccountGivesNothing)
{
    serveApps({});
    EXPECT_TRUE(check(server).isEmpty());
    EXPECT_EQ(targets(), QStringList{kApps});
}

TEST_F(AnalyticsCheckTest, FailuresEndTheCheckWithTheirOwnSentence)
{
    const struct
    {
        QString failing;
        int status;
        QString sentence;
    } cases[] = {
        {kApps, 401, QStringLiteral("Apple rejected the saved key. Reconnect in Settings.")},
        {QStringLiteral("/v1/apps/9/appStoreVersions?limit=200"), 401,
         QStringLiteral("Apple rejected the saved key. Reconnect in Settings.")},
        {QStringLiteral("/v1/apps/9/analyticsReportRequests"), 401,
         QStringLiteral("Apple rejected the saved key. Reconnect in Settings.")},
        {QStringLiteral("/v1/apps/9/analyticsReportRequests"), 403,
         QStringLiteral("Your API key isn't allowed to read this. Its role in App Store Connect needs more access.")},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.failing.toStdString() + " " + std::to_string(c.status));
        FakeAppStoreConnect fake;
        // Nine is live, so its check goes through all three targets unless one fails. Ten has no
        // replies of its own and is there to show that the check stops at the failure.
        fake.on(kApps).reply(200, fake.document({app("9", QStringLiteral("Nine")), app("10", QStringLiteral("Ten"))}));
        fake.on(QStringLiteral("/v1/apps/9/appStoreVersions?limit=200")).reply(200, fake.document({liveVersion()}));
        fake.on(QStringLiteral("/v1/apps/9/analyticsReportRequests")).reply(200, fake.document({}));
        // Registered last, so the failure replaces the normal reply for that target.
        fake.on(c.failing).reply(c.status, FakeAppStoreConnect::errorDocument(c.status, "NO", "No."));
        try {
            check(fake);
            // Reached only when nothing was thrown, in which case the expectations in the handler
            // would be skipped.
            ADD_FAILURE() << "the check succeeded";
        } catch (const ASCError& error) {
            EXPECT_EQ(error.code, c.status);
            EXPECT_EQ(error.path, c.failing);
            EXPECT_EQ(problemText(error), c.sentence);
        }
        // Nothing after the failure is asked.
        EXPECT_TRUE(fake.requests(QStringLiteral("/v1/apps/10/appStoreVersions?limit=200")).isEmpty());
    }
    // A status without a sentence of its own gets the general message.
    EXPECT_EQ(problemText(ASCError(500, QStringLiteral("/v1/apps"))),
              userMessage(ASCError(500, QStringLiteral("/v1/apps"))));
}

TEST_F(AnalyticsCheckTest, StopTokenCancelsARunningCheck)
{
    serveApps({app("3", QStringLiteral("Three"))});
    // The reply takes 20 seconds, the stop comes after 0.2 and the limit is 10. Ending below the
    // limit shows that the running request was cut off and not waited for.
    test::Reply slow{200, server.document({liveVersion()})};
    slow.delay = std::chrono::seconds(20);
    server.on(QStringLiteral("/v1/apps/3/appStoreVersions?limit=200")).reply(slow);

    std::stop_source stop;
    // Fires while await runs the event loop on this thread. `stop` is captured by reference, so it
    // must outlive that wait.
    QTimer::singleShot(200, [&] { stop.request_stop(); });
    const auto started = std::chrono::steady_clock::now();
    EXPECT_THROW(await(findOffApps(ASCClient::fromCredentials(server.credentials()).withStopToken(stop.get_token()))),
                 CancelledError);
    EXPECT_LT(std::chrono::steady_clock::now() - started, std::chrono::seconds(10));
}

class RecordRequestedTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        // A moment at which the UTC and the Pacific calendar day differ, so a date taken in the
        // wrong zone is caught.
        setClockForTesting([] { return QDateTime(QDate(2025, 3, 10), QTime(6, 30), Qt::UTC); });
    }
    void TearDown() override { setClockForTesting({}); }

    test::TempHome home;
};

TEST_F(RecordRequestedTest, MarksTheAppsRequestedTodayAndKeepsTheOthers)
{
    {
        // Synced and destroyed before recordRequested runs, so that the call doesn't depend on an
        // object still open here.
        Settings settings;
        settings.setValue(QStringLiteral("analyticsState"),
                          QVariantMap{{QStringLiteral("1"), QStringLiteral("on")}, {QStringLiteral("2"), QStringLiteral("off")}});
        // App 2 isn't in the call and keeps both its state and its older date. App 1 goes from on
        // to requested, and app 3 gets its first entries.
        settings.setValue(QStringLiteral("analyticsRequestedOn"), QVariantMap{{QStringLiteral("2"), QStringLiteral("2025-01-01")}});
        settings.sync();
    }
    recordRequested({QStringLiteral("1"), QStringLiteral("3")});
    Settings settings;
    // 06:30 UTC is still the day before in the Pacific zone.
    EXPECT_EQ(settings.dictionary(QStringLiteral("analyticsRequestedOn")),
              (QVariantMap{{QStringLiteral("1"), QStringLiteral("2025-03-09")},
                           {QStringLiteral("2"), QStringLiteral("2025-01-01")},
                           {QStringLiteral("3"), QStringLiteral("2025-03-09")}}));
    EXPECT_EQ(settings.dictionary(QStringLiteral("analyticsState")),
              (QVariantMap{{QStringLiteral("1"), QStringLiteral("requested")},
                           {QStringLiteral("2"), QStringLiteral("off")},
                           {QStringLiteral("3"), QStringLiteral("requested")}}));
}

TEST_F(RecordRequestedTest, StoredValuesOfAnotherShapeAreReplaced)
{
    {
        Settings settings;
        // A list where a map is expected is dropped. In the map below, one number among the values
        // is enough for the whole map to go: app 4 has a proper date and is still gone afterwards.
        settings.setValue(QStringLiteral("analyticsState"), QVariantList{QStringLiteral("1")});
        settings.setValue(QStringLiteral("analyticsRequestedOn"),
                          QVariantMap{{QStringLiteral("2"), 5}, {QStringLiteral("4"), QStringLiteral("2025-01-01")}});
        settings.sync();
    }
    recordRequested({QStringLiteral("7")});
    Settings settings;
    EXPECT_EQ(settings.dictionary(QStringLiteral("analyticsRequestedOn")),
              (QVariantMap{{QStringLiteral("7"), QStringLiteral("2025-03-09")}}));
    EXPECT_EQ(settings.dictionary(QStringLiteral("analyticsState")),
              (QVariantMap{{QStringLiteral("7"), QStringLiteral("requested")}}));
}

} // namespace
} // namespace qf
