/*
 * Checks the sales_report and finance_report tools against a fake App Store Connect: which request
 * a set of arguments turns into, and which sentence comes back when nothing is sent or the server
 * refuses. SetUp saves the server's credentials and gives it a default gzip report. A test then
 * calls a tool, and the target the server recorded is compared with one spelled out by salesPath
 * or financePath. Replies for a certain path must be registered before the call that asks for it.
 * Steps that remove the credentials come last in their tests, since the calls after them can't
 * reach the server.
 */
#include "LiveToolHarness.h"

#include "support/Gzip.h"

namespace qf {
namespace {

using namespace test;

// The target a sales request must have, compared as text, so the order of the parameters and the
// escaped brackets (%5B and %5D) count. A version goes between the sub type and the vendor number;
// without one the parameter is left out, not sent empty.
QString salesPath(const QString& frequency, const QString& type, const QString& subType, const QString& date,
                  const QString& version = {})
{
    QString path = "/v1/salesReports?filter%5Bfrequency%5D=" + frequency + "&filter%5BreportType%5D=" + type
                   + "&filter%5BreportSubType%5D=" + subType;
    if (!version.isEmpty())
        path += "&filter%5Bversion%5D=" + version;
    return path + "&filter%5BvendorNumber%5D=85012345&filter%5BreportDate%5D=" + date;
}

// The same for finance reports, where the month travels as reportDate.
QString financePath(const QString& type, const QString& region, const QString& month)
{
    return "/v1/financeReports?filter%5BreportType%5D=" + type + "&filter%5BregionCode%5D=" + region
           + "&filter%5BvendorNumber%5D=85012345&filter%5BreportDate%5D=" + month;
}

class ReportToolsTest : public LiveToolFixture
{
protected:
    void SetUp() override
    {
        LiveToolFixture::SetUp();
        // Needed for a request to go out at all: without saved credentials both tools answer that
        // Quillfen isn't connected.
        server.credentials().save();
        // Answers the paths that have no reply of their own, so the rows that expect success need
        // no set-up.
        server.setDefaultReply(Reply::gzip(gzip("Provider\tUnits\nAPPLE\t1\n")));
    }

    // The one request the call made, or "" when it made none.
    QString sentBy(const QString& tool, const QJsonObject& arguments, ToolOutcome* outcome = nullptr)
    {
        // Drops what earlier calls left, so the count below is for this call alone.
        server.clearRequests();
        const ToolOutcome result = call(tool, arguments);
        if (outcome)
            *outcome = result;
        const QStringList sent = targets(server);
        // None is allowed as well as one, because refused arguments must send nothing. Two
        // requests would be a failure even if the first had the right target.
        EXPECT_LE(sent.size(), 1);
        return sent.isEmpty() ? QString() : sent.first();
    }

    // A member, so each test starts with a new server, without another test's replies or requests.
    FakeAppStoreConnect server;
};

TEST_F(ReportToolsTest, SalesReportChecksItsArgumentsInOrder)
{
    struct Case
    {
        QJsonObject arguments;
        QString sent;     // "" when nothing goes out
        QString sentence; // the error, when nothing goes out
    };
    const QString typeSentence = "report_type and report_sub_type are words like SALES and SUMMARY.";
    const QString frequencySentence = "frequency is DAILY, WEEKLY, MONTHLY or YEARLY.";
    // Lower case is accepted and sent in capitals. Values that aren't text, like 5 or 20250304,
    // count as not given, but an empty sub type is refused. Only the daily report is shown to work
    // without a date: weekly without one is an error. The row with both a bad type and "hourly"
    // fixes the order, type before frequency.
    const Case cases[] = {
        {{}, salesPath("DAILY", "SALES", "SUMMARY", "2025-03-04"), {}},
        {{{"frequency", "weekly"}}, {}, "For WEEKLY, date looks like 2026-11-15 (a Sunday)."},
        {{{"frequency", "monthly"}, {"date", "2026-10"}}, salesPath("MONTHLY", "SALES", "SUMMARY", "2026-10"), {}},
        {{{"frequency", "monthly"}, {"date", "2026-10-01"}}, {}, "For MONTHLY, date looks like 2026-10."},
        {{{"frequency", "yearly"}, {"date", "2025"}}, salesPath("YEARLY", "SALES", "SUMMARY", "2025"), {}},
        {{{"frequency", "daily"}, {"date", "2025-3-04"}}, {}, "For DAILY, date looks like 2026-11-20."},
        {{{"report_type", "subscription_event"}}, salesPath("DAILY", "SUBSCRIPTION_EVENT", "SUMMARY", "2025-03-04"), {}},
        {{{"report_type", "SALES 2"}}, {}, typeSentence},
        {{{"report_type", "SALES2"}}, {}, typeSentence},
        {{{"report_sub_type", ""}}, {}, typeSentence},
        {{{"report_type", "bad type"}, {"frequency", "hourly"}}, {}, typeSentence},
        {{{"version", "1_3"}}, salesPath("DAILY", "SALES", "SUMMARY", "2025-03-04", "1_3"), {}},
        {{{"version", "1.3"}}, {}, "version looks like 1_0."},
        {{{"frequency", "hourly"}, {"date", "2025-03-04"}}, {}, frequencySentence},
        {{{"report_type", 5}, {"date", 20250304}}, salesPath("DAILY", "SALES", "SUMMARY", "2025-03-04"), {}},
    };
    for (const Case& c : cases) {
        ToolOutcome outcome;
        const QString sent = sentBy("sales_report", c.arguments, &outcome);
        // The rows have no names, so their arguments identify them in a failure message.
        const std::string shown = QJsonDocument(c.arguments).toJson(QJsonDocument::Compact).toStdString();
        EXPECT_EQ(sent, c.sent) << shown;
        // An empty target marks a refusal, which must set the error flag and give the exact
        // sentence. Otherwise the text must be the default report, already unpacked from gzip.
        if (c.sent.isEmpty()) {
            EXPECT_TRUE(outcome.error) << shown;
            EXPECT_EQ(outcome.text, c.sentence) << shown;
        } else {
            EXPECT_FALSE(outcome.error) << shown;
            EXPECT_EQ(outcome.text, "Provider\tUnits\nAPPLE\t1\n") << shown;
        }
    }
}

TEST_F(ReportToolsTest, SalesReportTellsWhyAReportIsMissing)
{
    const QString daily = salesPath("DAILY", "SALES", "SUMMARY", "2026-11-20");
    // Only this date gets the 404; another date would still get the default report.
    server.on(daily).reply(404, FakeAppStoreConnect::errorDocument(404, "NOT_FOUND", "no report"));
    const ToolOutcome missing = call("sales_report", {{"date", "2026-11-20"}});
    EXPECT_TRUE(missing.error);
    EXPECT_EQ(missing.text, "Apple has no daily SALES report for 2026-11-20: not published yet (a day's report "
                            "arrives the next day, Pacific time), no sales that period, or older than Apple keeps.");

    // Only a 404 is explained as a missing report. For this 400 the status and Apple's own detail
    // are passed on.
    server.on(salesPath("DAILY", "SALES", "SUMMARY", "2026-11-21"))
        .reply(400, FakeAppStoreConnect::errorDocument(400, "PARAMETER_ERROR.INVALID", "Invalid vendor."));
    EXPECT_EQ(call("sales_report", {{"date", "2026-11-21"}}).text,
              "App Store Connect returned HTTP 400. Apple says: Invalid vendor.");

    Credentials::remove();
    // The two calls above did send requests, so the list is emptied before checking that this one
    // sends none.
    server.clearRequests();
    EXPECT_EQ(call("sales_report").text, "Not connected to App Store Connect");
    EXPECT_TRUE(server.requests().isEmpty());
}

TEST_F(ReportToolsTest, FinanceReportChecksItsArgumentsInOrder)
{
    // In mid-January the default month has to cross the year: 2027-01-15 gives 2026-12.
    clock.set(QDateTime(QDate(2027, 1, 15), QTime(12, 0), Qt::UTC));
    const QString typeSentence = "report_type is FINANCIAL or FINANCE_DETAIL.";
    const QString regionSentence = "region is a two-character code like ZZ, Z1, US or EU.";
    const QString monthSentence = "month looks like 2026-10.";
    struct Case
    {
        QJsonObject arguments;
        QString sent;
        QString sentence;
    };
    // The default region depends on the type, ZZ for FINANCIAL and Z1 for FINANCE_DETAIL, and a
    // given region replaces it. The month is checked by shape, so 2026-13 is sent while 2026-1 is
    // refused. The last two rows have two faults each and fix the order: type, then region, then
    // month.
    const Case cases[] = {
        {{}, financePath("FINANCIAL", "ZZ", "2026-12"), {}},
        {{{"report_type", "finance_detail"}}, financePath("FINANCE_DETAIL", "Z1", "2026-12"), {}},
        {{{"report_type", "finance_detail"}, {"region", "zz"}}, financePath("FINANCE_DETAIL", "ZZ", "2026-12"), {}},
        {{{"region", "usa"}}, {}, regionSentence},
        {{{"region", "eu"}}, financePath("FINANCIAL", "EU", "2026-12"), {}},
        {{{"month", "2026-13"}}, financePath("FINANCIAL", "ZZ", "2026-13"), {}},
        {{{"month", "2026-1"}}, {}, monthSentence},
        {{{"month", "2026-10-01"}}, {}, monthSentence},
        {{{"report_type", "sales"}, {"month", "bad"}}, {}, typeSentence},
        {{{"region", "e"}, {"month", "bad"}}, {}, regionSentence},
    };
    for (const Case& c : cases) {
        ToolOutcome outcome;
        const QString sent = sentBy("finance_report", c.arguments, &outcome);
        const std::string shown = QJsonDocument(c.arguments).toJson(QJsonDocument::Compact).toStdString();
        EXPECT_EQ(sent, c.sent) << shown;
        // Ties the two together: an error exactly when nothing was sent.
        EXPECT_EQ(outcome.error, c.sent.isEmpty()) << shown;
        EXPECT_EQ(outcome.text, c.sent.isEmpty() ? c.sentence : QString("Provider\tUnits\nAPPLE\t1\n")) << shown;
    }

    // In a plain text body as well as gzip.
    server.on(financePath("FINANCIAL", "ZZ", "2026-11")).reply(200, "Start Date\tEnd Date\n", "text/plain");
    EXPECT_EQ(call("finance_report", {{"month", "2026-11"}}).text, "Start Date\tEnd Date\n");
}

TEST_F(ReportToolsTest, FinanceReportFailures)
{
    // Each failure has a month of its own, so one reply can't answer another's call.
    server.on(financePath("FINANCIAL", "ZZ", "2025-01"))
        .reply(403, FakeAppStoreConnect::errorDocument(403, "FORBIDDEN_ERROR", "The API key in use does not allow this request"));
    // Apple's detail is replaced here by a sentence that names the roles and points to the other
    // tools.
    EXPECT_EQ(call("finance_report", {{"month", "2025-01"}}).text,
              "This key's role can't read finance reports: Apple gives them only to keys with the Finance or Admin "
              "role, and Quillfen's key usually has Sales and Reports + Developer. For proceeds, use sales_summary "
              "or sales_report.");
    // The body is empty, as it is for the 429 below, so the sentence has to come from the status
    // alone.
    server.on(financePath("FINANCIAL", "ZZ", "2025-02")).reply(404, "");
    EXPECT_EQ(call("finance_report", {{"month", "2025-02"}}).text,
              "Apple has no FINANCIAL report for 2025-02 in region ZZ: a fiscal month's report arrives in the first "
              "days of the next month.");
    server.on(financePath("FINANCIAL", "ZZ", "2025-03")).reply(429, "");
    EXPECT_EQ(call("finance_report", {{"month", "2025-03"}}).text, "Apple's rate limit: try again in a minute.");

    // The three calls above reached the server. From here on none may, and the check at the end
    // covers both the demo call and the unconnected one.
    server.clearRequests();
    // The credentials are still saved at this point, so it is demo mode alone that stops the
    // request.
    startController(true);
    EXPECT_EQ(call("finance_report").text,
              "Demo mode has no App Store Connect key, so this tool has nothing live to read. Quillfen's own tools "
              "(portfolio, reviews, sales_summary, …) answer from the demo data.");
    startController(false);
    Credentials::remove();
    // The type is wrong as well, yet the answer is about the connection: that is checked before
    // the arguments.
    EXPECT_EQ(call("finance_report", {{"report_type", "bad"}}).text,
              "Quillfen isn't connected to App Store Connect. Connect a key in Quillfen first.");
    EXPECT_TRUE(server.requests().isEmpty());
}

} // namespace
} // namespace qf
