/*
 * Runs the analytics report tool against two fake servers, one for the App Store Connect lists and
 * one for the report files. Each test scripts replies by exact address, calls run(), and checks
 * both the answer and which requests were made. Scripted replies stay in force from one run() to
 * the next within a test, and scripting the same address again replaces the reply. Recorded
 * requests cover only the latest run().
 */
#include "LiveToolHarness.h"

#include "assistant/LiveAppTools.h"
#include "support/FakeLookupService.h"
#include "support/Gzip.h"

namespace qf {
namespace {

using namespace test;

const QString requestsPath = "/v1/apps/100/analyticsReportRequests";

// The address must equal the tool's request to the letter, so the brackets around granularity are
// percent-encoded. Reading a list uses the limit 200; the tests pass 1 for the short request that
// only asks whether files exist. For r1, WEEKLY and 1 the address ends in
// /r1/instances?filter%5Bgranularity%5D=WEEKLY&limit=1.
QString instancesPath(const QString& report, const QString& granularity, int limit = 200)
{
    return "/v1/analyticsReports/" + report + "/instances?filter%5Bgranularity%5D=" + granularity + "&limit=" + QString::number(limit);
}

QJsonObject resource(const QString& type, const QString& id, const QJsonObject& attributes)
{
    return QJsonObject{{"type", type}, {"id", id}, {"attributes", attributes}};
}

class AnalyticsReportToolTest : public LiveToolFixture
{
protected:
    // Both records are cleared first, so counts in a test belong to this call alone. The app is
    // already resolved to id 100, which is the id in requestsPath.
    ToolOutcome run(const QJsonObject& arguments = {})
    {
        server.clearRequests();
        files.clearRequests();
        MCP::ToolCall call;
        call.arguments = arguments;
        call.app = MCP::ResolvedApp{"100", "Quill"};
        call.client = ASCClient::fromCredentials(server.credentials());
        return outcomeOf(finish(MCP::analyticsReportTool(call)));
    }

    // An ongoing and a one-time-snapshot request, both offering the downloads report.
    void scriptReports()
    {
        server.on(requestsPath).reply(200, server.document({resource("analyticsReportRequests", "ongoing", {{"accessType", "ONGOING"}}),
                                                            resource("analyticsReportRequests", "snapshot", {{"accessType", "ONE_TIME_SNAPSHOT"}})}));
        // This list has a second page. App Sessions is only on that page, so it shows up in an
        // answer only if the tool follows the link.
        server.on("/v1/analyticsReportRequests/ongoing/reports?limit=200")
            .reply(200, server.document({resource("analyticsReports", "r1", {{"name", "App Downloads Standard"}, {"category", "COMMERCE"}}),
                                         resource("analyticsReports", "r9", {{"name", "App Crashes"}, {"category", "APP_USAGE"}})},
                                        {}, QString("/v1/reports?cursor=2")));
        server.on("/v1/reports?cursor=2")
            .reply(200, server.document({resource("analyticsReports", "r8", {{"name", "App Sessions"}, {"category", "APP_USAGE"}})}));
        // The same report name under another id: r1 comes from the ongoing request, r2 from the
        // snapshot. The tests use the pair to check that both are searched and that no date is
        // counted twice.
        server.on("/v1/analyticsReportRequests/snapshot/reports?limit=200")
            .reply(200, server.document({resource("analyticsReports", "r2", {{"name", "App Downloads Standard"}, {"category", "COMMERCE"}})}));
    }

    // One instance per processing date, each with one segment file.
    QJsonArray instances(const QString& prefix, const QStringList& dates)
    {
        QJsonArray list;
        // The id is the prefix plus the date, such as a2026-11-13, so a test can name an
        // instance's segments address without looking it up.
        for (const QString& date : dates)
            list.append(resource("analyticsReportInstances", prefix + date, {{"processingDate", date}, {"granularity", "DAILY"}}));
        return list;
    }

    // Calling it again for the same instance replaces the segment, which the loop in
    // OneFailedReadEndsTheCall relies on.
    void segment(const QString& instance, const QJsonObject& attributes)
    {
        server.on("/v1/analyticsReportInstances/" + instance + "/segments")
            .reply(200, server.document({resource("analyticsReportSegments", "seg-" + instance, attributes)}));
    }

    FakeAppStoreConnect server;
    FakeLookupService files; // the pre-signed addresses
};

TEST_F(AnalyticsReportToolTest, ListsTheReportsAndChecksItsArguments)
{
    scriptReports();
    const ToolOutcome listing = run();
    EXPECT_FALSE(listing.error);
    // App Downloads Standard is offered by both requests but is listed once. An unknown name,
    // below, gets the listing too, with a note that says so.
    EXPECT_EQ(listing.object(), (QJsonObject{{"note", "Reports Apple has for this app, by category:"},
                                             {"reports", QJsonObject{{"APP_USAGE", QJsonArray{"App Crashes", "App Sessions"}},
                                                                     {"COMMERCE", QJsonArray{"App Downloads Standard"}}}}}));
    EXPECT_EQ(run({{"report", "app downloads standard"}}).object().value("note"),
              "No report named \"app downloads standard\". Reports Apple has for this app, by category:");

    const QString dates = "start and end look like 2026-11-01, start first.";
    struct Case
    {
        QJsonObject arguments;
        QString sentence; // "" when accepted (the listing)
    };
    // A day without its leading zero is refused, an equal start and end is a valid window of one
    // day, and granularity is accepted in lower case.
    const Case cases[] = {
        {{{"start", "2026-11-05"}, {"end", "2026-11-01"}}, dates},
        {{{"end", "yesterday"}}, dates},
        {{{"start", "2026-11-1"}, {"end", "2026-11-01"}}, dates},
        {{{"start", "2026-11-01"}, {"end", "2026-11-01"}}, ""},
        {{{"granularity", "weekly"}}, ""},
        {{{"granularity", "HOURLY"}}, "granularity is DAILY, WEEKLY or MONTHLY."},
    };
    for (const Case& c : cases) {
        const ToolOutcome outcome = run(c.arguments);
        EXPECT_EQ(outcome.error, !c.sentence.isEmpty());
        if (!c.sentence.isEmpty()) {
            EXPECT_EQ(outcome.text, c.sentence);
            // Bad arguments are refused before the first request to the server.
            EXPECT_TRUE(server.requests().isEmpty());
        }
    }

    // An app without any report request gets a sentence that explains the state instead of an
    // empty listing.
    server.on(requestsPath).reply(200, server.document({}));
    EXPECT_EQ(run().text, "App Store analytics is off for this app: Quillfen turns it on in its Analytics step, and "
                          "Apple's first reports follow a day or two later.");
}

TEST_F(AnalyticsReportToolTest, SumsTheFilesOfTheInstancesInTheWindow)
{
    scriptReports();
    // end 2026-11-10: DAILY instances processed up to 2026-11-13 are read, 2026-11-14 is not.
    server.on(instancesPath("r1", "DAILY"))
        .reply(200, server.document(instances("a", {"2026-11-13", "2026-11-14", "2026-11-09"}), {}, QString("/v1/inst?cursor=2")));
    server.on("/v1/inst?cursor=2").reply(200, server.document(instances("a", {"2026-10-31"})));
    server.on(instancesPath("r2", "DAILY")).reply(200, server.document(instances("b", {"2026-11-13"})));
    const QString header = "Date\tTerritory\tCounts\n";
    // One file is compressed and the other is plain text, and both must be read. The row of
    // 2026-10-30 is outside the window although its file is inside, so three rows match: DE is 4 +
    // 2 = 6 and US is 1.
    files.on("/f/13.gz").reply(Reply::gzip(gzip((header + "2026-11-10\tDE\t4\n2026-11-10\tUS\t1\n").toUtf8())));
    files.on("/f/09.txt").reply(200, (header + "2026-11-08\tDE\t2\n2026-10-30\tDE\t100\n").toUtf8(), "text/plain");
    segment("a2026-11-13", {{"url", files.url("/f/13.gz")}});
    segment("a2026-11-09", {{"url", files.url("/f/09.txt")}});

    const ToolOutcome outcome = run({{"report", "App Downloads Standard"}, {"start", "2026-11-01"}, {"end", "2026-11-10"},
                                     {"group_by", QJsonArray{"Territory"}}, {"granularity", "daily"}});
    ASSERT_FALSE(outcome.error) << outcome.text.toStdString();
    const QJsonObject answer = outcome.object();
    // Pins the number of members, so a member added to the answer fails here even though not all
    // of them are checked by name.
    EXPECT_EQ(answer.size(), 9);
    EXPECT_EQ(answer.value("granularity"), "DAILY");
    EXPECT_EQ(answer.value("period"), (QJsonObject{{"from", "2026-11-01"}, {"to", "2026-11-10"}}));
    EXPECT_EQ(answer.value("instances_read"), 2);
    EXPECT_EQ(answer.value("rows_matched"), 3);
    EXPECT_EQ(answer.value("summed_columns"), QJsonArray{"Counts"});
    EXPECT_EQ(answer.value("group_count"), 2);
    EXPECT_EQ(answer.value("groups"), (QJsonArray{QJsonObject{{"Territory", "DE"}, {"Counts", 6}},
                                                  QJsonObject{{"Territory", "US"}, {"Counts", 1}}}));
    EXPECT_TRUE(server.requests("/v1/analyticsReportInstances/b2026-11-13/segments").isEmpty())
        << "a date is read once, from the report found first";
    // Two files, two downloads. The addresses are signed already, so the account's token must not
    // be sent along to the file host.
    ASSERT_EQ(files.requests().size(), 2);
    for (const RecordedRequest& request : files.requests())
        EXPECT_TRUE(request.header("Authorization").isEmpty());

    // 365 days: only the 62 newest instances.
    QStringList year;
    // Runs from 2026-11-10 back 364 days to 2025-11-11, the start asked for below.
    for (int i = 0; i < 365; ++i)
        year.append(shiftDay(QString("2026-11-10"), -i));
    server.on(instancesPath("r1", "DAILY")).reply(200, server.document(instances("y", year)));
    // Without this each of the 62 instances would need its own scripted segments reply. An
    // instance with no segments still counts as read.
    server.setDefaultReply(Reply(200, server.document({}))); // instances without segments add nothing
    const QJsonObject many = run({{"report", "App Downloads Standard"}, {"start", "2025-11-11"}, {"end", "2026-11-10"}}).object();
    EXPECT_EQ(many.value("instances_read"), 62);
    EXPECT_EQ(server.requests("/v1/analyticsReportInstances/y2026-11-10/segments").size(), 1);
    // 2026-09-09 is 62 days before 2026-11-10, so at least 62 newer dates come before it and it is
    // left out.
    EXPECT_TRUE(server.requests("/v1/analyticsReportInstances/y2026-09-09/segments").isEmpty());

    // WEEKLY and MONTHLY files come up to 40 days after the end.
    for (const QString& granularity : {QString("WEEKLY"), QString("MONTHLY")}) {
        // 2026-11-10 plus 40 days is 2026-12-20, which is the last date read; 2026-12-21 is one
        // day too late.
        server.on(instancesPath("r1", granularity)).reply(200, server.document(instances("w", {"2026-12-20", "2026-12-21"})));
        const QJsonObject late = run({{"report", "App Downloads Standard"}, {"start", "2026-11-01"}, {"end", "2026-11-10"},
                                      {"granularity", granularity}}).object();
        EXPECT_EQ(late.value("instances_read"), 1);
        EXPECT_EQ(server.requests("/v1/analyticsReportInstances/w2026-12-20/segments").size(), 1);
        EXPECT_TRUE(server.requests("/v1/analyticsReportInstances/w2026-12-21/segments").isEmpty());
    }
}

TEST_F(AnalyticsReportToolTest, SaysWhichFilesExist)
{
    scriptReports();
    const QJsonObject arguments{{"report", "App Downloads Standard"}, {"start", "2026-11-01"}, {"end", "2026-11-10"}};
    server.setDefaultReply(Reply(200, server.document({}))); // every other list is empty
    // A scripted address wins over the default reply. Only the snapshot's report has MONTHLY
    // files, so the tool finds them only if it asks for r2 as well as r1.
    server.on(instancesPath("r2", "MONTHLY", 1)).reply(200, server.document(instances("m", {"2026-10-05"})));
    ToolOutcome outcome = run(arguments);
    EXPECT_EQ(outcome.text, "Apple makes no DAILY files of App Downloads Standard for this app. It has MONTHLY files: try "
                            "that granularity.");
    EXPECT_EQ(server.requests(instancesPath("r1", "WEEKLY", 1)).size(), 1);
    EXPECT_EQ(server.requests(instancesPath("r1", "MONTHLY", 1)).size(), 1);

    server.on(instancesPath("r2", "MONTHLY", 1)).reply(200, server.document({}));
    EXPECT_EQ(run(arguments).text, "Apple makes no DAILY files of App Downloads Standard for this app. It has no files of "
                                   "this report at all yet: Apple only makes one when there's data.");

    // DAILY files exist now but all lie before the window, so the answer names the newest,
    // 2026-10-25, and no longer suggests another granularity.
    server.on(instancesPath("r1", "DAILY")).reply(200, server.document(instances("a", {"2026-10-20", "2026-10-25"})));
    EXPECT_EQ(run(arguments).text,
              "Apple has no DAILY files of App Downloads Standard for 2026-11-01 to 2026-11-10; its newest is from 2026-10-25.");
}

TEST_F(AnalyticsReportToolTest, OneFailedReadEndsTheCall)
{
    scriptReports();
    const QJsonObject arguments{{"report", "App Downloads Standard"}, {"start", "2026-11-01"}, {"end", "2026-11-10"}};
    // A refused list ends the call with an error, even though r2 could still be asked.
    server.on(instancesPath("r1", "DAILY")).reply(403, FakeAppStoreConnect::errorDocument(403, "FORBIDDEN", "no"));
    EXPECT_EQ(run(arguments).text, "This key's role can't read that. Quillfen's key usually has Sales and Reports + "
                                   "Developer access.");

    server.on(instancesPath("r1", "DAILY")).reply(200, server.document(instances("a", {"2026-11-05"})));
    // Leaves a single instance to read, so each case below depends on its one segment alone.
    server.on(instancesPath("r2", "DAILY")).reply(200, server.document({}));
    struct Case
    {
        QJsonObject segment;
        QString sentence;
        int fileRequests;
    };
    files.on("/f/forbidden").reply(403, "AccessDenied");
    // The first address is requested and refused by the file host, hence one request. A segment
    // without an address and one with a file: address are turned down before the file server is
    // contacted, each with its own sentence.
    const Case cases[] = {
        {{{"url", files.url("/f/forbidden")}}, "A report file couldn't be downloaded (HTTP 403).", 1},
        {{}, "The web address isn't valid.", 0},
        {{{"url", "file:///etc/passwd"}}, "Only secure (https) web addresses can be used.", 0},
    };
    for (const Case& c : cases) {
        segment("a2026-11-05", c.segment);
        const ToolOutcome outcome = run(arguments);
        EXPECT_TRUE(outcome.error);
        EXPECT_EQ(outcome.text, c.sentence);
        EXPECT_EQ(files.requests().size(), c.fileRequests);
    }
}

} // namespace
} // namespace qf
