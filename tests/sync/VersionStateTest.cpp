/*
 * Checks how an app version's state is read from App Store Connect's JSON, when a version counts
 * as live, and how lists of versions and apps are fetched. The first tests build the JSON by hand
 * and need no server. The request tests use a fake server and show a difference that matters to
 * callers: the version list stops after its first page, while the app list follows the links to
 * further pages.
 */
#include "sync/VersionState.h"

#include "connect/ASCClient.h"
#include "support/FakeAppStoreConnect.h"

#include <QJsonArray>
#include <QJsonValue>

#include <gtest/gtest.h>

#include <optional>

namespace qf {
namespace {

// Builds a version as the server would send it. std::nullopt leaves an attribute out, while a JSON
// null is inserted as a value; the tests need both, because versionState treats them differently.
QJsonObject version(const QString& id, const std::optional<QJsonValue>& appVersionState,
                    const std::optional<QJsonValue>& appStoreState)
{
    QJsonObject attributes{{QStringLiteral("versionString"), QStringLiteral("1.0")}};
    if (appVersionState)
        attributes.insert(QStringLiteral("appVersionState"), *appVersionState);
    if (appStoreState)
        attributes.insert(QStringLiteral("appStoreState"), *appStoreState);
    return QJsonObject{{QStringLiteral("type"), QStringLiteral("appStoreVersions")},
                       {QStringLiteral("id"), id},
                       {QStringLiteral("attributes"), attributes}};
}

QJsonObject inPreparation(const QString& id)
{
    return version(id, QJsonValue(QStringLiteral("PREPARE_FOR_SUBMISSION")), std::nullopt);
}

// The newer attribute decides as soon as it is present, even when it holds null or a number: the
// state is then empty and the store state isn't consulted. Live means an exact match with a whole
// state name, so other letter case or just the beginning of a name doesn't count.
TEST(VersionStateTest, StateAndLiveTest)
{
    const QJsonValue absent;
    struct Case
    {
        const char* name;
        std::optional<QJsonValue> appVersionState;
        std::optional<QJsonValue> appStoreState;
        QString state;
        bool live;
    } cases[] = {
        {"newer state wins over the store state", QJsonValue("READY_FOR_DISTRIBUTION"),
         QJsonValue("DEVELOPER_REMOVED_FROM_SALE"), "READY_FOR_DISTRIBUTION", true},
        {"store state when the newer one is missing", std::nullopt, QJsonValue("READY_FOR_SALE"), "READY_FOR_SALE",
         true},
        {"null newer state hides the store state", QJsonValue(QJsonValue::Null), QJsonValue("READY_FOR_SALE"), "",
         false},
        {"numeric newer state", QJsonValue(3), QJsonValue("READY_FOR_SALE"), "", false},
        {"lower-case state is not live", QJsonValue("ready_for_sale"), std::nullopt, "ready_for_sale", false},
        {"part of a live state is not live", QJsonValue("READY_FOR"), std::nullopt, "READY_FOR", false},
        {"in preparation", QJsonValue("PREPARE_FOR_SUBMISSION"), std::nullopt, "PREPARE_FOR_SUBMISSION", false},
        {"no state at all", std::nullopt, std::nullopt, "", false},
        {"non-text store state", std::nullopt, QJsonValue(true), "", false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // A fresh object for each case, so attributes left out in one can't carry over from
        // another.
        const QJsonObject v = version(QStringLiteral("v1"), c.appVersionState, c.appStoreState);
        EXPECT_EQ(versionState(v), c.state);
        EXPECT_EQ(isLiveVersion(v), c.live);
    }

    // An object without attributes gives an empty state and isn't live, rather than failing.
    const QJsonObject noAttributes{{QStringLiteral("id"), QStringLiteral("v2")}};
    EXPECT_EQ(versionState(noAttributes), QString());
    EXPECT_FALSE(isLiveVersion(noAttributes));
}

TEST(VersionStateTest, PublishedWhenAnyVersionIsLive)
{
    EXPECT_FALSE(isPublished({}));
    EXPECT_FALSE(isPublished({inPreparation("1"), inPreparation("2")}));

    // The live version is third of four, so looking at just the first or the last one wouldn't
    // find it. An empty list, as above, isn't published.
    const QList<QJsonObject> many{inPreparation("1"), inPreparation("2"),
                                  version("3", std::nullopt, QJsonValue("READY_FOR_SALE")), inPreparation("4")};
    EXPECT_TRUE(isPublished(many));
}

class VersionRequestsTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        // Replaces the client's waiting with nothing, so no test spends real time in pauses. The
        // setting is static and outlives the fixture, which is why TearDown puts an empty function
        // back.
        ASCClient::setSleeperForTesting([](std::chrono::milliseconds, std::stop_token) {});
    }
    void TearDown() override { ASCClient::setSleeperForTesting({}); }

    ASCClient client() const { return ASCClient::fromCredentials(server.credentials()); }

    test::FakeAppStoreConnect server;
};

// The first page is full with 200 versions and links to a second one, where version 229 is live.
// One request is made and 200 versions come back, so isPublished says no for this app: its answer
// covers the first page alone.
TEST_F(VersionRequestsTest, LiveVersionBeyondTheFirstPageIsNotSeen)
{
    QJsonArray first;
    for (int i = 0; i < 200; ++i)
        first.append(inPreparation(QString::number(i)));
    const QString next = QStringLiteral("/v1/apps/42/appStoreVersions?limit=200&cursor=2");
    server.on(QStringLiteral("/v1/apps/42/appStoreVersions?limit=200")).reply(200, server.document(first, {}, next));
    QJsonArray second;
    for (int i = 200; i < 250; ++i)
        second.append(i == 229 ? version(QString::number(i), QJsonValue("READY_FOR_SALE"), std::nullopt)
                               : inPreparation(QString::number(i)));
    server.on(next).reply(200, server.document(second));

    const QList<QJsonObject> versions = fetchAppVersions(client(), QStringLiteral("42"));
    EXPECT_EQ(versions.size(), 200);
    EXPECT_FALSE(isPublished(versions));
    EXPECT_EQ(server.requests().size(), 1);
}

// 200 apps on the first page and one on the second make 201. Their IDs count up from 0 to 200, so
// the loop at the end would notice a page that is lost, repeated or out of order.
TEST_F(VersionRequestsTest, AppListFollowsEveryPageInOrder)
{
    QJsonArray first;
    for (int i = 0; i < 200; ++i)
        first.append(QJsonObject{{QStringLiteral("type"), QStringLiteral("apps")}, {QStringLiteral("id"), QString::number(i)}});
    const QString next = QStringLiteral("/v1/apps?limit=200&cursor=2");
    server.on(QStringLiteral("/v1/apps?limit=200")).reply(200, server.document(first, {}, next));
    server.on(next).reply(200, server.document({QJsonObject{{QStringLiteral("id"), QStringLiteral("200")}}}));

    const QList<QJsonObject> apps = fetchAppList(client());
    ASSERT_EQ(apps.size(), 201);
    for (int i = 0; i < apps.size(); ++i)
        EXPECT_EQ(apps[i].value(QLatin1String("id")).toString(), QString::number(i));
}

// The slash, question mark and equals sign in the ID become %2F, %3F and %3D, while the dots stay.
// Left as they are, they would end the path segment or start a query, and the request would ask
// for something else.
TEST_F(VersionRequestsTest, AppIDIsEncodedIntoThePath)
{
    server.on(QStringLiteral("/v1/apps/1%2F..%3Fx%3D1/appStoreVersions?limit=200")).reply(200, server.document({}));
    EXPECT_TRUE(fetchAppVersions(client(), QStringLiteral("1/..?x=1")).isEmpty());
    ASSERT_EQ(server.requests().size(), 1);
    EXPECT_EQ(server.requests().front().target, QStringLiteral("/v1/apps/1%2F..%3Fx%3D1/appStoreVersions?limit=200"));
}

} // namespace
} // namespace qf
