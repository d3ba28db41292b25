#pragma once

#include "connect/Credentials.h"
#include "support/FakeHttpServer.h"

#include <QByteArray>
#include <QJsonArray>
#include <QJsonObject>
#include <QString>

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

// An App Store Connect stand-in on 127.0.0.1 with an ephemeral port. While it lives,
// QUILLFEN_ASC_URL points at it. Every request must carry a token signed by credentials();
// a bad one gets 401 before any scripted answer is used.
//
//   FakeAppStoreConnect server;
//   server.on("/v1/apps?limit=1").reply(200, server.document({app}));
//   server.on("/v1/apps?limit=200").replyQueue({{503}, {503}, {200, body}});
//   auto client = ASCClient::fromCredentials(server.credentials());
class FakeAppStoreConnect : public FakeHttpServer
{
public:
    // Routes match exact targets (path and query); requests(target) filters the same way.
    // The default reply is a 404 with a JSON:API errors document.
    FakeAppStoreConnect();
    ~FakeAppStoreConnect() override;

    Credentials credentials() const;
    const TestKeyPair& keyPair() const;

    // A JSON:API document; `nextPath` becomes links.next as our base address + the path.
    QByteArray document(const QJsonArray& data, const QJsonArray& included = {},
                        const std::optional<QString>& nextPath = std::nullopt) const;
    // An errors document as App Store Connect sends with a failing status.
    static QByteArray errorDocument(int status, const QString& code, const QString& detail);

protected:
    void prepare(RecordedRequest& request) const override;
    std::optional<Reply> refusal(const RecordedRequest& request) const override;

private:
    struct State;
    std::unique_ptr<State> m_state;
};

} // namespace qf::test
