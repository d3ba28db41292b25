/*
 * Checks the release status and marketing surfaces tools, which read App Store Connect while the
 * caller waits, against a fake server. Each test registers answers under exact paths with their
 * queries, calls the tool function through run, and compares the JSON and often the list of
 * requests sent. Registering a path again replaces its earlier answer, which lets one test go
 * through several situations. The parts of a result fail separately: an error object takes the
 * place of the part that couldn't be read, and the others keep their data.
 */
#include "LiveToolHarness.h"

#include "assistant/LiveAppTools.h"

namespace qf {
namespace {

using namespace test;

QJsonObject resource(const QString& type, const QString& id, const QJsonObject& attributes = {},
                     const QJsonObject& relationships = {})
{
    QJsonObject object{{"type", type}, {"id", id}, {"attributes", attributes}};
    if (!relationships.isEmpty())
        object.insert("relationships", relationships);
    return object;
}

// A to-one relationship has a single object as its data, where a to-many one has an array.
QJsonObject toOne(const QString& name, const QString& type, const QString& id)
{
    return QJsonObject{{name, QJsonObject{{"data", QJsonObject{{"type", type}, {"id", id}}}}}};
}

class LiveAppToolsTest : public LiveToolFixture
{
protected:
    using Tool = QCoro::Task<QJsonObject> (*)(MCP::ToolCall);

    // Calls the tool without the router, so the app and client are filled in by hand. The app ID
    // 100 has to match the paths the tests register. Clearing the record first makes sent() cover
    // only the latest run.
    QJsonObject run(Tool tool, const QJsonObject& arguments = {})
    {
        server.clearRequests();
        MCP::ToolCall call;
        call.arguments = arguments;
        call.app = MCP::ResolvedApp{"100", "Quill"};
        call.client = ASCClient::fromCredentials(server.credentials());
        return finish(tool(call));
    }

    QStringList sent() { return targets(server); }

    FakeAppStoreConnect server;
};

TEST_F(LiveAppToolsTest, ReleaseStatusShowsTheNewestVersionsAndSubmissions)
{
    QJsonArray versions;
    // The month is i % 9 + 1, so v8 has the newest date (09), v9 the oldest (01), and v10 to v12
    // repeat the months of v1 to v3. The list is thus unsorted and has ties.
    for (int i = 1; i <= 12; ++i)
        versions.append(resource("appStoreVersions", QString("v%1").arg(i),
                                 {{"createdDate", QString("2026-0%1-01T00:00:00Z").arg(i % 9 + 1)}, {"n", i}}));
    // With this one there are 13 versions, of which the tool shows 8; the undated one sorts last
    // and is cut.
    versions.append(resource("appStoreVersions", "undated", {{"n", 0}}));
    server.on("/v1/apps/100/appStoreVersions?limit=200").reply(200, server.document(versions));
    server.on("/v1/appStoreVersions/v8/appStoreVersionPhasedRelease")
        .reply(200, R"({"data":{"id":"p","attributes":{"currentDayNumber":3,"phasedReleaseState":"ACTIVE"}}})");
    server.on("/v1/appStoreVersions/v7/appStoreVersionPhasedRelease").reply(200, R"({"data":null})");
    server.on("/v1/appStoreVersions/v6/appStoreVersionPhasedRelease")
        .reply(403, FakeAppStoreConnect::errorDocument(403, "FORBIDDEN", "Not for this key."));
    QJsonArray submissions;
    // Ten submissions fill the requested limit, and the document also links to a second page. That
    // page has no answer registered and must not be asked for.
    for (int i = 0; i < 10; ++i)
        submissions.append(resource("reviewSubmissions", QString("s%1").arg(i), {{"state", "COMPLETE"}}));
    server.on("/v1/reviewSubmissions?filter%5Bapp%5D=100&limit=10")
        .reply(200, server.document(submissions, {}, QString("/v1/reviewSubmissions?cursor=2")));

    const QJsonObject result = run(MCP::releaseStatusTool);
    const QJsonArray rows = result.value("versions").toArray();
    ASSERT_EQ(rows.size(), 8);
    QStringList order;
    for (const QJsonValue& row : rows)
        order.append(row.toObject().value("id").toString());
    // v3 and v12 share month 04 and keep the order in which they were served. v2 and v11 share 03,
    // and the limit of 8 falls between them, so v11 is left out.
    EXPECT_EQ(order, (QStringList{"v8", "v7", "v6", "v5", "v4", "v3", "v12", "v2"}));
    EXPECT_EQ(rows[0].toObject().value("phased_release"), (QJsonObject{{"currentDayNumber", 3}, {"phasedReleaseState", "ACTIVE"}}));
    // "No phased release" is an explicit null, which differs from the missing key of the fourth
    // row, where nothing was asked. Only the three newest versions cost an extra request.
    EXPECT_EQ(rows[1].toObject().value("phased_release"), QJsonValue::Null);
    EXPECT_EQ(rows[2].toObject().value("phased_release"),
              (QJsonObject{{"error", "This key's role can't read that. Quillfen's key usually has Sales and Reports + "
                                     "Developer access. Apple says: Not for this key."}}));
    EXPECT_FALSE(rows[3].toObject().contains("phased_release"));
    EXPECT_EQ(rows[0].toObject().value("n"), 8);
    EXPECT_EQ(result.value("review_submissions").toArray().size(), 10) << "the first page only";
    EXPECT_EQ(sent(), (QStringList{"/v1/apps/100/appStoreVersions?limit=200",
                                   "/v1/appStoreVersions/v8/appStoreVersionPhasedRelease",
                                   "/v1/appStoreVersions/v7/appStoreVersionPhasedRelease",
                                   "/v1/appStoreVersions/v6/appStoreVersionPhasedRelease",
                                   "/v1/reviewSubmissions?filter%5Bapp%5D=100&limit=10"}));
}

TEST_F(LiveAppToolsTest, ReleaseStatusEdgeCases)
{
    // Equal dates keep Apple's order; undated after dated; two versions both get a phased release.
    server.on("/v1/apps/100/appStoreVersions?limit=200")
        .reply(200, server.document({resource("appStoreVersions", "b", {}),
                                     resource("appStoreVersions", "a", {{"createdDate", "2026-01-01"}})}));
    server.on("/v1/reviewSubmissions?filter%5Bapp%5D=100&limit=10").reply(200, server.document({}));
    QJsonObject result = run(MCP::releaseStatusTool);
    QJsonArray rows = result.value("versions").toArray();
    ASSERT_EQ(rows.size(), 2);
    // "a" was served second but has a date, so it moves ahead of "b".
    EXPECT_EQ(rows[0].toObject().value("id"), "a");
    // No phased release answer is registered here, so the server's own 404 comes back as the
    // error, with its detail after "Apple says:".
    EXPECT_EQ(rows[1].toObject().value("phased_release").toObject().value("error"),
              "Not found. Apple says: The path provided does not match a defined resource type.");
    EXPECT_EQ(result.value("review_submissions"), QJsonArray());

    server.on("/v1/apps/100/appStoreVersions?limit=200").reply(200, server.document({}));
    result = run(MCP::releaseStatusTool);
    EXPECT_EQ(result.value("versions"), QJsonArray());
    EXPECT_EQ(sent().size(), 2) << "no phased-release request";

    // An empty body has no detail to quote, so the error is the bare "Not found." The failure
    // doesn't stop the submissions from being requested.
    server.on("/v1/apps/100/appStoreVersions?limit=200").reply(404, "");
    result = run(MCP::releaseStatusTool);
    EXPECT_EQ(result.value("versions"), (QJsonObject{{"error", "Not found."}}));
    EXPECT_EQ(sent().last(), "/v1/reviewSubmissions?filter%5Bapp%5D=100&limit=10");
}

TEST_F(LiveAppToolsTest, MarketingSurfacesReadsEveryPageOfEachList)
{
    const QString pages = "/v1/apps/100/appCustomProductPages?limit=50";
    QList<QJsonArray> chunks(3);
    // i / 50 spreads the 120 pages over chunks of 50, 50 and 20, so c119 is the last entry of the
    // third chunk. It arrives only if both links to a next page are followed.
    for (int i = 0; i < 120; ++i)
        chunks[i / 50].append(resource("appCustomProductPages", QString("c%1").arg(i), {{"url", "https://x/" + QString::number(i)}},
                                       toOne("app", "apps", "100")));
    server.on(pages).reply(200, server.document(chunks[0], {}, QString("/v1/cpp?cursor=2")));
    server.on("/v1/cpp?cursor=2").reply(200, server.document(chunks[1], {}, QString("/v1/cpp?cursor=3")));
    server.on("/v1/cpp?cursor=3").reply(200, server.document(chunks[2]));
    server.on("/v1/apps/100/appStoreVersionExperimentsV2?limit=50")
        .reply(403, FakeAppStoreConnect::errorDocument(403, "FORBIDDEN", "no"));
    server.on("/v1/apps/100/appEvents?limit=50")
        .reply(200, server.document({resource("appEvents", "e1", {{"referenceName", "Launch"}})}, {}, QString("/v1/events?cursor=2")));
    // The event e1 was already read from the first page, yet it is dropped when this second page
    // fails.
    server.on("/v1/events?cursor=2").reply(500, "");

    QJsonObject result = run(MCP::marketingSurfacesTool);
    const QJsonArray custom = result.value("custom_product_pages").toArray();
    ASSERT_EQ(custom.size(), 120);
    // Attributes are lifted to the same level as the ID, while the type and the relationships are
    // left out.
    EXPECT_EQ(custom[119].toObject(), (QJsonObject{{"id", "c119"}, {"url", "https://x/119"}})) << "no relationships";
    EXPECT_EQ(result.value("product_page_tests"),
              (QJsonObject{{"error", "This key's role can't read that. Quillfen's key usually has Sales and Reports + "
                                     "Developer access."}}));
    EXPECT_EQ(result.value("in_app_events"), (QJsonObject{{"error", "App Store Connect returned HTTP 500."}}))
        << "a later page that fails makes the whole list the error";

    for (const QString& path : {QString("/v1/apps/100/appStoreVersionExperimentsV2?limit=50"), pages,
                                QString("/v1/apps/100/appEvents?limit=50")})
        server.on(path).reply(200, server.document({}));
    // Comparing text works because QJsonObject keeps its keys sorted. It also shows that an empty
    // list is written as [] and not left out.
    EXPECT_EQ(QJsonDocument(run(MCP::marketingSurfacesTool)).toJson(QJsonDocument::Compact),
              R"({"custom_product_pages":[],"in_app_events":[],"product_page_tests":[]})");
}

} // namespace
} // namespace qf
