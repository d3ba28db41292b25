#include "connect/ASCClient.h"
#include "connect/Credentials.h"
#include "platform/HttpClient.h"
#include "store/DayKey.h"
#include "support/FakeAppStoreConnect.h"
#include "support/Gzip.h"
#include "support/TempHome.h"

#include <gtest/gtest.h>

#include <optional>
#include <ostream>

namespace qf {

void PrintTo(const Credentials::Problem& problem, std::ostream* out)
{
    *out << "(step " << int(problem.step) << ", \"" << problem.message.toStdString() << "\")";
}

namespace {

using test::FakeAppStoreConnect;
using test::Reply;
using Problem = Credentials::Problem;
using Step = Credentials::Step;

const QString kAppsPath = "/v1/apps?limit=1";
const QString kNotAKey = "This file isn't an App Store Connect key.";
const QString kKeyRejected = "Apple didn't accept this key. The Key ID must match the file name, and the Issuer ID "
                             "must come from the same Team Keys page.";
const QString kVendor = "That vendor number isn't on this account.";
const QString kRole = "This key's role can't read sales. Make a new key with the Sales and Reports access.";
const QString kTrouble = "App Store Connect is having trouble right now. Try again later.";
const QString kLimited = "Apple is limiting how often apps can ask for data right now. Try again in a few minutes.";

Reply reply(int status, const QByteArray& body = "{}")
{
    return Reply(status, body);
}

class CredentialsCheckTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        ASCClient::setSleeperForTesting([](std::chrono::milliseconds, std::stop_token) {});
    }
    void TearDown() override { ASCClient::setSleeperForTesting({}); }

    QString salesPath() const
    {
        return "/v1/salesReports?filter%5Bfrequency%5D=DAILY&filter%5BreportType%5D=SALES"
               "&filter%5BreportSubType%5D=SUMMARY&filter%5BvendorNumber%5D="
            + m_server.credentials().vendorNumber + "&filter%5BreportDate%5D=" + shiftDay(todayKey(), -3);
    }

    test::TempHome m_home;
    FakeAppStoreConnect m_server;
};

TEST_F(CredentialsCheckTest, MapsEachAnswerToTheStepToFix)
{
    const QByteArray noApps = m_server.document({});
    struct Case
    {
        const char* label;
        Reply apps;
        Reply sales;
        std::optional<Problem> expected;
        int requests;
    };
    const Case cases[] = {
        {"works", reply(200, noApps), Reply::gzip(test::gzip("Provider\tUnits\n")), std::nullopt, 2},
        {"no sales that day", reply(200, noApps), reply(404), std::nullopt, 2},
        {"report gone", reply(200, noApps), reply(410), std::nullopt, 2},
        {"401 on apps", reply(401), reply(404), Problem{Step::key, kKeyRejected}, 3},
        {"403 on apps", reply(403), reply(404), Problem{Step::key, kRole}, 1},
        {"429 on apps", reply(429), reply(404), Problem{Step::connection, kLimited}, 1},
        {"503 on apps", reply(503), reply(404), Problem{Step::connection, kTrouble}, 3},
        {"vendor on 400", reply(200, noApps), reply(400, R"({"detail": "Invalid vendor number"})"),
         Problem{Step::vendor, kVendor}, 2},
        {"VENDOR on 403", reply(200, noApps), reply(403, "NO ACCESS FOR VENDOR 85012345"),
         Problem{Step::vendor, kVendor}, 2},
        {"Vendor on 500", reply(200, noApps), reply(500, "Vendor lookup failed"), Problem{Step::vendor, kVendor}, 4},
        {"401 on sales mentioning vendor", reply(200, noApps), reply(401, "vendor"), Problem{Step::key, kKeyRejected},
         4},
        {"403 on sales", reply(200, noApps), reply(403, R"({"detail": "not allowed"})"), Problem{Step::key, kRole}, 2},
        {"400 on sales", reply(200, noApps), reply(400, "bad"),
         Problem{Step::connection, "App Store Connect sent an unexpected error (code 400)."}, 2},
        {"sales not gzip", reply(200, noApps), reply(200, "plain text"),
         Problem{Step::connection, "A report file couldn't be read."}, 2},
    };
    for (const Case& c : cases) {
        m_server.clearRequests();
        m_server.on(kAppsPath).reply(c.apps);
        m_server.on(salesPath()).reply(c.sales);
        EXPECT_EQ(Credentials::check(m_server.credentials()), c.expected) << c.label;
        EXPECT_EQ(m_server.requests().size(), c.requests) << c.label;
    }
}

TEST_F(CredentialsCheckTest, AKeyThatApplesServerRefusesIsAKeyProblem)
{
    // The server itself refuses the token: a Key ID that isn't the key's.
    Credentials credentials = m_server.credentials();
    credentials.keyID = "WRONGKEY99";
    m_server.on(kAppsPath).reply(reply(200, m_server.document({})));
    EXPECT_EQ(Credentials::check(credentials), (Problem{Step::key, kKeyRejected}));
    EXPECT_EQ(m_server.requests(kAppsPath).size(), 3);
}

TEST_F(CredentialsCheckTest, BadKeyTextOrVendorNumberIsRefusedWithoutARequest)
{
    const QString badKeys[] = {
        "",
        "not a key file",
        "-----BEGIN PRIVATE KEY-----\nAAAA\n-----END PRIVATE KEY-----\n",
        m_server.credentials().p8.left(m_server.credentials().p8.size() / 2),
    };
    for (const QString& p8 : badKeys) {
        Credentials credentials = m_server.credentials();
        credentials.p8 = p8;
        EXPECT_EQ(Credentials::check(credentials), (Problem{Step::key, kNotAKey}));
    }
    for (const QString& vendorNumber : {QString(), QString("8501 2345"), QString("85012345&filter=1"),
                                        QString("123456789012345678901")}) {
        Credentials credentials = m_server.credentials();
        credentials.vendorNumber = vendorNumber;
        EXPECT_EQ(Credentials::check(credentials), (Problem{Step::vendor, kVendor})) << vendorNumber.toStdString();
    }
    EXPECT_TRUE(m_server.requests().isEmpty());
}

TEST_F(CredentialsCheckTest, NoConnectionGivesTheTransportSentence)
{
    const Credentials credentials = m_server.credentials();
    QString closedAddress;
    {
        FakeAppStoreConnect gone; // its port is closed once it is destroyed
        closedAddress = gone.baseAddress();
    }
    qputenv("QUILLFEN_ASC_URL", closedAddress.toLatin1());

    QString transportSentence;
    try {
        ASCClient::fromCredentials(credentials).getPage(kAppsPath);
    } catch (const TransportError& error) {
        transportSentence = QString::fromUtf8(error.what());
    }
    ASSERT_FALSE(transportSentence.isEmpty());
    EXPECT_EQ(Credentials::check(credentials), (Problem{Step::connection, transportSentence}));
    qputenv("QUILLFEN_ASC_URL", m_server.baseAddress().toLatin1());
}

} // namespace
} // namespace qf
