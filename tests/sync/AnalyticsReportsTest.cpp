/*
 * Runs fetchAnalyticsReports against a fake App Store Connect server and a fake download host,
 * then checks the stored rows, the settings, the progress calls and the returned problems. The
 * fixture's serve helpers lay out the chain a reading follows, from an app's requests through
 * reports and instances to the segment files. Replies stay in place between runs until the same
 * address is served again, so a test that reads twice changes only what is new. The
 * AnalyticsStepTest cases need no server and call analyticsStep and saveAnalyticsState on settings
 * in a temporary home.
 */
#include "sync/AnalyticsReports.h"

#include "ReportTestSupport.h"
#include "connect/ASCError.h"
#include "store/ReportEntities.h"
#include "support/FakeLookupService.h"
#include "sync/AnalyticsParsers.h"
#include "sync/SyncText.h"

#include <QJsonArray>
#include <QVariantList>
#include <QVariantMap>

#include <gtest/gtest.h>

#include <algorithm>

namespace qf {
namespace {

using test::Reply;

// One call of the progress callback. The fraction is compared exactly, so expected values are
// written as divisions such as 1.0 / 3.
struct ProgressCall
{
    QString text;
    double fraction = 0;
    friend bool operator==(const ProgressCall&, const ProgressCall&) = default;
};

// GoogleTest finds this by argument-dependent lookup, so it must stay in the namespace of
// ProgressCall. Without it a failed comparison would print raw bytes.
void PrintTo(const ProgressCall& call, std::ostream* out)
{
    *out << call.text.toStdString() << " @ " << call.fraction;
}

// Gives the file as text, unparsed, because parsing belongs to what is tested here.
QString table(const QStringList& header, const QList<QStringList>& lines)
{
    QString text = header.join('\t') + '\n';
    for (const QStringList& line : lines)
        text += line.join('\t') + '\n';
    return text;
}

// Small files of each kind, one day each.
QString engagementFile(const QString& day, const QString& impressions)
{
    // The 4 product page views are fixed, so two of these files for one day add up to 8.
    return table({"Date", "Event", "Page Type", "Source Type", "Territory", "Counts"},
                 {{day, "Impression", "Product page", "App Store search", "US", impressions},
                  {day, "Page view", "Product page", "App Store search", "US", "4"}});
}

// Takes the referrer in its stored form and splits it into two columns: "Web referrer|example.org"
// fills Source Type and Source Info. A part the key lacks becomes an empty cell.
QString referrerFile(const QString& day, const QString& key, const QString& count)
{
    const QStringList source = key.split('|');
    return table({"Date", "Download Type", "Source Type", "Source Info", "Counts"},
                 {{day, "First-time download", source.value(0), source.value(1), count}});
}

QString downloadsFile(const QString& day, const QString& count)
{
    return table({"Date", "Download Type", "Source Type", "Page Type", "Device", "Territory", "Counts"},
                 {{day, "First-time download", "App Store browse", "Product page", "iPhone", "FR", count}});
}

// Adds the analytics endpoints to ReportTest, which supplies the server, client, store and
// settings. Downloads go to a separate host, so that they can be counted, and their headers
// checked, apart from the API requests.
class AnalyticsReportsTest : public test::ReportTest
{
protected:
    void SetUp() override
    {
        ReportTest::SetUp();
        // Fixes the day that a newly seen off state is dated with: 2024-05-10.
        setNow(test::pacificTime(2024, 5, 10, 9));
    }

    // Builds a JSON:API resource object, the form of the entries in each list of the chain.
    static QJsonObject resource(const QString& type, const QString& id, const QJsonObject& attributes)
    {
        return {{"type", type}, {"id", id}, {"attributes", attributes}};
    }

    static QJsonObject app(const QString& id, const QString& name)
    {
        return resource("apps", id, {{"name", name}});
    }

    // The defaults describe a live, ongoing request. A stopped one keeps its reports listed but
    // makes the app count as off.
    static QJsonObject request(const QString& id, bool ongoing = true, bool stopped = false)
    {
        return resource("analyticsReportRequests", id,
                        {{"accessType", ongoing ? "ONGOING" : "ONE_TIME_SNAPSHOT"}, {"stoppedDueToInactivity", stopped}});
    }

    void serveRequests(const QString& appID, const QJsonArray& list)
    {
        // Serving the address again replaces the earlier reply, which is how a test moves an app
        // to its next state between runs.
        server.on("/v1/apps/" + appID + "/analyticsReportRequests").reply(200, server.document(list));
    }

    // Each pair is a report's id and name. The category is the same for all of them, since the
    // name decides how a report is read.
    void serveReports(const QString& requestID, const QList<std::pair<QString, QString>>& reports)
    {
        QJsonArray list;
        for (const auto& [id, name] : reports)
            list.append(resource("analyticsReports", id, {{"name", name}, {"category", "APP_USAGE"}}));
        server.on("/v1/analyticsReportRequests/" + requestID + "/reports?limit=200").reply(200, server.document(list));
    }

    // The brackets of filter[granularity] are percent-encoded. Tests use the same string to serve
    // the reply and to count the requests for it.
    static QString instancesTarget(const QString& reportID, const QString& granularity)
    {
        return "/v1/analyticsReports/" + reportID + "/instances?filter%5Bgranularity%5D=" + granularity + "&limit=200";
    }

    // Instances ids with the processing date each.
    void serveInstances(const QString& reportID, const QString& granularity,
                        const QList<std::pair<QString, QString>>& instances)
    {
        QJsonArray list;
        for (const auto& [id, day] : instances)
            list.append(resource("analyticsReportInstances", id, {{"granularity", granularity}, {"processingDate", day}}));
        server.on(instancesTarget(reportID, granularity)).reply(200, server.document(list));
    }

    // The instance's files, gzip-compressed on a token-free host as Apple's pre-signed links are.
    void serveSegments(const QString& instanceID, const QList<Reply>& files)
    {
        QJsonArray list;
        for (qsizetype n = 0; n < files.size(); ++n) {
            // Files are numbered within their instance, as in /files/ie1/0.gz and /files/ie1/1.gz;
            // fileRequests() counts downloads by the common prefix.
            const QString path = "/files/" + instanceID + "/" + QString::number(n) + ".gz";
            lookup.on(path).reply(files[n]);
            // The link carries a query as a pre-signed one does, while the reply above is
            // registered for the bare path.
            list.append(resource("analyticsReportSegments", instanceID + "-" + QString::number(n),
                                 {{"url", lookup.url(path + "?X-Amz-Signature=f00d")}, {"checksum", "x"}}));
        }
        server.on(segmentsTarget(instanceID)).reply(200, server.document(list));
    }

    static QString segmentsTarget(const QString& instanceID)
    {
        return "/v1/analyticsReportInstances/" + instanceID + "/segments";
    }

    static Reply file(const QString& text) { return Reply::gzip(test::gzip(text.toUtf8())); }

    // Makes one whole reading of the given apps and returns its problems. The progress list is
    // emptied first, so a test sees the calls of the latest run alone.
    QStringList run(const QList<QJsonObject>& apps)
    {
        progress.clear();
        return fetchAnalyticsReports(apps, client(), *context, *settings,
                                     [this](int phase, const QString& text, double fraction) {
                                         // Checked on the spot, because ProgressCall doesn't keep
                                         // the phase.
                                         EXPECT_EQ(phase, 2);
                                         progress.append({text, fraction});
                                     });
    }

    // Ids of the instances recorded as read, taken from a new Settings object and not from the one
    // the reading wrote to. They are sorted, so the stored order doesn't matter to a test.
    QStringList done() const
    {
        QStringList ids;
        for (const QVariant& id : Settings().list("doneAnalyticsInstances.v7").value_or(QVariantList()))
            ids.append(id.toString());
        std::sort(ids.begin(), ids.end());
        return ids;
    }

    // A missing dictionary and an empty one both give an empty map here; a test that must tell
    // them apart asks Settings directly.
    static QMap<QString, QString> stored(const QString& key)
    {
        QMap<QString, QString> result;
        const QVariantMap map = Settings().dictionary(key).value_or(QVariantMap());
        for (auto it = map.cbegin(); it != map.cend(); ++it)
            result.insert(it.key(), it->toString());
        return result;
    }

    // Stored breakdown rows of one metric as "app day key" → count.
    QMap<QString, qint64> breakdowns(const QString& metric) const
    {
        QMap<QString, qint64> result;
        for (const auto& row : container->makeContext()->fetch(Query<DailyBreakdown>().where(&DailyBreakdown::metric, metric)))
            result.insert(row->appleID + ' ' + row->day + ' ' + row->key, row->count);
        return result;
    }

    qsizetype requestCount(const QString& target) const { return server.requests(target).size(); }

    // The same host also answers app lookups, so just the targets under /files/ count as
    // downloads.
    qsizetype fileRequests() const
    {
        const auto all = lookup.requests();
        return std::count_if(all.begin(), all.end(),
                             [](const test::RecordedRequest& r) { return r.target.startsWith("/files/"); });
    }

    test::FakeLookupService lookup; // also the download host of the report files
    QList<ProgressCall> progress;
};

// One app with eight reports. Seven feed metrics of their own; the eighth, "App Store Web
// Traffic", has no instance list served and must be passed over without a problem.
TEST_F(AnalyticsReportsTest, ReadsEveryReportOfTheChainIntoRows)
{
    serveRequests("100", {request("r1")});
    serveReports("r1", {{"e1", AnalyticsReport::engagement},
                        {"d1", AnalyticsReport::downloads},
                        {"x1", AnalyticsReport::downloadsDetailed},
                        {"p1", AnalyticsReport::purchases},
                        {"s1", AnalyticsReport::sessions},
                        {"n1", AnalyticsReport::installsAndDeletions},
                        {"c1", AnalyticsReport::crashes},
                        {"o1", "App Store Web Traffic"}});
    serveInstances("e1", "DAILY", {{"ie1", "2024-05-02"}});
    serveInstances("d1", "DAILY", {{"id1", "2024-05-02"}});
    // The detailed downloads are the one report with lists at three granularities, each feeding
    // its own referrer metric. An empty list, as for the months, is no problem.
    serveInstances("x1", "DAILY", {{"ix1", "2024-05-02"}});
    serveInstances("x1", "WEEKLY", {{"iw1", "2024-05-06"}});
    serveInstances("x1", "MONTHLY", {});
    serveInstances("p1", "DAILY", {{"ip1", "2024-05-02"}});
    serveInstances("s1", "DAILY", {{"is1", "2024-05-02"}});
    serveInstances("n1", "DAILY", {{"in1", "2024-05-02"}});
    serveInstances("c1", "DAILY", {{"ic1", "2024-05-02"}});
    // Two files of one instance add up before anything is written.
    serveSegments("ie1", {file(engagementFile("2024-05-01", "12")), file(engagementFile("2024-05-01", "30"))});
    serveSegments("id1", {file(downloadsFile("2024-05-01", "6"))});
    serveSegments("ix1", {file(referrerFile("2024-05-01", "App referrer|com.example.blog", "3"))});
    serveSegments("iw1", {file(referrerFile("2024-04-29", "Web referrer|example.org", "9"))});
    serveSegments("ip1", {file(table({"Date", "Source Type", "Proceeds in USD"}, {{"2024-05-01", "App Store search", "1.995"}}))});
    serveSegments("is1", {file(table({"Date", "App Version", "Sessions", "Total Session Duration"},
                                     {{"2024-05-01", "2.1", "10", "600"}}))});
    serveSegments("in1", {file(table({"Date", "App Version", "Event", "Download Type", "App Download Date", "Counts"},
                                     {{"2024-05-01", "2.1", "Delete", "", "2024-04-20", "2"}}))});
    // The second file unpacks to nothing, and the instance still ends up among the done ones.
    serveSegments("ic1", {file(table({"Date", "App Version", "Crashes"}, {{"2024-05-01", "2.1", "1"}})), file("")});
    // Lets the referrer's bundle id be resolved to the name expected in referrerNames below.
    lookup.addApp(test::FakeLookupService::app(555, "com.example.blog"));

    EXPECT_TRUE(run({app("100", "Quill")}).isEmpty());

    const auto engagement = container->makeContext()->fetch(Query<DailyEngagement>());
    ASSERT_EQ(engagement.size(), 1u);
    EXPECT_EQ(engagement[0]->appleID, "100");
    EXPECT_EQ(engagement[0]->day, "2024-05-01");
    // 12 + 30 = 42 from the two files; their page views make 4 + 4 = 8.
    EXPECT_EQ(engagement[0]->impressions, 42);
    EXPECT_EQ(engagement[0]->searchImpressions, 42);
    EXPECT_EQ(engagement[0]->pageViews, 8);

    using Rows = QMap<QString, qint64>;
    EXPECT_EQ(breakdowns(Metric::impressionsSource), (Rows{{"100 2024-05-01 App Store search", 42}}));
    EXPECT_EQ(breakdowns(Metric::pageViewsTerritory), (Rows{{"100 2024-05-01 US", 8}}));
    EXPECT_EQ(breakdowns(Metric::downloadsDevice), (Rows{{"100 2024-05-01 iPhone", 6}}));
    EXPECT_EQ(breakdowns(Metric::downloadsProductPage), (Rows{{"100 2024-05-01 Product page", 6}}));
    EXPECT_EQ(breakdowns(Metric::downloadsReferrer),
              (Rows{{"100 2024-05-01 ", 0}, {"100 2024-05-01 App referrer|com.example.blog", 3}}));
    EXPECT_EQ(breakdowns(Metric::downloadsReferrerWeek),
              (Rows{{"100 2024-04-29 ", 0}, {"100 2024-04-29 Web referrer|example.org", 9}}));
    EXPECT_TRUE(breakdowns(Metric::downloadsReferrerMonth).isEmpty());
    // 1.995 dollars is 199.5 cents, which rounds to 200.
    EXPECT_EQ(breakdowns(Metric::proceedsSource), (Rows{{"100 2024-05-01 App Store search", 200}}));
    EXPECT_EQ(breakdowns(Metric::sessionSecondsVersion), (Rows{{"100 2024-05-01 2.1", 600}}));
    // Filed under the day of the download, April 20, with the day of the deletion as the key.
    EXPECT_EQ(breakdowns(Metric::deletionsDownloadDay), (Rows{{"100 2024-04-20 2024-05-01", 2}}));
    EXPECT_EQ(breakdowns(Metric::crashesVersion), (Rows{{"100 2024-05-01 2.1", 1}}));

    EXPECT_EQ(done(), QStringList({"ic1", "id1", "ie1", "in1", "ip1", "is1", "iw1", "ix1"}));
    EXPECT_EQ(stored("analyticsState"), (QMap<QString, QString>{{"100", "on"}}));
    EXPECT_EQ(stored("referrerNames"), (QMap<QString, QString>{{"com.example.blog", "blog"}}));
    // The files went without our token.
    for (const auto& request : lookup.requests())
        EXPECT_TRUE(request.header("Authorization").isEmpty());

    const QString label = dayLabel("2024-05-02");
    // One call as the app starts and one for each of its eight instances. Index 4 shows the order
    // of the reading: engagement, downloads and daily referrers come before the weekly instance of
    // May 6. The fraction stays 0 because it moves by app, not by instance.
    ASSERT_EQ(progress.size(), 9);
    EXPECT_EQ(progress[0], (ProgressCall{"Analytics · Quill", 0}));
    EXPECT_EQ(progress[1], (ProgressCall{"Analytics · Quill · " + label, 0}));
    EXPECT_EQ(progress[4], (ProgressCall{"Analytics · Quill · " + dayLabel("2024-05-06"), 0}));
}

TEST_F(AnalyticsReportsTest, AFailingDownloadDropsItsInstanceAndEndsOnlyThatApp)
{
    serveRequests("100", {request("r1")});
    serveReports("r1", {{"e1", AnalyticsReport::engagement},
                        {"d1", AnalyticsReport::downloads},
                        {"x1", AnalyticsReport::downloadsDetailed},
                        {"p1", AnalyticsReport::purchases}});
    serveInstances("e1", "DAILY", {{"ie1", "2024-05-02"}});
    serveInstances("d1", "DAILY", {{"id1", "2024-05-02"}});
    serveInstances("x1", "DAILY", {{"ix1", "2024-05-02"}, {"ix2", "2024-05-03"}});
    serveSegments("ie1", {file(engagementFile("2024-05-01", "5"))});
    serveSegments("id1", {file(downloadsFile("2024-05-01", "6"))});
    serveSegments("ix1", {file(referrerFile("2024-05-01", "Web referrer|one.example", "1"))});
    // An expired pre-signed link answers 403.
    serveSegments("ix2", {file(referrerFile("2024-05-02", "Web referrer|two.example", "2")),
                          Reply(403, "<Error><Code>AccessDenied</Code></Error>", "application/xml")});

    serveRequests("200", {request("r2")});
    serveReports("r2", {{"e2", AnalyticsReport::engagement}});
    serveInstances("e2", "DAILY", {{"ie2", "2024-05-02"}});
    serveSegments("ie2", {file(engagementFile("2024-05-01", "7"))});

    const QStringList problems = run({app("100", "Alpha"), app("200", "Beta")});

    EXPECT_EQ(problems, QStringList({"Alpha: A report file couldn't be downloaded (HTTP 403)."}));
    // The first file of ix2 arrived intact, yet its 2 is absent: an instance is written only once
    // all its files are in. What ix1 wrote before the failure stays.
    EXPECT_EQ(breakdowns(Metric::downloadsReferrer),
              (QMap<QString, qint64>{{"100 2024-05-01 ", 0}, {"100 2024-05-01 Web referrer|one.example", 1}}));
    // ix2 is missing from the list, and that is what makes the next run read it again.
    EXPECT_EQ(done(), QStringList({"id1", "ie1", "ie2", "ix1"}));
    // The app's later jobs were not read; the next app was.
    EXPECT_EQ(requestCount(instancesTarget("x1", "WEEKLY")), 0);
    EXPECT_EQ(requestCount(instancesTarget("p1", "DAILY")), 0);
    EXPECT_EQ(container->makeContext()->count(Query<DailyEngagement>().where(&DailyEngagement::appleID, QString("200"))), 1);
    // Alpha still counts as on, since its engagement report had an instance and a later failure
    // doesn't take that back.
    EXPECT_EQ(stored("analyticsState"), (QMap<QString, QString>{{"100", "on"}, {"200", "on"}}));

    // Next time the instance is read again, whole, and nothing read before is downloaded again.
    serveInstances("x1", "WEEKLY", {});
    serveInstances("x1", "MONTHLY", {});
    serveInstances("p1", "DAILY", {});
    serveSegments("ix2", {file(referrerFile("2024-05-02", "Web referrer|two.example", "2")),
                          file(referrerFile("2024-05-02", "Web referrer|two.example", "3"))});
    lookup.clearRequests();
    server.clearRequests();
    EXPECT_TRUE(run({app("100", "Alpha"), app("200", "Beta")}).isEmpty());
    // 2 + 3 = 5 from the two files, with nothing left over from the failed run.
    EXPECT_EQ(breakdowns(Metric::downloadsReferrer).value("100 2024-05-02 Web referrer|two.example"), 5);
    EXPECT_EQ(requestCount(segmentsTarget("ix1")), 0);
    // The two files of ix2; the other instances are done.
    EXPECT_EQ(fileRequests(), 2);
    EXPECT_EQ(done(), QStringList({"id1", "ie1", "ie2", "ix1", "ix2"}));
}

TEST_F(AnalyticsReportsTest, StateMovesFromOffToRequestedToOnAndARerunReadsNothing)
{
    // App 999 isn't among the apps read below, so its off day must come through the runs
    // untouched.
    settings->setValue("analyticsOffSince", QVariantMap{{"999", "2024-01-01"}});
    settings->sync();
    const QList<QJsonObject> apps = {app("100", "Quill")};

    serveRequests("100", {});
    EXPECT_TRUE(run(apps).isEmpty());
    // With no request there is nothing further down the chain to ask for.
    EXPECT_EQ(server.requests().size(), 1);
    EXPECT_EQ(stored("analyticsState"), (QMap<QString, QString>{{"100", "off"}}));
    EXPECT_EQ(stored("analyticsOffSince"), (QMap<QString, QString>{{"100", "2024-05-10"}, {"999", "2024-01-01"}}));

    // Two days later and still off: the stored day must stay the 10th and not move to the 12th.
    setNow(test::pacificTime(2024, 5, 12, 9));
    EXPECT_TRUE(run(apps).isEmpty());
    EXPECT_EQ(stored("analyticsOffSince").value("100"), "2024-05-10");

    // Requested, but Apple hasn't made the engagement report yet.
    serveRequests("100", {request("r1", false), request("r2")});
    serveReports("r1", {});
    serveReports("r2", {{"d1", AnalyticsReport::downloads}});
    server.clearRequests();
    EXPECT_TRUE(run(apps).isEmpty());
    EXPECT_EQ(stored("analyticsState"), (QMap<QString, QString>{{"100", "requested"}}));
    EXPECT_EQ(stored("analyticsOffSince"), (QMap<QString, QString>{{"999", "2024-01-01"}}));
    // While the engagement report is missing, no instance list is asked for, so the downloads wait
    // as well.
    EXPECT_EQ(requestCount(instancesTarget("d1", "DAILY")), 0);

    // An engagement report with no instance yet leaves it requested; the other jobs still run.
    serveReports("r2", {{"d1", AnalyticsReport::downloads}, {"e1", AnalyticsReport::engagement}});
    serveInstances("d1", "DAILY", {{"id1", "2024-05-11"}});
    serveInstances("e1", "DAILY", {});
    serveSegments("id1", {file(downloadsFile("2024-05-10", "1"))});
    EXPECT_TRUE(run(apps).isEmpty());
    EXPECT_EQ(stored("analyticsState"), (QMap<QString, QString>{{"100", "requested"}}));
    EXPECT_EQ(done(), QStringList({"id1"}));

    // The first engagement instance is what turns the state on.
    serveInstances("e1", "DAILY", {{"ie1", "2024-05-11"}});
    serveSegments("ie1", {file(engagementFile("2024-05-10", "3"))});
    EXPECT_TRUE(run(apps).isEmpty());
    EXPECT_EQ(stored("analyticsState"), (QMap<QString, QString>{{"100", "on"}}));
    EXPECT_EQ(done(), QStringList({"id1", "ie1"}));

    // Nothing new: every instance is done, so no segment list and no file, and the state holds.
    server.clearRequests();
    lookup.clearRequests();
    EXPECT_TRUE(run(apps).isEmpty());
    for (const auto& request : server.requests())
        EXPECT_FALSE(request.target.endsWith("/segments")) << request.target.toStdString();
    EXPECT_EQ(fileRequests(), 0);
    EXPECT_EQ(done(), QStringList({"id1", "ie1"}));
    EXPECT_EQ(stored("analyticsState"), (QMap<QString, QString>{{"100", "on"}}));
    // Just the call for the app itself, as no instance was left to read.
    EXPECT_EQ(progress, (QList<ProgressCall>{{"Analytics · Quill", 0}}));
}

TEST_F(AnalyticsReportsTest, EachFailingListEndsItsAppWithAProblem)
{
    struct Case
    {
        const char* what;
        QString failingTarget;
        // Empty where the failure leaves the app without a stored state.
        std::optional<QString> state; // of the failing app afterwards
    };
    // The further down the chain a list fails, the more is already known of the app: nothing
    // without its requests, "requested" once a live request is seen, "on" once an engagement
    // instance is listed.
    const Case cases[] = {
        {"request list", "/v1/apps/100/analyticsReportRequests", std::nullopt},
        {"report list", "/v1/analyticsReportRequests/r1/reports?limit=200", "requested"},
        {"instance list", instancesTarget("e1", "DAILY"), "requested"},
        {"segment list", segmentsTarget("ie1"), "on"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // Each case starts with an off day and no done list. Otherwise ie2, read in the case
        // before, would already count as done.
        settings->setValue("analyticsOffSince", QVariantMap{{"100", "2024-01-01"}});
        settings->remove("doneAnalyticsInstances.v7");
        settings->sync();
        for (const QString& appID : QStringList{"100", "200"}) {
            // The first digit of the app id names its whole chain: app 100 gets r1, e1 and ie1,
            // app 200 gets r2, e2 and ie2.
            serveRequests(appID, {request("r" + appID.left(1))});
            serveReports("r" + appID.left(1), {{"e" + appID.left(1), AnalyticsReport::engagement}});
            serveInstances("e" + appID.left(1), "DAILY", {{"ie" + appID.left(1), "2024-05-02"}});
            serveSegments("ie" + appID.left(1), {file(engagementFile("2024-05-01", "1"))});
        }
        // Has to come after the good replies, as it replaces one of them.
        server.on(c.failingTarget).reply(404, test::FakeAppStoreConnect::errorDocument(404, "NOT_FOUND", "gone"));

        const QStringList problems = run({app("100", "Alpha"), app("200", "Beta")});
        ASSERT_EQ(problems.size(), 1);
        EXPECT_TRUE(problems[0].startsWith("Alpha: ")) << problems[0].toStdString();
        // The app's name alone won't do; some text must follow it.
        EXPECT_GT(problems[0].size(), QString("Alpha: ").size());
        // Beta is read to the end whichever of Alpha's lists failed.
        EXPECT_EQ(done(), QStringList({"ie2"}));
        const auto state = stored("analyticsState");
        // Presence is checked first, because value() would return an empty string for an app
        // without a state.
        EXPECT_EQ(state.contains("100") ? std::optional(state.value("100")) : std::nullopt, c.state);
        EXPECT_EQ(state.value("200"), "on");
        // A failed request list leaves the app's off day alone; any state other than off drops it.
        EXPECT_EQ(stored("analyticsOffSince").contains("100"), !c.state.has_value());
    }
}

TEST_F(AnalyticsReportsTest, AStoppedRequestIsOffButItsReportsAreStillRead)
{
    serveRequests("100", {request("r1", true, true)});
    serveReports("r1", {{"e1", AnalyticsReport::engagement}});
    serveInstances("e1", "DAILY", {{"ie1", "2024-05-02"}});
    serveSegments("ie1", {file(engagementFile("2024-05-01", "2"))});

    EXPECT_TRUE(run({app("100", "Quill")}).isEmpty());
    // With an engagement instance a live request would be "on"; being stopped outweighs that,
    // though the instance is still read.
    EXPECT_EQ(stored("analyticsState"), (QMap<QString, QString>{{"100", "off"}}));
    EXPECT_EQ(done(), QStringList({"ie1"}));
}

TEST_F(AnalyticsReportsTest, WithoutTheDoneListDailyReferrersAreRebuilt)
{
    // Rows of an earlier reading, with no list of done instances beside them. The daily referrer
    // row is dropped and its metric filled from the files again, while the weekly row stays.
    context->insert(std::make_shared<DailyBreakdown>("100", "2024-04-01", Metric::downloadsReferrer, "Web referrer|old", 4));
    context->insert(std::make_shared<DailyBreakdown>("100", "2024-04-01", Metric::downloadsReferrerWeek, "Web referrer|old", 4));
    context->save();
    serveRequests("100", {request("r1")});
    serveReports("r1", {{"e1", AnalyticsReport::engagement}, {"x1", AnalyticsReport::downloadsDetailed}});
    serveInstances("e1", "DAILY", {});
    serveInstances("x1", "DAILY", {{"ix1", "2024-05-02"}});
    serveInstances("x1", "WEEKLY", {});
    serveInstances("x1", "MONTHLY", {});
    serveSegments("ix1", {file(referrerFile("2024-05-01", "Web referrer|new", "1"))});

    EXPECT_TRUE(run({app("100", "Quill")}).isEmpty());
    EXPECT_EQ(breakdowns(Metric::downloadsReferrer),
              (QMap<QString, qint64>{{"100 2024-05-01 ", 0}, {"100 2024-05-01 Web referrer|new", 1}}));
    EXPECT_EQ(breakdowns(Metric::downloadsReferrerWeek).size(), 1);
}

TEST_F(AnalyticsReportsTest, AStoreWithoutAnalyticsRowsReadsDoneInstancesAgain)
{
    struct Case
    {
        const char* what;
        QString metric; // of the one stored breakdown row
        bool readAgain;
    };
    // Rating rows share the table with the analytics rows but don't count as analytics, so a store
    // holding just those is treated as empty and its done list is not relied on.
    const Case cases[] = {
        {"only rating rows", Metric::ratingsTerritory, true},
        {"only rating star rows", Metric::ratingStarsTerritory, true},
        {"an analytics row", Metric::downloadsSource, false},
    };
    serveRequests("100", {request("r1")});
    serveReports("r1", {{"e1", AnalyticsReport::engagement}});
    serveInstances("e1", "DAILY", {{"ie1", "2024-05-02"}});
    serveSegments("ie1", {file(engagementFile("2024-05-01", "2"))});
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // Removes what the previous case's reading stored, which would itself count as analytics
        // rows.
        context->deleteAll(Query<DailyEngagement>());
        context->deleteAll(Query<DailyBreakdown>());
        context->insert(std::make_shared<DailyBreakdown>("100", "2024-04-01", c.metric, "US", 4));
        context->save();
        // The instance is marked done in each case, so whether its file is fetched again depends
        // on the stored row alone.
        settings->setValue("doneAnalyticsInstances.v7", QStringList{"ie1"});
        settings->sync();
        lookup.clearRequests();

        EXPECT_TRUE(run({app("100", "Quill")}).isEmpty());
        EXPECT_EQ(fileRequests(), c.readAgain ? 1 : 0);
        EXPECT_EQ(done(), QStringList({"ie1"}));
    }
}

TEST_F(AnalyticsReportsTest, NoAppsStillStoresAnEmptyStateAndResolvesNames)
{
    // A referrer left in the store by an earlier reading; its name is looked up even though no app
    // is read.
    context->insert(std::make_shared<DailyBreakdown>("100", "2024-04-01", Metric::downloadsReferrerMonth,
                                                     "App referrer|com.example.blog", 4));
    context->save();
    settings->setValue("analyticsState", QVariantMap{{"100", "on"}});
    settings->sync();

    EXPECT_TRUE(run({}).isEmpty());
    EXPECT_TRUE(server.requests().isEmpty());
    EXPECT_TRUE(progress.isEmpty());
    // Asks for the dictionary itself, since the old state must be replaced by an empty one and not
    // merely be absent.
    ASSERT_TRUE(Settings().dictionary("analyticsState").has_value());
    EXPECT_TRUE(Settings().dictionary("analyticsState")->isEmpty());
    // The lookup host has no such app, and the empty answer is stored as well.
    EXPECT_EQ(stored("referrerNames"), (QMap<QString, QString>{{"com.example.blog", ""}}));
}

TEST_F(AnalyticsReportsTest, ProgressUsesEachAppsShareAndAReportListedTwiceIsReadTwice)
{
    serveRequests("1", {});
    serveRequests("2", {request("r1"), request("r2")});
    serveRequests("3", {});
    // The same report under two requests: both readings write, the later one's values stay.
    serveReports("r1", {{"e1", AnalyticsReport::engagement}});
    serveReports("r2", {{"e2", AnalyticsReport::engagement}});
    serveInstances("e1", "DAILY", {{"ia", "2024-05-02"}});
    serveInstances("e2", "DAILY", {{"ib", "2024-05-03"}});
    serveSegments("ia", {file(engagementFile("2024-05-01", "40"))});
    serveSegments("ib", {file(engagementFile("2024-05-01", "35"))});

    EXPECT_TRUE(run({app("1", "One"), app("2", ""), app("3", "Three")}).isEmpty());
    // Each app starts at its index divided by the number of apps: 0, 1/3 and 2/3. Instances repeat
    // the fraction of their app. The second app has an empty name, which leaves the gap between
    // the separators.
    EXPECT_EQ(progress, (QList<ProgressCall>{{"Analytics · One", 0},
                                             {"Analytics · ", 1.0 / 3},
                                             {"Analytics ·  · " + dayLabel("2024-05-02"), 1.0 / 3},
                                             {"Analytics ·  · " + dayLabel("2024-05-03"), 1.0 / 3},
                                             {"Analytics · Three", 2.0 / 3}}));
    const auto engagement = container->makeContext()->fetch(Query<DailyEngagement>());
    ASSERT_EQ(engagement.size(), 1u);
    // 35 replaces 40 in the same row; the two readings don't add up to 75.
    EXPECT_EQ(engagement[0]->impressions, 35);
}

TEST(AnalyticsStepTest, DetailNamesProblemsOrOffAndWaitingApps)
{
    test::TempHome home;
    struct Case
    {
        QStringList problems;
        QVariant state;
        QString detail;
        bool ok;
    };
    // One "off" and two "requested" give "off for 1 app" and "2 waiting"; the plural starts at two
    // apps, and the "on" ones aren't mentioned. A missing state reads as "Every app", and so does
    // a dictionary with a value that isn't text, even beside a valid "off". Problems come before
    // the states and are what sets ok to false.
    const Case cases[] = {
        {{}, QVariantMap{{"1", "off"}, {"2", "requested"}, {"3", "requested"}},
         "Read; off for 1 app (Settings › Turn on), 2 waiting for Apple's first reports", true},
        {{}, QVariantMap{{"1", "off"}, {"2", "off"}, {"3", "off"}, {"4", "on"}}, "Read; off for 3 apps (Settings › Turn on)", true},
        {{}, QVariantMap{{"1", "requested"}}, "Read; 1 waiting for Apple's first reports", true},
        {{}, QVariantMap{{"1", "on"}}, "Every app", true},
        {{}, QVariant(), "Every app", true},
        {{}, QVariantMap{{"1", "off"}, {"2", 3}}, "Every app", true},
        {{"Quill: one", ": two"}, QVariantMap{{"1", "off"}}, "Missing for Quill: one; : two", false},
    };
    for (const Case& c : cases) {
        Settings settings;
        settings.setValue("analyticsState", c.state);
        const SyncStep step = analyticsStep(c.problems, settings);
        EXPECT_EQ(step, (SyncStep{"Analytics", c.detail, c.ok}));
    }
}

TEST(AnalyticsStepTest, OffSinceKeepsTheFirstOffDay)
{
    test::TempHome home;
    // 23:30 Pacific time is already May 11 in UTC, so the 2024-05-10 expected below shows that the
    // off day follows Pacific time.
    setClockForTesting([] { return test::pacificTime(2024, 5, 10, 23, 30); });
    Settings settings;
    settings.setValue("analyticsOffSince", QVariantMap{{"old", "2024-01-01"}, {"back", "2024-02-01"}, {"gone", "2024-03-01"}});
    saveAnalyticsState({{"old", "off"}, {"back", "on"}, {"new", "off"}, {"wait", "requested"}}, settings);
    // The clock is shared by the whole process, so it is given back at once.
    setClockForTesting({});

    EXPECT_EQ(readAnalyticsState(Settings()),
              (AnalyticsState{{"old", "off"}, {"back", "on"}, {"new", "off"}, {"wait", "requested"}}));
    const QVariantMap offSince = Settings().dictionary("analyticsOffSince").value_or(QVariantMap());
    // "old" keeps its first day and "new" gets the clock's day. "back" is on again and loses its
    // entry, "wait" gets none, and "gone", which the saved state doesn't mention, is left alone.
    EXPECT_EQ(offSince, (QVariantMap{{"old", "2024-01-01"}, {"new", "2024-05-10"}, {"gone", "2024-03-01"}}));

    // A stored value of another shape starts afresh.
    settings.setValue("analyticsOffSince", QVariantMap{{"x", 1}});
    setClockForTesting([] { return test::pacificTime(2024, 5, 11, 1); });
    saveAnalyticsState({{"new", "off"}}, settings);
    setClockForTesting({});
    EXPECT_EQ(Settings().dictionary("analyticsOffSince"), (QVariantMap{{"new", "2024-05-11"}}));
}

} // namespace
} // namespace qf
