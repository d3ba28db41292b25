#pragma once

#include "connect/Credentials.h"

#include <QByteArray>
#include <QJsonArray>
#include <QJsonObject>
#include <QList>
#include <QPair>
#include <QString>

#include <chrono>
#include <functional>
#include <memory>
#include <optional>

namespace qf::test {

// A P-256 key pair made for one test run, with the ES256 checks a server makes.
class TestKeyPair
{
public:
    TestKeyPair();
    ~TestKeyPair();
    TestKeyPair(const TestKeyPair&) = delete;
    TestKeyPair& operator=(const TestKeyPair&) = delete;

    QString privateKeyPem() const; // PKCS#8, as in a downloaded key file
    // True when `signature` is a 64-byte r‖s ES256 signature of `message` by this key.
    bool verify(const QByteArray& message, const QByteArray& signature) const;

private:
    struct Impl;
    std::unique_ptr<Impl> m_impl;
};

// A token taken apart. Never print `token` itself: test output must not hold a credential.
struct TokenParts
{
    QJsonObject header;
    QJsonObject claims;
    QByteArray signature;    // raw, as sent
    QByteArray signingInput; // header part "." claims part
};

// Splits a compact JWT; nothing when it doesn't have three base64url parts of JSON objects.
std::optional<TokenParts> decodeToken(const QString& token);

// Why the token would be refused (a short reason for test messages), or nothing when it's good:
// alg ES256, the key ID, typ JWT, the issuer, audience "appstoreconnect-v1", exp − iat = 1200,
// now inside [iat, exp], and a valid signature by `key`.
std::optional<QString> tokenProblem(const QString& token, const TestKeyPair& key, const QString& keyID,
                                    const QString& issuerID);

struct Reply
{
    Reply(int status = 200, QByteArray body = {}, QByteArray contentType = "application/json")
        : status(status), body(std::move(body)), contentType(std::move(contentType))
    {
    }

    int status = 200;
    QByteArray body;
    QByteArray contentType = "application/json";
    QList<QPair<QByteArray, QByteArray>> headers;
    std::chrono::milliseconds delay{0}; // before the answer, for timeouts and cancellation

    static Reply json(int status, const QJsonObject& document);
    static Reply gzip(const QByteArray& compressedBytes); // 200, sent as the given bytes
};

struct RecordedRequest
{
    QString method;
    QString target; // path with query, as received
    QList<QPair<QByteArray, QByteArray>> headers; // everything except Authorization
    QString token;  // the bearer token; compare it, never print it
    bool tokenAccepted = false;
    std::chrono::steady_clock::time_point arrival;

    QByteArray header(const QByteArray& name) const; // case-insensitive; empty when absent
};

// An App Store Connect stand-in on 127.0.0.1 with an ephemeral port. While it lives,
// QUILLFEN_ASC_URL points at it. Every request must carry a token signed by credentials();
// a bad one gets 401 before any scripted answer is used.
//
//   FakeAppStoreConnect server;
//   server.on("/v1/apps?limit=1").reply(200, server.document({app}));
//   server.on("/v1/apps?limit=200").replyQueue({{503}, {503}, {200, body}});
//   auto client = ASCClient::fromCredentials(server.credentials());
class FakeAppStoreConnect
{
public:
    using Handler = std::function<Reply(const RecordedRequest&)>;

    // Answers for one exact target (path and query). Queued answers are used once each, in
    // order; after them the standing answer (reply/handle) is used, else the server's default.
    class Route
    {
    public:
        Route& reply(int status, const QByteArray& body = {}, const QByteArray& contentType = "application/json");
        Route& reply(const Reply& reply);
        Route& replyQueue(const QList<Reply>& replies);
        Route& handle(Handler handler);

    private:
        friend class FakeAppStoreConnect;
        Route(FakeAppStoreConnect* server, QString target);
        FakeAppStoreConnect* m_server;
        QString m_target;
    };

    FakeAppStoreConnect();
    ~FakeAppStoreConnect();
    FakeAppStoreConnect(const FakeAppStoreConnect&) = delete;
    FakeAppStoreConnect& operator=(const FakeAppStoreConnect&) = delete;

    Credentials credentials() const;
    const TestKeyPair& keyPair() const;
    int port() const;
    QString baseAddress() const; // "http://127.0.0.1:<port>"

    Route on(const QString& target);
    // For targets without a route; initially 404 with a JSON:API errors document.
    void setDefaultReply(const Reply& reply);

    QList<RecordedRequest> requests() const;
    QList<RecordedRequest> requests(const QString& target) const;
    void clearRequests();

    // A JSON:API document; `nextPath` becomes links.next as our base address + the path.
    QByteArray document(const QJsonArray& data, const QJsonArray& included = {},
                        const std::optional<QString>& nextPath = std::nullopt) const;
    // An errors document as App Store Connect sends with a failing status.
    static QByteArray errorDocument(int status, const QString& code, const QString& detail);

private:
    struct State;
    Reply answer(const RecordedRequest& request);
    std::unique_ptr<State> m_state;
};

} // namespace qf::test
