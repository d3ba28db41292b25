#include "support/FakeAppStoreConnect.h"

#include <QJsonDocument>
#include <QJsonParseError>

#include <httplib.h>
#include <openssl/bn.h>
#include <openssl/ec.h>
#include <openssl/err.h>
#include <openssl/evp.h>
#include <openssl/pem.h>

#include <condition_variable>
#include <deque>
#include <map>
#include <mutex>
#include <stdexcept>
#include <thread>

namespace qf::test {

namespace {

struct PkeyFree { void operator()(EVP_PKEY* k) const { EVP_PKEY_free(k); } };
struct BioFree { void operator()(BIO* b) const { BIO_free(b); } };
struct MdCtxFree { void operator()(EVP_MD_CTX* c) const { EVP_MD_CTX_free(c); } };
struct SigFree { void operator()(ECDSA_SIG* s) const { ECDSA_SIG_free(s); } };

std::optional<QJsonObject> decodeJsonPart(const QByteArray& part)
{
    const auto decoded = QByteArray::fromBase64Encoding(
        part, QByteArray::Base64UrlEncoding | QByteArray::AbortOnBase64DecodingErrors);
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
    if (!PEM_write_bio_PrivateKey(bio.get(), m_impl->key.get(), nullptr, nullptr, 0, nullptr, nullptr))
        throw std::runtime_error("writing the test key failed");
    char* data = nullptr;
    const long length = BIO_get_mem_data(bio.get(), &data);
    return QString::fromLatin1(data, static_cast<qsizetype>(length));
}

bool TestKeyPair::verify(const QByteArray& message, const QByteArray& signature) const
{
    if (signature.size() != 64)
        return false;
    const auto* raw = reinterpret_cast<const unsigned char*>(signature.constData());
    std::unique_ptr<ECDSA_SIG, SigFree> sig(ECDSA_SIG_new());
    BIGNUM* r = BN_bin2bn(raw, 32, nullptr);
    BIGNUM* s = BN_bin2bn(raw + 32, 32, nullptr);
    if (!sig || !r || !s || ECDSA_SIG_set0(sig.get(), r, s) != 1) {
        BN_free(r);
        BN_free(s);
        return false;
    }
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
    return TokenParts{*header, *claims, *signature, parts[0] + '.' + parts[1]};
}

std::optional<QString> tokenProblem(const QString& token, const TestKeyPair& key, const QString& keyID,
                                    const QString& issuerID)
{
    const auto parts = decodeToken(token);
    if (!parts)
        return QStringLiteral("not a compact JWT");
    const QJsonObject& h = parts->header;
    const QJsonObject& c = parts->claims;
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
    if (exp - iat != 1200)
        return QStringLiteral("exp - iat is not 1200");
    const qint64 now = std::chrono::duration_cast<std::chrono::seconds>(
                           std::chrono::system_clock::now().time_since_epoch())
                           .count();
    if (now < iat || now > exp)
        return QStringLiteral("token is not valid now");
    if (!key.verify(parts->signingInput, parts->signature))
        return QStringLiteral("signature does not verify");
    return std::nullopt;
}

// ---- replies and records

Reply Reply::json(int status, const QJsonObject& document)
{
    return Reply{status, QJsonDocument(document).toJson(QJsonDocument::Compact)};
}

Reply Reply::gzip(const QByteArray& compressedBytes)
{
    return Reply{200, compressedBytes, "application/a-gzip"};
}

QByteArray RecordedRequest::header(const QByteArray& name) const
{
    for (const auto& [key, value] : headers) {
        if (key.compare(name, Qt::CaseInsensitive) == 0)
            return value;
    }
    return {};
}

// ---- server

struct FakeAppStoreConnect::State
{
    struct RouteState
    {
        std::deque<Reply> queue;
        std::optional<Handler> standing;
    };

    TestKeyPair keyPair;
    Credentials credentials;
    httplib::Server server;
    std::thread thread;
    int port = 0;
    QByteArray previousUrl;
    bool hadPreviousUrl = false;

    mutable std::mutex mutex;
    std::condition_variable stopping; // wakes delayed answers when the server goes away
    bool stopped = false;
    std::map<QString, RouteState> routes;
    Reply defaultReply;
    QList<RecordedRequest> requests;
};

FakeAppStoreConnect::Route::Route(FakeAppStoreConnect* server, QString target)
    : m_server(server)
    , m_target(std::move(target))
{
}

FakeAppStoreConnect::Route& FakeAppStoreConnect::Route::reply(int status, const QByteArray& body,
                                                              const QByteArray& contentType)
{
    return reply(Reply{status, body, contentType});
}

FakeAppStoreConnect::Route& FakeAppStoreConnect::Route::reply(const Reply& reply)
{
    return handle([reply](const RecordedRequest&) { return reply; });
}

FakeAppStoreConnect::Route& FakeAppStoreConnect::Route::replyQueue(const QList<Reply>& replies)
{
    std::lock_guard lock(m_server->m_state->mutex);
    auto& queue = m_server->m_state->routes[m_target].queue;
    queue.insert(queue.end(), replies.begin(), replies.end());
    return *this;
}

FakeAppStoreConnect::Route& FakeAppStoreConnect::Route::handle(Handler handler)
{
    std::lock_guard lock(m_server->m_state->mutex);
    m_server->m_state->routes[m_target].standing = std::move(handler);
    return *this;
}

FakeAppStoreConnect::FakeAppStoreConnect()
    : m_state(std::make_unique<State>())
{
    State& s = *m_state;
    s.credentials.keyID = QStringLiteral("TESTKEY123");
    s.credentials.issuerID = QStringLiteral("7f3c2a10-5b4e-4d2a-9c8e-1a2b3c4d5e6f");
    s.credentials.vendorNumber = QStringLiteral("85012345");
    s.credentials.p8 = s.keyPair.privateKeyPem();
    s.defaultReply = Reply{404, errorDocument(404, QStringLiteral("NOT_FOUND"),
                                              QStringLiteral("The path provided does not match a defined "
                                                             "resource type."))};

    auto handler = [this](const httplib::Request& request, httplib::Response& response) {
        RecordedRequest record;
        record.arrival = std::chrono::steady_clock::now();
        record.method = QString::fromStdString(request.method);
        record.target = QString::fromStdString(request.target);
        for (const auto& [name, value] : request.headers) {
            const QByteArray key = QByteArray::fromStdString(name);
            if (key.compare("Authorization", Qt::CaseInsensitive) == 0) {
                const QByteArray authorization = QByteArray::fromStdString(value);
                if (authorization.startsWith("Bearer "))
                    record.token = QString::fromLatin1(authorization.mid(7));
            } else {
                record.headers.append({key, QByteArray::fromStdString(value)});
            }
        }
        const State& state = *m_state;
        record.tokenAccepted = !record.token.isEmpty()
            && !tokenProblem(record.token, state.keyPair, state.credentials.keyID, state.credentials.issuerID);

        const Reply reply = answer(record);
        if (reply.delay.count() > 0) {
            std::unique_lock lock(m_state->mutex);
            m_state->stopping.wait_for(lock, reply.delay, [this] { return m_state->stopped; });
        }
        response.status = reply.status;
        for (const auto& [name, value] : reply.headers)
            response.set_header(name.toStdString(), value.toStdString());
        response.set_content(reply.body.toStdString(), reply.contentType.toStdString());
    };
    s.server.Get(".*", handler);
    s.server.Post(".*", handler);
    s.server.Put(".*", handler);
    s.server.Patch(".*", handler);
    s.server.Delete(".*", handler);

    s.port = s.server.bind_to_any_port("127.0.0.1");
    if (s.port <= 0)
        throw std::runtime_error("the fake App Store Connect server could not bind");
    s.thread = std::thread([this] { m_state->server.listen_after_bind(); });
    // stop() only ends a server whose accept loop has begun.
    while (!s.server.is_running())
        std::this_thread::sleep_for(std::chrono::milliseconds(1));

    s.hadPreviousUrl = qEnvironmentVariableIsSet("QUILLFEN_ASC_URL");
    s.previousUrl = qgetenv("QUILLFEN_ASC_URL");
    qputenv("QUILLFEN_ASC_URL", baseAddress().toLatin1());
}

FakeAppStoreConnect::~FakeAppStoreConnect()
{
    {
        std::lock_guard lock(m_state->mutex);
        m_state->stopped = true;
    }
    m_state->stopping.notify_all();
    m_state->server.stop();
    m_state->thread.join();
    if (m_state->hadPreviousUrl)
        qputenv("QUILLFEN_ASC_URL", m_state->previousUrl);
    else
        qunsetenv("QUILLFEN_ASC_URL");
}

Reply FakeAppStoreConnect::answer(const RecordedRequest& request)
{
    std::optional<Handler> handler;
    {
        std::lock_guard lock(m_state->mutex);
        m_state->requests.append(request);
        if (!request.tokenAccepted) {
            return Reply{401, errorDocument(401, QStringLiteral("NOT_AUTHORIZED"),
                                            QStringLiteral("Provide a properly configured and signed bearer token, "
                                                           "and make sure that it has not expired."))};
        }
        const auto route = m_state->routes.find(request.target);
        if (route == m_state->routes.end())
            return m_state->defaultReply;
        if (!route->second.queue.empty()) {
            Reply next = route->second.queue.front();
            route->second.queue.pop_front();
            return next;
        }
        if (!route->second.standing)
            return m_state->defaultReply;
        handler = route->second.standing;
    }
    // Outside the lock, so that a handler may script the server or read its records.
    return (*handler)(request);
}

Credentials FakeAppStoreConnect::credentials() const
{
    return m_state->credentials;
}

const TestKeyPair& FakeAppStoreConnect::keyPair() const
{
    return m_state->keyPair;
}

int FakeAppStoreConnect::port() const
{
    return m_state->port;
}

QString FakeAppStoreConnect::baseAddress() const
{
    return QStringLiteral("http://127.0.0.1:%1").arg(m_state->port);
}

FakeAppStoreConnect::Route FakeAppStoreConnect::on(const QString& target)
{
    return Route(this, target);
}

void FakeAppStoreConnect::setDefaultReply(const Reply& reply)
{
    std::lock_guard lock(m_state->mutex);
    m_state->defaultReply = reply;
}

QList<RecordedRequest> FakeAppStoreConnect::requests() const
{
    std::lock_guard lock(m_state->mutex);
    return m_state->requests;
}

QList<RecordedRequest> FakeAppStoreConnect::requests(const QString& target) const
{
    QList<RecordedRequest> matching;
    for (const RecordedRequest& request : requests()) {
        if (request.target == target)
            matching.append(request);
    }
    return matching;
}

void FakeAppStoreConnect::clearRequests()
{
    std::lock_guard lock(m_state->mutex);
    m_state->requests.clear();
}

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
