#include "connect/ASCClient.h"
#include "connect/ASCError.h"
#include "support/FakeAppStoreConnect.h"
#include "support/Gzip.h"
#include "support/TempHome.h"

#include <httplib.h>

#include <gtest/gtest.h>

#include <chrono>
#include <mutex>
#include <optional>
#include <stdexcept>
#include <thread>
#include <vector>

namespace qf {
namespace {

using test::FakeAppStoreConnect;
using test::Reply;

const QByteArray kReport = "Provider\tSKU\tUnits\nAPPLE\tquill.pro\t3\n";

QString salesPath(const QString& vendor, const std::optional<QString>& version, const QString& reportDate)
{
    return QStringLiteral("/v1/salesReports?filter%5Bfrequency%5D=DAILY&filter%5BreportType%5D=SALES"
                          "&filter%5BreportSubType%5D=SUMMARY")
        + (version ? QStringLiteral("&filter%5Bversion%5D=") + *version : QString())
        + QStringLiteral("&filter%5BvendorNumber%5D=") + vendor + QStringLiteral("&filter%5BreportDate%5D=")
        + reportDate;
}

class ReportDownloadsTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        ASCClient::setSleeperForTesting([this](std::chrono::milliseconds wait, std::stop_token) {
            std::lock_guard lock(m_waitsMutex);
            m_waits.push_back(wait);
        });
    }
    void TearDown() override { ASCClient::setSleeperForTesting({}); }

    ASCClient client(const QString& vendorNumber) const
    {
        Credentials credentials = m_server.credentials();
        credentials.vendorNumber = vendorNumber;
        return ASCClient::fromCredentials(credentials);
    }
    ASCClient client() const { return ASCClient::fromCredentials(m_server.credentials()); }
    QString vendor() const { return m_server.credentials().vendorNumber; }

    std::optional<QString> dailySales(const std::optional<QString>& version = std::nullopt) const
    {
        return client().salesReport("SALES", "SUMMARY", "DAILY", version, "2024-05-01");
    }

    test::TempHome m_home;
    FakeAppStoreConnect m_server;
    std::mutex m_waitsMutex;
    std::vector<std::chrono::milliseconds> m_waits;
};

TEST_F(ReportDownloadsTest, SalesReportAsksForTheVersionOnlyWhenGiven)
{
    for (const std::optional<QString>& version : {std::optional<QString>(), std::optional<QString>("1_3")}) {
        const QString path = salesPath(vendor(), version, "2024-05-01");
        m_server.on(path).reply(Reply::gzip(test::gzip(kReport)));
        EXPECT_EQ(dailySales(version), QString::fromUtf8(kReport)) << path.toStdString();
        EXPECT_EQ(m_server.requests(path).size(), 1) << path.toStdString();
    }
    EXPECT_EQ(m_server.requests().size(), 2);
}

TEST_F(ReportDownloadsTest, QueryValuesArePercentEncoded)
{
    // A value can't smuggle in a filter of its own.
    const QString date = "2024-05-01&filter[vendorNumber]=1 2";
    const QString path = salesPath(vendor(), std::nullopt, "2024-05-01%26filter%5BvendorNumber%5D%3D1%202");
    m_server.on(path).reply(Reply::gzip(test::gzip(kReport)));
    EXPECT_EQ(client().salesReport("SALES", "SUMMARY", "DAILY", std::nullopt, date), QString::fromUtf8(kReport));
    ASSERT_EQ(m_server.requests().size(), 1);
    EXPECT_EQ(m_server.requests().first().target, path);
}

TEST_F(ReportDownloadsTest, MissingReportGivesNothingAfterOneRequest)
{
    for (const int status : {404, 410}) {
        m_server.clearRequests();
        m_server.on(salesPath(vendor(), std::nullopt, "2024-05-01")).reply(status, "{\"errors\": []}");
        EXPECT_EQ(dailySales(), std::nullopt) << status;
        EXPECT_EQ(m_server.requests().size(), 1) << status;
    }
    EXPECT_TRUE(m_waits.empty());
}

TEST_F(ReportDownloadsTest, OtherStatusesThrowWithTheWholePathAndApplesAnswer)
{
    const QString path = salesPath(vendor(), std::nullopt, "2024-05-01");
    // Apple's answer with an invalid UTF-8 byte, which must come through repaired.
    const QByteArray body = R"({"errors": [{"status": "400", "detail": "Invalid vendor number )" "\xff" R"("}]})";
    struct Case
    {
        int status;
        int requests;
    };
    for (const Case c : {Case{400, 1}, Case{429, 1}, Case{503, 3}}) {
        m_server.clearRequests();
        m_waits.clear();
        m_server.on(path).reply(c.status, body);
        try {
            dailySales();
            ADD_FAILURE() << c.status << ": no error";
        } catch (const ASCError& error) {
            EXPECT_EQ(error.code, c.status);
            EXPECT_EQ(error.path, path);
            EXPECT_EQ(error.message, QString::fromUtf8(body));
            EXPECT_TRUE(error.message.endsWith(QStringLiteral("Invalid vendor number \uFFFD\"}]}"))) << c.status;
        }
        EXPECT_EQ(m_server.requests().size(), c.requests) << c.status;
    }
    // Only the 503 was retried, after 2 and then 4 seconds.
    EXPECT_EQ(m_waits, (std::vector<std::chrono::milliseconds>{std::chrono::seconds(2), std::chrono::seconds(4)}));
}

TEST_F(ReportDownloadsTest, SalesBodyIsAlwaysReadAsGzip)
{
    m_server.on(salesPath(vendor(), std::nullopt, "2024-05-01")).reply(200, kReport, "text/plain");
    EXPECT_THROW(dailySales(), std::runtime_error);
}

TEST_F(ReportDownloadsTest, FinanceReportInflatesGzipAndPassesPlainTextOn)
{
    const QString path = "/v1/financeReports?filter%5BreportType%5D=FINANCIAL&filter%5BregionCode%5D=ZZ"
                         "&filter%5BvendorNumber%5D="
        + vendor() + "&filter%5BreportDate%5D=2024-04";
    const QByteArray plainWithBadByte = kReport + "\xc3(\n";
    struct Case
    {
        const char* label;
        Reply reply;
        std::optional<QString> expected;
    };
    const Case cases[] = {
        {"gzip", Reply::gzip(test::gzip(kReport)), QString::fromUtf8(kReport)},
        {"plain", Reply(200, plainWithBadByte, "text/plain"), QString::fromUtf8(kReport) + QChar(0xfffd) + "(\n"},
        {"missing", Reply(404, "{}"), std::nullopt},
        {"gone", Reply(410, "{}"), std::nullopt},
    };
    for (const Case& c : cases) {
        m_server.on(path).reply(c.reply);
        EXPECT_EQ(client().financeReport("2024-04", "ZZ", "FINANCIAL"), c.expected) << c.label;
    }
    m_server.on(path).reply(403, "forbidden");
    try {
        client().financeReport("2024-04", "ZZ", "FINANCIAL");
        ADD_FAILURE() << "no error";
    } catch (const ASCError& error) {
        EXPECT_EQ(error.code, 403);
        EXPECT_EQ(error.path, path);
        EXPECT_EQ(error.message, "forbidden");
    }
}

TEST_F(ReportDownloadsTest, InvalidVendorNumberIsRefusedBeforeAnyRequest)
{
    const QString refused[] = {"", "123456789012345678901", "8501 2345", "85012345&x=1", "8501/2345",
                               QString::fromUtf8("\xef\xbc\x98\xef\xbc\x95"), "85012345\n"};
    for (const QString& vendorNumber : refused) {
        EXPECT_THROW(client(vendorNumber).salesReport("SALES", "SUMMARY", "DAILY", std::nullopt, "2024-05-01"),
                     std::runtime_error)
            << vendorNumber.toStdString();
        EXPECT_THROW(client(vendorNumber).financeReport("2024-04", "ZZ", "FINANCIAL"), std::runtime_error)
            << vendorNumber.toStdString();
    }
    EXPECT_TRUE(m_server.requests().isEmpty());

    const QString longest = "A1b2C3d4E5f6G7h8I9j0";
    m_server.on(salesPath(longest, std::nullopt, "2024-05-01")).reply(404);
    EXPECT_EQ(client(longest).salesReport("SALES", "SUMMARY", "DAILY", std::nullopt, "2024-05-01"), std::nullopt);
    EXPECT_EQ(m_server.requests().size(), 1);
}

// A download host: pre-signed addresses need no token, so this one takes any request.
class DownloadHost
{
public:
    DownloadHost()
    {
        m_server.Get(".*", [this](const httplib::Request& request, httplib::Response& response) {
            {
                std::lock_guard lock(m_mutex);
                m_sawAuthorization = m_sawAuthorization || request.has_header("Authorization");
            }
            if (request.path == "/plain")
                response.set_content("Date\tUnits\n2024-05-01\t\xff" "3\n", "text/plain");
            else if (request.path == "/gz")
                response.set_content(test::gzip(kReport).toStdString(), "application/octet-stream");
            else if (request.path == "/broken.gz")
                response.set_content(std::string("\x1f\x8b\x08\x01" "garbage and more garbage"), "application/octet-stream");
            else {
                response.status = 403;
                response.set_content("<Error>AccessDenied</Error>", "application/xml");
            }
        });
        m_port = m_server.bind_to_any_port("127.0.0.1");
        m_thread = std::thread([this] { m_server.listen_after_bind(); });
        while (!m_server.is_running())
            std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
    ~DownloadHost()
    {
        m_server.stop();
        m_thread.join();
    }
    DownloadHost(const DownloadHost&) = delete;
    DownloadHost& operator=(const DownloadHost&) = delete;

    QString url(const QString& pathAndQuery) const
    {
        return QStringLiteral("http://127.0.0.1:%1%2").arg(m_port).arg(pathAndQuery);
    }
    bool sawAuthorization()
    {
        std::lock_guard lock(m_mutex);
        return m_sawAuthorization;
    }

private:
    httplib::Server m_server;
    std::thread m_thread;
    int m_port = 0;
    std::mutex m_mutex;
    bool m_sawAuthorization = false;
};

TEST_F(ReportDownloadsTest, DownloadTextReadsGzipAndPlainBodiesWithoutOurToken)
{
    DownloadHost host;
    EXPECT_EQ(client().downloadText(host.url("/gz?X-Amz-Signature=abc")), QString::fromUtf8(kReport));
    EXPECT_EQ(client().downloadText(host.url("/plain")), QString("Date\tUnits\n2024-05-01\t") + QChar(0xfffd) + "3\n");
    EXPECT_THROW(client().downloadText(host.url("/broken.gz")), std::runtime_error);
    EXPECT_FALSE(host.sawAuthorization());
}

TEST_F(ReportDownloadsTest, DownloadErrorNamesTheStatusButNotTheAddress)
{
    DownloadHost host;
    const QString url = host.url("/denied?X-Amz-Credential=AKIDEXAMPLE&X-Amz-Signature=f00d");
    try {
        client().downloadText(url);
        ADD_FAILURE() << "no error";
    } catch (const DownloadError& error) {
        EXPECT_STREQ(error.what(), "A report file couldn't be downloaded (HTTP 403).");
        EXPECT_EQ(userMessage(error), "A report file couldn't be downloaded (HTTP 403).");
    }
}

} // namespace
} // namespace qf
