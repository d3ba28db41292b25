/*
 * Plays App Store Connect on top of FakeHttpServer, with a P-256 key made afresh for each server.
 * The private half goes out as PEM in the credentials, so a client can sign real ES256 tokens, and
 * the same key pair checks them when they come back. Prepare must see a request before refusal
 * does, because it stores the verdict on the token that refusal turns into a 401. The document
 * builders shape reply bodies the way the API does.
 */
#include "support/FakeAppStoreConnect.h"

#include <QJsonDocument>
#include <QJsonParseError>

#include <openssl/bn.h>
#include <openssl/ec.h>
#include <openssl/err.h>
#include <openssl/evp.h>
#include <openssl/pem.h>

#include <stdexcept>

namespace qf::test {

namespace {

// These deleters let unique_ptr release OpenSSL objects on each way out, including the throws and
// early returns below.
struct PkeyFree { void operator()(EVP_PKEY* k) const { EVP_PKEY_free(k); } };
struct BioFree { void operator()(BIO* b) const { BIO_free(b); } };
struct MdCtxFree { void operator()(EVP_MD_CTX* c) const { EVP_MD_CTX_free(c); } };
struct SigFree { void operator()(ECDSA_SIG* s) const { ECDSA_SIG_free(s); } };

std::optional<QJsonObject> decodeJsonPart(const QByteArray& part)
{
    const auto decoded = QByteArray::fromBase64Encoding(
        part, QByteArray::Base64UrlEncoding | QByteArray::AbortOnBase64DecodingErrors);
    // Strict decoding makes one character outside the base64url alphabet reject the whole part
    // instead of being skipped.
    if (!decoded)
        return std::nullopt;
    QJsonParseError error{};
    const QJsonDocument document = QJsonDocument::fromJson(*decoded, &error);
    if (error.error != QJsonParseError::NoError || !document.isObject())
        return std::nullopt;
    return document.object();
}

bool isJsonInteger(const QJsonValue& value)
{
    // For a fraction toInteger falls back to 0, so 1.5 compares unequal to 0 and is refused, while
    // 1200 equals itself.
    return value.isDouble() && value.toDouble() == static_cast<double>(value.toInteger());
}

} // namespace

// ---- TestKeyPair

struct TestKeyPair::Impl
{
    std::unique_ptr<EVP_PKEY, PkeyFree> key;
};

TestKeyPair::TestKeyPair()
    : m_impl(std::make_unique<Impl>())
{
    m_impl->key.reset(EVP_PKEY_Q_keygen(nullptr, nullptr, "EC", "P-256"));
    if (!m_impl->key)
        throw std::runtime_error("P-256 key generation failed");
}

TestKeyPair::~TestKeyPair() = default;

QString TestKeyPair::privateKeyPem() const
{
    std::unique_ptr<BIO, BioFree> bio(BIO_new(BIO_s_mem()));
    // No cipher and no passphrase are given, so the PEM comes out unencrypted.
    if (!PEM_write_bio_PrivateKey(bio.get(), m_impl->key.get(), nullptr, nullptr, 0, nullptr, nullptr))
        throw std::runtime_error("writing the test key failed");
    char* data = nullptr;
    const long length = BIO_get_mem_data(bio.get(), &data);
    // The bytes belong to the BIO, so they are copied into the string before it is freed.
    return QString::fromLatin1(data, static_cast<qsizetype>(length));
}

// Checks an ES256 signature as a JWT carries it: r and s as two 32-byte big-endian numbers, 64
// bytes in all. OpenSSL verifies the DER form instead, so the two halves are first rebuilt into an
// ECDSA_SIG and encoded again.
bool TestKeyPair::verify(const QByteArray& message, const QByteArray& signature) const
{
    if (signature.size() != 64)
        return false;
    const auto* raw = reinterpret_cast<const unsigned char*>(signature.constData());
    std::unique_ptr<ECDSA_SIG, SigFree> sig(ECDSA_SIG_new());
    BIGNUM* r = BN_bin2bn(raw, 32, nullptr);
    BIGNUM* s = BN_bin2bn(raw + 32, 32, nullptr);
    // On success set0 hands r and s over to sig, which then frees them. On this failure path they
    // are still ours, and BN_free accepts null.
    if (!sig || !r || !s || ECDSA_SIG_set0(sig.get(), r, s) != 1) {
        BN_free(r);
        BN_free(s);
        return false;
    }
    // Starting from null makes i2d_ECDSA_SIG allocate the buffer itself, hence the OPENSSL_free
    // further down.
    unsigned char* der = nullptr;
    const int derLength = i2d_ECDSA_SIG(sig.get(), &der);
    if (derLength <= 0)
        return false;

    std::unique_ptr<EVP_MD_CTX, MdCtxFree> context(EVP_MD_CTX_new());
    const bool ok = context
        && EVP_DigestVerifyInit(context.get(), nullptr, EVP_sha256(), nullptr, m_impl->key.get()) == 1
        && EVP_DigestVerify(context.get(), der, static_cast<size_t>(derLength),
                            reinterpret_cast<const unsigned char*>(message.constData()),
                            static_cast<size_t>(message.size()))
            == 1;
    OPENSSL_free(der);
    // A failed check leaves entries in the thread's OpenSSL error queue, where later calls could
    // mistake them for their own.
    ERR_clear_error();
    return ok;
}

// ---- tokens

std::optional<TokenParts> decodeToken(const QString& token)
{
    const QList<QByteArray> parts = token.toLatin1().split('.');
    if (parts.size() != 3)
        return std::nullopt;
    const auto header = decodeJsonPart(parts[0]);
    const auto claims = decodeJsonPart(parts[1]);
    const auto signature = QByteArray::fromBase64Encoding(
        parts[2], QByteArray::Base64UrlEncoding | QByteArray::AbortOnBase64DecodingErrors);
    if (!header || !claims || !signature)
        return std::nullopt;
    // The signature covers the encoded text, so the signing input joins the parts as received;
    // JSON written out again could differ in bytes.
    return TokenParts{*header, *claims, *signature, parts[0] + '.' + parts[1]};
}

// Returns the first problem found, or nothing for an acceptable token. The signature comes last,
// after the checks that can name a more precise cause.
std::optional<QString> tokenProblem(const QString& token, const TestKeyPair& key, const QString& keyID,
                                    const QString& issuerID)
{
    const auto parts = decodeToken(token);
    if (!parts)
        return QStringLiteral("not a compact JWT");
    const QJsonObject& h = parts->header;
    const QJsonObject& c = parts->claims;
    // The size check refuses extra fields, and together with the lookups here and below it pins
    // the header to alg, typ and kid.
    if (h.size() != 3 || h.value("alg") != QStringLiteral("ES256") || h.value("typ") != QStringLiteral("JWT"))
        return QStringLiteral("header is not exactly alg ES256, kid, typ JWT");
    if (h.value("kid") != keyID)
        return QStringLiteral("kid is not the key ID");
    if (c.size() != 4 || c.value("iss") != issuerID || c.value("aud") != QStringLiteral("appstoreconnect-v1"))
        return QStringLiteral("claims are not exactly iss, iat, exp, aud appstoreconnect-v1");
    if (!isJsonInteger(c.value("iat")) || !isJsonInteger(c.value("exp")))
        return QStringLiteral("iat or exp is not an integer");
    const qint64 iat = c.value("iat").toInteger();
    const qint64 exp = c.value("exp").toInteger();
    // The lifetime must be exactly 20 minutes; a shorter one fails too.
    if (exp - iat != 1200)
        return QStringLiteral("exp - iat is not 1200");
    const qint64 now = std::chrono::duration_cast<std::chrono::seconds>(
                           std::chrono::system_clock::now().time_since_epoch())
                           .count();
    // Both ends count as valid and there is no leeway for clock skew: with iat 1000 and exp 2200,
    // second 2200 passes and 2201 fails.
    if (now < iat || now > exp)
        return QStringLiteral("token is not valid now");
    if (!key.verify(parts->signingInput, parts->signature))
        return QStringLiteral("signature does not verify");
    return std::nullopt;
}

// ---- server

struct FakeAppStoreConnect::State
{
    TestKeyPair keyPair;
    Credentials credentials;
};

FakeAppStoreConnect::FakeAppStoreConnect()
    : FakeHttpServer(Setup{
        .name = QStringLiteral("fake App Store Connect server"),
        .urlVariable = "QUILLFEN_ASC_URL",
        .methods = {QStringLiteral("GET"), QStringLiteral("POST"), QStringLiteral("PUT"), QStringLiteral("PATCH"),
                    QStringLiteral("DELETE")},
        .defaultReply = Reply{404, errorDocument(404, QStringLiteral("NOT_FOUND"),
                                                 QStringLiteral("The path provided does not match a defined "
                                                                "resource type."))},
    })
    , m_state(std::make_unique<State>())
{
    State& s = *m_state;
    s.credentials.keyID = QStringLiteral("TESTKEY123");
    s.credentials.issuerID = QStringLiteral("7f3c2a10-5b4e-4d2a-9c8e-1a2b3c4d5e6f");
    s.credentials.vendorNumber = QStringLiteral("85012345");
    s.credentials.p8 = s.keyPair.privateKeyPem();
    // Starting comes last, since checking a request needs the key and credentials set above.
    start();
}

FakeAppStoreConnect::~FakeAppStoreConnect()
{
    // Stops here and not later, because m_state is destroyed before the base class destructor
    // runs.
    stop();
}

// Moves the token out of the headers into its own field and records whether it is acceptable.
void FakeAppStoreConnect::prepare(RecordedRequest& request) const
{
    request.headers.removeIf([&request](const QPair<QByteArray, QByteArray>& header) {
        if (header.first.compare("Authorization", Qt::CaseInsensitive) != 0)
            return false;
        // "Bearer " is 7 characters long. With another scheme the token stays empty, so the
        // request counts as not accepted.
        if (header.second.startsWith("Bearer "))
            request.token = QString::fromLatin1(header.second.mid(7));
        // Authorization is dropped whatever its scheme, so the recorded headers never hold it.
        return true;
    });
    const State& s = *m_state;
    request.tokenAccepted = !request.token.isEmpty()
        && !tokenProblem(request.token, s.keyPair, s.credentials.keyID, s.credentials.issuerID);
}

std::optional<Reply> FakeAppStoreConnect::refusal(const RecordedRequest& request) const
{
    if (request.tokenAccepted)
        return std::nullopt;
    // The reply is the same for a missing and a bad token; tokenProblem gives the exact reason.
    return Reply{401, errorDocument(401, QStringLiteral("NOT_AUTHORIZED"),
                                    QStringLiteral("Provide a properly configured and signed bearer token, "
                                                   "and make sure that it has not expired."))};
}

Credentials FakeAppStoreConnect::credentials() const
{
    return m_state->credentials;
}

const TestKeyPair& FakeAppStoreConnect::keyPair() const
{
    return m_state->keyPair;
}

// Builds a list reply. An empty included array is left out altogether, and next appears only when
// there is another page.
QByteArray FakeAppStoreConnect::document(const QJsonArray& data, const QJsonArray& included,
                                         const std::optional<QString>& nextPath) const
{
    QJsonObject top{{QStringLiteral("data"), data}};
    if (!included.isEmpty())
        top.insert(QStringLiteral("included"), included);
    QJsonObject links{{QStringLiteral("self"), baseAddress()}};
    if (nextPath)
        links.insert(QStringLiteral("next"), baseAddress() + *nextPath);
    top.insert(QStringLiteral("links"), links);
    return QJsonDocument(top).toJson(QJsonDocument::Compact);
}

// Wraps a single error in the errors array. The status is written as a string, as JSON:API wants,
// and detail also serves as the title.
QByteArray FakeAppStoreConnect::errorDocument(int status, const QString& code, const QString& detail)
{
    const QJsonObject error{
        {QStringLiteral("status"), QString::number(status)},
        {QStringLiteral("code"), code},
        {QStringLiteral("title"), detail},
        {QStringLiteral("detail"), detail},
    };
    return QJsonDocument(QJsonObject{{QStringLiteral("errors"), QJsonArray{error}}}).toJson(QJsonDocument::Compact);
}

} // namespace qf::test
