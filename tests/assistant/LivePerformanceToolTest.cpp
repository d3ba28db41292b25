/*
 * Runs the performance tool against a fake App Store Connect server and checks both the requests
 * it sends and the JSON it reduces the answers to. The tests script the fake's replies, then call
 * run(), which hands the tool function an app with id 100 and a client made from the fake's
 * credentials, bypassing the router. Each test then reads the returned sections together with the
 * requests the fake recorded. A failure on Apple's side is expected as an error inside the section
 * it belongs to, not as a failed call.
 */
#include "LiveToolHarness.h"

#include "assistant/LiveAppTools.h"

namespace qf {
namespace {

using namespace test;

// Versions run from 1.1 upwards and values are i * 10, so points(10) ends with version 1.10 and
// value 100, and a test can tell from either field which points were kept.
QJsonArray points(int count)
{
    QJsonArray list;
    for (int i = 1; i <= count; ++i)
        list.append(QJsonObject{{"version", QString("1.%1").arg(i)}, {"value", i * 10}, {"goal", "good"}});
    return list;
}

class LivePerformanceToolTest : public LiveToolFixture
{
protected:
    QJsonObject run(const QJsonObject& arguments = {})
    {
        // Makes the recorded requests cover this call alone. Scripted replies stay in force, so
        // one script can serve several runs.
        server.clearRequests();
        MCP::ToolCall call;
        call.arguments = arguments;
        call.app = MCP::ResolvedApp{"100", "Quill"};
        call.client = ASCClient::fromCredentials(server.credentials());
        return finish(MCP::performanceTool(call));
    }

    FakeAppStoreConnect server;
};

TEST_F(LivePerformanceToolTest, FiltersByTheLettersOfTheMetricType)
{
    // An empty object holds no metrics at all, so each case ends in empty lists plus the
    // explanatory note.
    server.setDefaultReply(Reply(200, "{}"));
    struct Case
    {
        QJsonValue type;
        QString query;
    };
    // Only letters are kept, in upper case: "laun-ch 2" loses its hyphen, space and digit and
    // becomes LAUNCH, and é becomes É, sent as the UTF-8 bytes C3 89. An empty string still sends
    // an empty filter, while a number or a left-out argument sends none.
    const Case cases[] = {
        {"launch", "?filter%5BmetricType%5D=LAUNCH"}, {"laun-ch 2", "?filter%5BmetricType%5D=LAUNCH"},
        {"", "?filter%5BmetricType%5D="}, {5, ""}, {QJsonValue::Undefined, ""},
        {"é", "?filter%5BmetricType%5D=%C3%89"},
    };
    for (const Case& c : cases) {
        QJsonObject arguments;
        if (!c.type.isUndefined())
            arguments.insert("metric_type", c.type);
        const QJsonObject result = run(arguments);
        EXPECT_EQ(targets(server), QStringList{"/v1/apps/100/perfPowerMetrics" + c.query});
        EXPECT_EQ(server.requests().first().header("Accept"), "application/vnd.apple.xcode-metrics+json, application/json");
        EXPECT_EQ(result.value("metrics"),
                  (QJsonObject{{"series", QJsonArray()}, {"regressions", QJsonArray()},
                               {"note", "Apple has no metrics for this app yet: it needs enough users who share "
                                        "diagnostics with developers."}}));
        // Without the argument the key is absent. An empty list means something else: diagnostics
        // were asked for and there are no builds.
        EXPECT_FALSE(result.contains("diagnostics"));
    }
}

TEST_F(LivePerformanceToolTest, ReducesApplesAnswer)
{
    // Each dataset becomes one series: launchTime has two datasets and noUnit has one, which gives
    // the three series checked below.
    const QJsonObject metrics{
        {"productData", QJsonArray{QJsonObject{{"metricCategories", QJsonArray{QJsonObject{
            {"identifier", "LAUNCH"},
            {"metrics", QJsonArray{
                QJsonObject{{"identifier", "launchTime"}, {"unit", QJsonObject{{"identifier", "s"}}},
                            {"datasets", QJsonArray{QJsonObject{{"filterCriteria", QJsonObject{{"device", "all"}}}, {"points", points(3)}},
                                                    QJsonObject{{"points", points(10)}}}}},
                QJsonObject{{"identifier", "noUnit"}, {"datasets", QJsonArray{QJsonObject{}}}}}}}}}}}},
        {"insights", QJsonObject{{"trendingUp", QJsonArray()}}}};
    server.on("/v1/apps/100/perfPowerMetrics").reply(Reply::json(200, metrics));
    const QJsonObject section = run({{"diagnostics", false}}).value("metrics").toObject();
    const QJsonArray series = section.value("series").toArray();
    ASSERT_EQ(series.size(), 3);
    EXPECT_EQ(series[0].toObject().value("recent_points").toArray().size(), 3);
    EXPECT_EQ(series[0].toObject().value("unit"), "s");
    EXPECT_EQ(series[0].toObject().value("category"), "LAUNCH");
    // Of ten points the last six are kept in their order, so the list runs from version 1.5 (value
    // 50) to 1.10.
    const QJsonArray recent = series[1].toObject().value("recent_points").toArray();
    ASSERT_EQ(recent.size(), 6);
    EXPECT_EQ(recent.first(), (QJsonObject{{"version", "1.5"}, {"value", 50}, {"goal", "good"}}));
    EXPECT_EQ(recent.last().toObject().value("version"), "1.10");
    // A missing filter or unit must be written as JSON null: an absent key would read as
    // Undefined, which does not equal Null.
    EXPECT_EQ(series[1].toObject().value("filter"), QJsonValue::Null);
    EXPECT_EQ(series[2].toObject().value("unit"), QJsonValue::Null);
    EXPECT_EQ(series[2].toObject().value("recent_points"), QJsonArray());
    EXPECT_EQ(section.value("regressions"), QJsonArray());
    EXPECT_FALSE(section.contains("note"));
    EXPECT_EQ(server.requests().size(), 1) << "no builds request without diagnostics";
}

TEST_F(LivePerformanceToolTest, DiagnosticsOfTheNewestBuilds)
{
    const QString builds = "/v1/builds?filter%5Bapp%5D=100&sort=-uploadedDate&limit=3&fields%5Bbuilds%5D=version,uploadedDate,processingState";
    server.on("/v1/apps/100/perfPowerMetrics").reply(403, FakeAppStoreConnect::errorDocument(403, "FORBIDDEN", "No metrics."));
    server.on(builds).reply(200, server.document({}));
    QJsonObject result = run({{"diagnostics", true}});
    // The refusal stays inside the metrics section, and the builds are still requested.
    EXPECT_EQ(result.value("metrics").toObject().value("error"),
              "This key's role can't read that. Quillfen's key usually has Sales and Reports + Developer access. "
              "Apple says: No metrics.");
    EXPECT_EQ(result.value("diagnostics"), QJsonArray());

    // Scripting a target again replaces its earlier reply, so the second run sees two builds.
    server.on(builds).reply(200, server.document({QJsonObject{{"id", "b1"}, {"attributes", QJsonObject{{"version", "7"}}}},
                                                  QJsonObject{{"id", "b2"}, {"attributes", QJsonObject{{"version", "6"}}}}}));
    server.on("/v1/builds/b1/diagnosticSignatures?limit=10")
        .reply(200, server.document({QJsonObject{{"id", "sig"}, {"attributes", QJsonObject{{"weight", 0.5}}}}}));
    server.on("/v1/builds/b2/diagnosticSignatures?limit=10").reply(404, "");
    result = run({{"diagnostics", true}});
    const QJsonArray entries = result.value("diagnostics").toArray();
    ASSERT_EQ(entries.size(), 2);
    EXPECT_EQ(entries[0], (QJsonObject{{"id", "b1"}, {"version", "7"}, {"signatures", QJsonArray{QJsonObject{{"id", "sig"}, {"weight", 0.5}}}}}));
    // The 404 for b2 replaces only that build's signatures; the entry for b1 stays complete.
    EXPECT_EQ(entries[1].toObject().value("signatures"), (QJsonObject{{"error", "Not found."}}));
    // One request for the metrics, one for the builds and one for the signatures of each of the
    // two builds.
    EXPECT_EQ(targets(server).size(), 4);
}

} // namespace
} // namespace qf
