/*
 * Sends signed GET requests to App Store Connect and gathers the JSON objects of the answers. A
 * client built from credentials signs a new token for each attempt in send, which also does the
 * retrying. getPage and getAll sit on top of it: they turn a status other than 200 into ASCError
 * and the body into lists of objects. The client's stop token reaches both the HTTP request and
 * the wait between attempts. The only mutable state shared between clients is the installed
 * sleeper, guarded by a mutex.
 */
#include "connect/ASCClient.h"

#include "connect/ASCError.h"
#include "connect/SigningKey.h"
#include "platform/HttpClient.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonParseError>
#include <QSet>

#include <condition_variable>
#include <mutex>

namespace qf {

namespace {

const QString kProductionAddress = QStringLiteral("https://api.appstoreconnect.apple.com");
constexpr int kMaxAttempts = 3;
constexpr qint64 kTokenLifetimeSeconds = 1200;
// Backdated so that a clock slightly ahead of Apple's doesn't make the token "not yet valid".
constexpr qint64 kTokenBackdateSeconds = 60;
// Far beyond any real listing; it only stops a server that never ends its pages.
constexpr int kMaxPages = 10000;

// Nothing notifies this condition variable and the predicate stays false, so a spurious wake-up
// doesn't end the wait: it lasts the full duration unless a stop is requested.
void waitOnStopToken(std::chrono::milliseconds duration, std::stop_token stop)
{
    std::mutex mutex;
    std::condition_variable_any wakeUp;
    std::unique_lock lock(mutex);
    wakeUp.wait_for(lock, stop, duration, [] { return false; });
}

std::mutex& sleeperMutex()
{
    static std::mutex mutex;
    return mutex;
}

// Hands out a reference to shared state, so hold sleeperMutex() for as long as it is used.
ASCClient::Sleeper& installedSleeper()
{
    static ASCClient::Sleeper sleeper;
    return sleeper;
}

// Returns a copy, so the wait itself runs without the lock and doesn't hold up the retries of
// other threads.
ASCClient::Sleeper currentSleeper()
{
    std::lock_guard lock(sleeperMutex());
    if (installedSleeper())
        return installedSleeper();
    return waitOnStopToken;
}

// The parts of a JWT use the URL alphabet of Base64 without "=" padding.
QByteArray base64Url(const QByteArray& bytes)
{
    return bytes.toBase64(QByteArray::Base64UrlEncoding | QByteArray::OmitTrailingEquals);
}

QByteArray compactJson(const QJsonObject& object)
{
    return QJsonDocument(object).toJson(QJsonDocument::Compact);
}

QJsonDocument parseDocument(const QByteArray& body)
{
    QJsonParseError error{};
    QJsonDocument document = QJsonDocument::fromJson(body, &error);
    if (error.error != QJsonParseError::NoError)
        throw ResponseFormatError();
    return document;
}

// The list when every element is an object; a list with anything else in it counts as absent.
std::optional<QList<QJsonObject>> objectList(const QJsonValue& value)
{
    if (!value.isArray())
        return std::nullopt;
    const QJsonArray array = value.toArray();
    QList<QJsonObject> objects;
    objects.reserve(array.size());
    for (const QJsonValue& element : array) {
        if (!element.isObject())
            return std::nullopt;
        objects.append(element.toObject());
    }
    return objects;
}

QString withoutQuery(const QString& path)
{
    const qsizetype query = path.indexOf(u'?');
    return query < 0 ? path : path.left(query);
}

} // namespace

QList<QJsonObject> pageData(const QByteArray& body)
{
    const QJsonDocument document = parseDocument(body);
    if (!document.isObject())
        return {};
    return objectList(document.object().value(QStringLiteral("data"))).value_or(QList<QJsonObject>{});
}

ResponseFormatError::ResponseFormatError()
    : std::runtime_error("App Store Connect sent an answer that couldn't be read.")
{
}

PagingError::PagingError(const std::string& sentence, QString path)
    : std::runtime_error(sentence)
    , path(std::move(path))
{
}

ASCClient ASCClient::fromKeychain()
{
    std::optional<Credentials> stored;
    try {
        stored = Credentials::read();
    } catch (const KeyringLockedError&) {
        // A key may well be stored: the caller says the keyring is locked, not "not connected".
        throw;
    } catch (const CredentialsError&) {
        // Other failures to read the credentials end in the same error as having none stored.
        throw NotConnectedError();
    }
    if (!stored)
        throw NotConnectedError();
    return fromCredentials(*stored);
}

ASCClient ASCClient::fromCredentials(const Credentials& credentials)
{
    ASCClient client;
    // The key is parsed once here, so a malformed one fails now and not at the first request.
    // Copies of the client share the parsed key, which token() dereferences without a check.
    client.m_key = SigningKey::fromPem(credentials.p8);
    client.m_keyID = credentials.keyID;
    client.m_issuerID = credentials.issuerID;
    client.m_vendorNumber = credentials.vendorNumber;
    return client;
}

QString ASCClient::baseAddress()
{
    QString address = serviceBaseAddress("QUILLFEN_ASC_URL", kProductionAddress);
    // Paths bring their own leading slash, and getAll expects one directly after the base when it
    // checks a link.
    while (address.endsWith(u'/'))
        address.chop(1);
    return address;
}

QString ASCClient::token() const
{
    const qint64 now = std::chrono::duration_cast<std::chrono::seconds>(
                           std::chrono::system_clock::now().time_since_epoch())
                           .count();
    const qint64 issuedAt = now - kTokenBackdateSeconds;

    const QJsonObject header{
        {QStringLiteral("alg"), QStringLiteral("ES256")},
        {QStringLiteral("kid"), m_keyID},
        {QStringLiteral("typ"), QStringLiteral("JWT")},
    };
    // The lifetime counts from the backdated time: at now = 10000, "iat" is 9940 and "exp" is
    // 11140, which leaves 1140 usable seconds and keeps the span at 1200.
    const QJsonObject claims{
        {QStringLiteral("iss"), m_issuerID},
        {QStringLiteral("iat"), issuedAt},
        {QStringLiteral("exp"), issuedAt + kTokenLifetimeSeconds},
        {QStringLiteral("aud"), QStringLiteral("appstoreconnect-v1")},
    };
    // The signature covers these exact encoded bytes, so the same string is signed and sent.
    const QByteArray signingInput = base64Url(compactJson(header)) + '.' + base64Url(compactJson(claims));
    return QString::fromLatin1(signingInput + '.' + base64Url(m_key->sign(signingInput)));
}

ASCClient::Response ASCClient::send(const QString& path, const std::optional<QString>& accept) const
{
    // Anything else joined to the base address could name another host and take the token there.
    if (!path.startsWith(u'/'))
        throw TransportError(3 /* CURLE_URL_MALFORMAT */, "The request address isn't valid.");

    HttpRequest request;
    request.url = baseAddress() + path;
    request.idleTimeout = std::chrono::seconds(60);
    // No redirect is followed, so the Authorization header isn't carried on to another address.
    request.maxRedirects = 0;
    request.stop = m_stop;

    for (int attempt = 1;; ++attempt) {
        // Rebuilt for each attempt: a retry after 401 needs a newly signed token, and appending
        // alone would stack a second Authorization header.
        request.headers.clear();
        if (accept)
            request.headers.append({QByteArrayLiteral("Accept"), accept->toUtf8()});
        request.headers.append({QByteArrayLiteral("Authorization"), "Bearer " + token().toLatin1()});

        const HttpResponse answer = httpGet(request);
        const int status = static_cast<int>(answer.status);
        // Only 401 and statuses from 500 up are retried; 404 or 429 return at once. The third
        // answer is returned whatever its status, so callers must check it. An exception from
        // httpGet leaves the loop without a retry.
        if (attempt == kMaxAttempts || (status != 401 && status < 500))
            return Response{answer.body, status};

        // Waits 2 seconds after the first attempt and 4 after the second. The sleeper doesn't tell
        // whether it was cut short, so the stop token is checked afterwards.
        currentSleeper()(std::chrono::seconds(2 * attempt), m_stop);
        if (m_stop.stop_requested())
            throw CancelledError();
    }
}

QList<QJsonObject> ASCClient::getPage(const QString& path) const
{
    const Response answer = send(path);
    if (answer.status != 200)
        throw ASCError(answer.status, path);
    return pageData(answer.body);
}

ASCClient::Documents ASCClient::getAll(const QString& path, bool followNext) const
{
    Documents documents;
    const QString base = baseAddress();
    QSet<QString> requested;
    QString current = path;

    for (int page = 1;; ++page) {
        // The starting path is recorded too, so a page that links to itself or back to the first
        // one is caught.
        requested.insert(current);
        const Response answer = send(current);
        if (answer.status != 200)
            throw ASCError(answer.status, current);
        const QJsonDocument document = parseDocument(answer.body);
        // Valid JSON that isn't an object ends the listing with what was gathered so far, whereas
        // a body that isn't JSON throws.
        if (!document.isObject())
            return documents;

        const QJsonObject top = document.object();
        // A page without a usable list adds nothing, but its next link is still followed.
        if (auto data = objectList(top.value(QStringLiteral("data"))))
            documents.data.append(*data);
        if (auto included = objectList(top.value(QStringLiteral("included"))))
            documents.included.append(*included);
        if (!followNext)
            return documents;

        // Missing "links" reads as an empty object, so an absent or null "next" marks the last
        // page.
        const QJsonValue next = top.value(QStringLiteral("links")).toObject().value(QStringLiteral("next"));
        if (!next.isString())
            return documents;

        const std::string shown = withoutQuery(current).toStdString();
        const QString link = next.toString();
        // The rest must start a path: base + ".evil.example" or base + "@host" would leave our host.
        if (!link.startsWith(base) || !link.mid(base.size()).startsWith(u'/'))
            throw PagingError("App Store Connect sent a next-page link to another address after " + shown + ".",
                              current);
        // send puts the base in front again, so only the path and query are kept.
        const QString nextPath = link.mid(base.size());
        // The comparison includes the query, so pages that differ only in their cursor count as
        // different.
        if (requested.contains(nextPath))
            throw PagingError("App Store Connect kept sending the same pages for " + shown + ".", current);
        // Reached only when yet another page is linked, so a listing of exactly kMaxPages pages
        // still succeeds. Like the other paging errors, it discards the documents gathered so far.
        if (page >= kMaxPages)
            throw PagingError("App Store Connect sent too many pages for " + shown + ".", current);
        current = nextPath;
    }
}

ASCClient ASCClient::withStopToken(std::stop_token stop) const
{
    // The original keeps its own stop token; only the copy and copies made from it react to the
    // new one.
    ASCClient copy = *this;
    copy.m_stop = std::move(stop);
    return copy;
}

// An empty function brings back the real wait. A wait already under way keeps the sleeper it
// copied.
void ASCClient::setSleeperForTesting(Sleeper sleeper)
{
    std::lock_guard lock(sleeperMutex());
    installedSleeper() = std::move(sleeper);
}

} // namespace qf
