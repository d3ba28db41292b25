#include "connect/ASCClient.h"
#include "connect/ASCError.h"
#include "connect/SigningKey.h"
#include "platform/HttpClient.h"
#include "platform/SecretStore.h"
#include "support/FakeAppStoreConnect.h"
#include "support/TempHome.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QSet>

#include <openssl/evp.h>
#include <openssl/pem.h>

#include <gtest/gtest.h>

#include <chrono>
#include <future>
#include <mutex>
#include <thread>
#include <vector>

namespace qf {
namespace {

using namespace std::chrono_literals;
using test::FakeAppStoreConnect;
using test::Reply;

qint64 nowSeconds()
{
    return std::chrono::duration_cast<std::chrono::seconds>(std::chrono::system_clock::now().time_since_epoch())
        .count();
}

QJsonObject resource(const QString& type, const QString& id)
{
    return QJsonObject{{QStringLiteral("type"), type}, {QStringLiteral("id"), id}};
}

QStringList ids(const QList<QJsonObject>& resources)
{
    QStringList result;
    for (const QJsonObject& object : resources)
        result.append(object.value("id").toString());
    return result;
}

class ASCClientTest : public ::testing::Test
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

    ASCClient client() const { return ASCClient::fromCredentials(m_server.credentials()); }
    std::vector<std::chrono::milliseconds> waits()
    {
        std::lock_guard lock(m_waitsMutex);
        return m_waits;
    }
    QStringList targets() const
    {
        QStringList result;
        for (const auto& request : m_server.requests())
            result.append(request.target);
        return result;
    }

    test::TempHome m_home;
    FakeAppStoreConnect m_server;
    std::mutex m_waitsMutex;
    std::vector<std::chrono::milliseconds> m_waits;
};

// ---- tokens

TEST_F(ASCClientTest, TokenHasTheHeaderAndClaimsAndVerifies)
{
    const qint64 before = nowSeconds();
    const QString token = client().token();
    const qint64 after = nowSeconds();

    // base64url without padding: nothing outside the URL-safe alphabet.
    for (QChar c : token)
        ASSERT_TRUE(c.isLetterOrNumber() || c == u'-' || c == u'_' || c == u'.')
            << "unexpected character " << int(c.unicode());

    const auto parts = test::decodeToken(token);
    ASSERT_TRUE(parts.has_value());
    const Credentials credentials = m_server.credentials();
    EXPECT_EQ(parts->header, (QJsonObject{{"alg", "ES256"}, {"kid", credentials.keyID}, {"typ", "JWT"}}));
    EXPECT_EQ(parts->claims.size(), 4);
    EXPECT_EQ(parts->claims.value("iss").toString(), credentials.issuerID);
    EXPECT_EQ(parts->claims.value("aud").toString(), QStringLiteral("appstoreconnect-v1"));
    const qint64 iat = parts->claims.value("iat").toInteger();
    EXPECT_GE(iat, before - 60);
    EXPECT_LE(iat, after - 60);
    EXPECT_EQ(parts->claims.value("exp").toInteger() - iat, 1200);

    // Compact JSON with integer times.
    const QByteArray claimsText =
        QByteArray::fromBase64(token.split(u'.')[1].toLatin1(), QByteArray::Base64UrlEncoding);
    EXPECT_FALSE(claimsText.contains(' ') || claimsText.contains('\n'));
    EXPECT_TRUE(claimsText.contains("\"iat\":" + QByteArray::number(iat) + ','));

    EXPECT_EQ(parts->signature.size(), 64);
    EXPECT_TRUE(m_server.keyPair().verify(parts->signingInput, parts->signature));
    EXPECT_FALSE(test::tokenProblem(token, m_server.keyPair(), credentials.keyID, credentials.issuerID).has_value());
}

// Every signature is fresh; about one in a hundred has an r or s with a leading zero byte,
// which the raw form must keep as padding for the signature to verify.
TEST_F(ASCClientTest, ThousandTokensInARowAllVerify)
{
    const ASCClient signer = client();
    QSet<QByteArray> signatures;
    int failures = 0;
    for (int i = 0; i < 1000; ++i) {
        const auto parts = test::decodeToken(signer.token());
        ASSERT_TRUE(parts.has_value());
        if (parts->signature.size() != 64 || !m_server.keyPair().verify(parts->signingInput, parts->signature))
            ++failures;
        signatures.insert(parts->signature);
    }
    EXPECT_EQ(failures, 0);
    EXPECT_EQ(signatures.size(), 1000);
}

// ---- keys

enum class KeyForm { pkcs8, sec1, publicOnly, encrypted };

QString pemOf(EVP_PKEY* key, KeyForm form)
{
    BIO* bio = BIO_new(BIO_s_mem());
    switch (form) {
    case KeyForm::pkcs8: PEM_write_bio_PrivateKey(bio, key, nullptr, nullptr, 0, nullptr, nullptr); break;
    case KeyForm::sec1: PEM_write_bio_PrivateKey_traditional(bio, key, nullptr, nullptr, 0, nullptr, nullptr); break;
    case KeyForm::publicOnly: PEM_write_bio_PUBKEY(bio, key); break;
    case KeyForm::encrypted:
        PEM_write_bio_PKCS8PrivateKey(bio, key, EVP_aes_256_cbc(), "secret", 6, nullptr, nullptr);
        break;
    }
    char* data = nullptr;
    const long length = BIO_get_mem_data(bio, &data);
    QString pem = QString::fromLatin1(data, static_cast<qsizetype>(length));
    BIO_free(bio);
    return pem;
}

QString generatedPem(const char* type, const char* curve, KeyForm form)
{
    EVP_PKEY* key = curve ? EVP_PKEY_Q_keygen(nullptr, nullptr, type, curve)
                          : EVP_PKEY_Q_keygen(nullptr, nullptr, type, static_cast<size_t>(1024));
    QString pem = pemOf(key, form);
    EVP_PKEY_free(key);
    return pem;
}

TEST_F(ASCClientTest, OnlyP256PrivateKeysInPemAreAccepted)
{
    EVP_PKEY* p256 = EVP_PKEY_Q_keygen(nullptr, nullptr, "EC", "P-256");
    const QString sec1 = pemOf(p256, KeyForm::sec1);
    const QString publicOnly = pemOf(p256, KeyForm::publicOnly);
    const QString encrypted = pemOf(p256, KeyForm::encrypted);
    EVP_PKEY_free(p256);
    const QString valid = m_server.credentials().p8;

    EXPECT_TRUE(SigningKey::isValidPem(valid));
    EXPECT_TRUE(SigningKey::isValidPem(sec1));

    struct Case
    {
        const char* name;
        QString p8;
    };
    const Case refused[] = {
        {"empty", QString()},
        {"not PEM", QStringLiteral("hello")},
        {"truncated", valid.left(valid.size() / 2)},
        {"public key only", publicOnly},
        {"encrypted", encrypted},
        {"P-384", generatedPem("EC", "P-384", KeyForm::pkcs8)},
        {"Ed25519", generatedPem("ED25519", nullptr, KeyForm::pkcs8)},
        {"RSA", generatedPem("RSA", nullptr, KeyForm::pkcs8)},
    };
    for (const Case& c : refused) {
        SCOPED_TRACE(c.name);
        EXPECT_FALSE(SigningKey::isValidPem(c.p8));
        Credentials credentials = m_server.credentials();
        credentials.p8 = c.p8;
        try {
            ASCClient::fromCredentials(credentials);
            ADD_FAILURE() << "accepted";
        } catch (const KeyParseError& error) {
            const QString text = QString::fromUtf8(error.what());
            EXPECT_EQ(text, QStringLiteral("The stored key isn't a valid App Store Connect key."));
        }
    }
    EXPECT_TRUE(m_server.requests().isEmpty());
}

TEST_F(ASCClientTest, FromKeychainReadsTheStoredKeyEveryTime)
{
    const auto store = std::make_shared<MemorySecretStore>();
    setSecretStoreForTesting(store);
    EXPECT_THROW(ASCClient::fromKeychain(), NotConnectedError);

    m_server.credentials().save();
    const ASCClient stored = ASCClient::fromKeychain();
    EXPECT_EQ(stored.keyID(), m_server.credentials().keyID);
    EXPECT_EQ(stored.issuerID(), m_server.credentials().issuerID);
    EXPECT_EQ(stored.vendorNumber(), m_server.credentials().vendorNumber);
    m_server.on("/v1/apps?limit=1").reply(200, m_server.document({resource("apps", "1")}));
    EXPECT_EQ(ids(stored.getPage("/v1/apps?limit=1")), QStringList{"1"});
    ASSERT_EQ(m_server.requests().size(), 1);
    EXPECT_TRUE(m_server.requests()[0].tokenAccepted);

    // Locked, the keyring may well hold the key: that is no "not connected".
    store->setLocked(true);
    EXPECT_THROW(ASCClient::fromKeychain(), KeyringLockedError);
    store->setLocked(false);

    Credentials broken = m_server.credentials();
    broken.p8 = QStringLiteral("-----BEGIN PRIVATE KEY-----\nAAAA\n-----END PRIVATE KEY-----\n");
    broken.save();
    EXPECT_THROW(ASCClient::fromKeychain(), KeyParseError);

    Credentials::remove();
    EXPECT_THROW(ASCClient::fromKeychain(), NotConnectedError);
    setSecretStoreForTesting(nullptr);
}

// ---- send and its retries

TEST_F(ASCClientTest, SendCarriesTheTokenAndTheAcceptHeader)
{
    m_server.on("/v1/apps?limit=1").reply(200, "{\"data\":[]}");
    const ASCClient::Response answer = client().send("/v1/apps?limit=1", QStringLiteral("application/a-gzip"));
    EXPECT_EQ(answer.status, 200);
    EXPECT_EQ(answer.body, QByteArray("{\"data\":[]}"));
    const auto requests = m_server.requests();
    ASSERT_EQ(requests.size(), 1);
    EXPECT_EQ(requests[0].method, QStringLiteral("GET"));
    EXPECT_EQ(requests[0].target, QStringLiteral("/v1/apps?limit=1"));
    EXPECT_EQ(requests[0].header("Accept"), QByteArray("application/a-gzip"));
    EXPECT_TRUE(requests[0].tokenAccepted);
}

TEST_F(ASCClientTest, RetriesOnly401And5xxAtMostThreeTimes)
{
    struct Case
    {
        const char* name;
        QList<int> answers;
        int status;
        int requests;
        std::vector<std::chrono::milliseconds> waits;
    };
    const Case cases[] = {
        {"401 then 200", {401, 200}, 200, 2, {2s}},
        {"503 three times", {503, 503, 503}, 503, 3, {2s, 4s}},
        {"500, 502, 200", {500, 502, 200}, 200, 3, {2s, 4s}},
        {"401 three times", {401, 401, 401, 200}, 401, 3, {2s, 4s}},
        {"599 then 404", {599, 404}, 404, 2, {2s}},
        {"404", {404, 200}, 404, 1, {}},
        {"410", {410, 200}, 410, 1, {}},
        {"429", {429, 200}, 429, 1, {}},
        {"403", {403, 200}, 403, 1, {}},
        {"200", {200}, 200, 1, {}},
    };
    int index = 0;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const QString path = QStringLiteral("/v1/case/%1?x=1").arg(++index);
        QList<Reply> queue;
        for (int i = 0; i < c.answers.size(); ++i)
            queue.append(Reply(c.answers[i], "answer " + QByteArray::number(i + 1)));
        m_server.on(path).replyQueue(queue);
        {
            std::lock_guard lock(m_waitsMutex);
            m_waits.clear();
        }

        const ASCClient::Response answer = client().send(path);
        EXPECT_EQ(answer.status, c.status);
        EXPECT_EQ(answer.body, "answer " + QByteArray::number(c.requests));
        EXPECT_EQ(waits(), c.waits);

        const auto requests = m_server.requests(path);
        ASSERT_EQ(requests.size(), c.requests);
        QSet<QString> tokens;
        for (const auto& request : requests) {
            EXPECT_TRUE(request.tokenAccepted);
            tokens.insert(request.token);
        }
        EXPECT_EQ(tokens.size(), c.requests) << "every attempt carries a newly signed token";
    }
}

TEST_F(ASCClientTest, GetPageThrowsTheLastStatusAfterRetries)
{
    m_server.on("/v1/apps?limit=200").reply(503, "{\"errors\":[]}");
    try {
        client().getPage("/v1/apps?limit=200");
        FAIL() << "no error";
    } catch (const ASCError& error) {
        EXPECT_EQ(error.code, 503);
        EXPECT_EQ(error.path, QStringLiteral("/v1/apps?limit=200"));
        EXPECT_TRUE(error.message.isEmpty());
    }
    EXPECT_EQ(m_server.requests().size(), 3);
    EXPECT_EQ(waits(), (std::vector<std::chrono::milliseconds>{2s, 4s}));
}

TEST_F(ASCClientTest, TransportFailureIsThrownWithoutRetry)
{
    QString closedAddress;
    {
        FakeAppStoreConnect gone;
        closedAddress = gone.baseAddress();
    }
    qputenv("QUILLFEN_ASC_URL", closedAddress.toLatin1());
    EXPECT_THROW(client().send("/v1/apps"), TransportError);
    EXPECT_TRUE(waits().empty());
    qputenv("QUILLFEN_ASC_URL", m_server.baseAddress().toLatin1());
}

TEST_F(ASCClientTest, PathsThatDoNotStartWithASlashAreNotSent)
{
    // Joined to the base address, these would name another host.
    for (const char* path : {"@127.0.0.1:1/v1/apps", ".example.com/v1/apps", ""}) {
        SCOPED_TRACE(path);
        EXPECT_THROW(client().send(QString::fromLatin1(path)), TransportError);
    }
    EXPECT_TRUE(m_server.requests().isEmpty());
}

TEST_F(ASCClientTest, RealWaitsAreTimedAndCancellable)
{
    ASCClient::setSleeperForTesting({});

    m_server.on("/v1/slow").replyQueue({Reply(503), Reply(200, "{}")});
    EXPECT_EQ(client().send("/v1/slow").status, 200);
    const auto requests = m_server.requests("/v1/slow");
    ASSERT_EQ(requests.size(), 2);
    const auto gap = requests[1].arrival - requests[0].arrival;
    EXPECT_GE(gap, 1900ms);
    EXPECT_LT(gap, 3500ms);

    m_server.on("/v1/cancelled").reply(503);
    std::stop_source stop;
    const ASCClient cancellable = client().withStopToken(stop.get_token());
    const auto started = std::chrono::steady_clock::now();
    auto pending = std::async(std::launch::async, [&] { return cancellable.send("/v1/cancelled"); });
    while (m_server.requests("/v1/cancelled").isEmpty())
        std::this_thread::sleep_for(5ms);
    stop.request_stop();
    EXPECT_THROW(pending.get(), CancelledError);
    EXPECT_LT(std::chrono::steady_clock::now() - started, 1500ms);
    EXPECT_EQ(m_server.requests("/v1/cancelled").size(), 1);
}

TEST_F(ASCClientTest, CopiesSendFromSeveralThreadsAtOnce)
{
    m_server.on("/v1/apps?limit=1").reply(200, m_server.document({resource("apps", "1")}));
    const ASCClient shared = client();
    std::vector<std::future<int>> workers;
    for (int t = 0; t < 4; ++t) {
        workers.push_back(std::async(std::launch::async, [copy = shared] {
            int pages = 0;
            for (int i = 0; i < 10; ++i)
                pages += copy.getPage("/v1/apps?limit=1").size();
            return pages;
        }));
    }
    for (auto& worker : workers)
        EXPECT_EQ(worker.get(), 10);
    for (const auto& request : m_server.requests())
        EXPECT_TRUE(request.tokenAccepted);
    EXPECT_EQ(m_server.requests().size(), 40);
}

// The fake's own check is what every later test of signed requests leans on.
TEST_F(ASCClientTest, TokensThatDoNotMatchTheAccountAreRefused)
{
    test::TestKeyPair otherKey;
    struct Case
    {
        const char* name;
        void (*change)(Credentials&, const test::TestKeyPair&);
    };
    const Case cases[] = {
        {"other key ID", [](Credentials& c, const test::TestKeyPair&) { c.keyID = QStringLiteral("OTHERKEY99"); }},
        {"other issuer", [](Credentials& c, const test::TestKeyPair&) { c.issuerID = QStringLiteral("nobody"); }},
        {"other key", [](Credentials& c, const test::TestKeyPair& k) { c.p8 = k.privateKeyPem(); }},
    };
    m_server.on("/v1/apps?limit=1").replyQueue({Reply(200, "{\"data\":[]}")});
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        m_server.clearRequests();
        Credentials credentials = m_server.credentials();
        c.change(credentials, otherKey);
        try {
            ASCClient::fromCredentials(credentials).getPage("/v1/apps?limit=1");
            ADD_FAILURE() << "accepted";
        } catch (const ASCError& error) {
            EXPECT_EQ(error.code, 401);
        }
        const auto requests = m_server.requests();
        ASSERT_EQ(requests.size(), 3);
        for (const auto& request : requests)
            EXPECT_FALSE(request.tokenAccepted);
    }
    // The scripted answer is still there for a good token.
    EXPECT_TRUE(client().getPage("/v1/apps?limit=1").isEmpty());
    EXPECT_EQ(m_server.requests().size(), 4);
}

// ---- JSON:API documents

TEST_F(ASCClientTest, GetPageReadsOnlyADataListOfObjects)
{
    struct Case
    {
        const char* body;
        QStringList ids;
    };
    const Case cases[] = {
        {R"({"data":[{"type":"apps","id":"1"},{"type":"apps","id":"2"}],"included":[{"id":"9"}]})", {"1", "2"}},
        {R"({"data":{"type":"apps","id":"1"}})", {}},
        {R"({"data":[{"id":"1"},5]})", {}},
        {R"({"errors":[]})", {}},
        {R"([{"data":[{"id":"1"}]}])", {}},
    };
    int index = 0;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.body);
        const QString path = QStringLiteral("/v1/page/%1").arg(++index);
        m_server.on(path).reply(200, c.body);
        EXPECT_EQ(ids(client().getPage(path)), c.ids);
    }
}

TEST_F(ASCClientTest, BodiesThatAreNotJsonAreErrors)
{
    const QByteArray bodies[] = {"<html>Service Unavailable</html>", "", "{\"data\":["};
    for (const QByteArray& body : bodies) {
        SCOPED_TRACE(body.toStdString());
        m_server.on("/v1/apps").reply(200, body, "text/html");
        EXPECT_THROW(client().getPage("/v1/apps"), ResponseFormatError);
        EXPECT_THROW(client().getAll("/v1/apps", true), ResponseFormatError);
    }
}

TEST_F(ASCClientTest, GetAllFollowsNextLinksInOrder)
{
    const QString first = QStringLiteral("/v1/apps/1/customerReviews?limit=2");
    const QString second = QStringLiteral("/v1/apps/1/customerReviews?cursor=Mg%5B%5D&limit=2");
    const QString third = QStringLiteral("/v1/apps/1/customerReviews?cursor=NA&limit=2");
    m_server.on(first).reply(200, m_server.document({resource("r", "1"), resource("r", "2")},
                                                     {resource("resp", "a")}, second));
    m_server.on(second).reply(200, m_server.document({resource("r", "3"), resource("r", "4")}, {}, third));
    m_server.on(third).reply(200, m_server.document({resource("r", "5")}, {resource("resp", "b")}));

    const ASCClient::Documents all = client().getAll(first, true);
    EXPECT_EQ(ids(all.data), (QStringList{"1", "2", "3", "4", "5"}));
    EXPECT_EQ(ids(all.included), (QStringList{"a", "b"}));
    EXPECT_EQ(targets(), (QStringList{first, second, third}));

    m_server.clearRequests();
    const ASCClient::Documents one = client().getAll(first, false);
    EXPECT_EQ(ids(one.data), (QStringList{"1", "2"}));
    EXPECT_EQ(ids(one.included), QStringList{"a"});
    EXPECT_EQ(targets(), QStringList{first});
}

TEST_F(ASCClientTest, GetAllStopsAtAPageThatIsNotAnObjectAndFailsOnAnErrorPage)
{
    m_server.on("/v1/a").reply(200, m_server.document({resource("r", "1")}, {}, QStringLiteral("/v1/a?page=2")));
    m_server.on("/v1/a?page=2").reply(200, "[1,2]");
    EXPECT_EQ(ids(client().getAll("/v1/a", true).data), QStringList{"1"});

    m_server.on("/v1/b").reply(200, m_server.document({resource("r", "1")}, {}, QStringLiteral("/v1/b?page=2")));
    m_server.on("/v1/b?page=2").reply(404, FakeAppStoreConnect::errorDocument(404, "NOT_FOUND", "gone"));
    try {
        client().getAll("/v1/b", true);
        FAIL() << "no error";
    } catch (const ASCError& error) {
        EXPECT_EQ(error.code, 404);
        EXPECT_EQ(error.path, QStringLiteral("/v1/b?page=2"));
        EXPECT_TRUE(error.message.isEmpty());
    }
}

TEST_F(ASCClientTest, GetAllRefusesRepeatedAndForeignNextLinks)
{
    const QString base = m_server.baseAddress();
    m_server.on("/v1/loop").reply(200, m_server.document({resource("r", "1")}, {}, QStringLiteral("/v1/loop?page=2")));
    m_server.on("/v1/loop?page=2").reply(200, m_server.document({resource("r", "2")}, {}, QStringLiteral("/v1/loop")));
    try {
        client().getAll("/v1/loop", true);
        FAIL() << "no error";
    } catch (const PagingError& error) {
        EXPECT_EQ(error.path, QStringLiteral("/v1/loop?page=2"));
        EXPECT_TRUE(QString::fromUtf8(error.what()).contains(QStringLiteral("/v1/loop")));
    }
    EXPECT_EQ(targets(), (QStringList{"/v1/loop", "/v1/loop?page=2"}));

    const QString port = QString::number(m_server.port());
    const QString foreign[] = {
        QStringLiteral("https://api.example.com/v1/next?page=2"),
        QStringLiteral("http://127.0.0.2:") + port + QStringLiteral("/v1/next?page=2"),
        QStringLiteral("/v1/next?page=2"),
        base + QStringLiteral("@127.0.0.1:") + port + QStringLiteral("/v1/next?page=2"),
        base + QStringLiteral("0/v1/next?page=2"),
        base,
    };
    for (const QString& next : foreign) {
        SCOPED_TRACE(next.toStdString());
        m_server.clearRequests();
        const QJsonObject page{{"data", QJsonArray{resource("r", "1")}},
                               {"links", QJsonObject{{"next", next}}}};
        m_server.on("/v1/away").reply(Reply::json(200, page));
        EXPECT_THROW(client().getAll("/v1/away", true), PagingError);
        EXPECT_EQ(targets(), QStringList{"/v1/away"});
    }
}

// ---- secrets stay out of every text

TEST_F(ASCClientTest, NoErrorTextHoldsTheKeyOrAToken)
{
    m_server.on("/v1/denied").reply(401);
    m_server.on("/v1/broken").reply(200, "not json");
    m_server.on("/v1/loop").reply(200, m_server.document({}, {}, QStringLiteral("/v1/loop")));

    std::vector<std::string> texts;
    const auto collect = [&](auto call) {
        try {
            call();
            ADD_FAILURE() << "no error";
        } catch (const std::exception& error) {
            texts.push_back(error.what());
            texts.push_back(userMessage(error).toStdString());
        }
    };
    collect([&] { client().getPage("/v1/denied"); });
    collect([&] { client().getPage("/v1/broken"); });
    collect([&] { client().getAll("/v1/loop", true); });
    Credentials damaged = m_server.credentials();
    damaged.p8.chop(40);
    collect([&] { ASCClient::fromCredentials(damaged); });

    QStringList secrets;
    for (const auto& request : m_server.requests())
        secrets.append(request.token);
    for (const QString& line : m_server.credentials().p8.split(u'\n', Qt::SkipEmptyParts)) {
        if (!line.startsWith(QStringLiteral("-----")))
            secrets.append(line);
    }
    ASSERT_GE(secrets.size(), 4);
    for (const std::string& text : texts) {
        const QString shown = QString::fromStdString(text);
        EXPECT_FALSE(shown.contains(QStringLiteral("Bearer")));
        EXPECT_FALSE(shown.contains(QStringLiteral("PRIVATE KEY")));
        for (const QString& secret : secrets)
            EXPECT_FALSE(shown.contains(secret.left(24)));
    }
}

} // namespace
} // namespace qf
