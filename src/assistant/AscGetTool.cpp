/*
 * Runs one GET chosen by the assistant, after a chain of checks on its path. ascGetTool strips the
 * base address, tests the path as given and as sentPath says the server reads it, refuses the
 * team's members, and only then appends the query. The finished address must parse and its path
 * must be plain before the key is read and the request goes to a worker. The body is unpacked,
 * compacted if it is JSON, and capped. Failures come back as tool errors, so the order of the
 * checks also decides which message is seen.
 */
#include "assistant/AscGetTool.h"

#include "assistant/LiveFrame.h"
#include "assistant/LiveWork.h"
#include "assistant/Protocol.h"
#include "assistant/ToolResults.h"
#include "connect/ASCClient.h"
#include "connect/ASCError.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QUrl>

#include <curl/curl.h>

#include <algorithm>
#include <charconv>
#include <cmath>
#include <memory>

namespace qf::MCP {

namespace {

const QString pathRequired = QStringLiteral("path is required, e.g. /v1/apps.");
const QString pathShape = QStringLiteral("path must start with /v1/ or /v2/, e.g. /v1/apps.");
const QString membersRefused = QStringLiteral(
    "Quillfen doesn't share the team's members or invitations (names, emails, roles) with assistants.");
const QString invalidURL = QStringLiteral("That path isn't a valid URL.");

// A name or value of a query item: everything beyond these characters is escaped, "&", "=",
// "+", "#", "%" and the brackets included, so that a value can't add an item of its own.
QString encodeQueryPart(const QString& text)
{
    // The key "filter[platform]" becomes "filter%5Bplatform%5D", and the value "a&b=c" becomes
    // "a%26b%3Dc", which stays one value. Commas are left alone, so joined lists stay readable.
    return QString::fromLatin1(QUrl::toPercentEncoding(text, QByteArrayLiteral("!$'()*,;:@/?")));
}

// Whole numbers print without a fraction or exponent: 200.0 gives "200". Others are written in
// fixed notation, so 1e20 becomes a 1 with twenty zeros rather than "1e+20".
QString plainNumber(const QJsonValue& value)
{
    const double number = value.toDouble();
    constexpr double limit = 9223372036854775808.0; // 2^63
    // The limit is tested before the cast because converting a double of 2^63 or more to qint64 is
    // undefined. toInteger returns the stored integer where there is one, which a trip through
    // double could round.
    if (std::isfinite(number) && number == std::trunc(number) && std::abs(number) < limit)
        return QString::number(value.toInteger(qint64(number)));
    // Large enough for any finite double in shortest fixed form: the largest has 309 digits, and
    // the smallest need somewhat over 320 characters.
    char text[400];
    const auto printed = std::to_chars(text, text + sizeof text, number, std::chars_format::fixed);
    return printed.ec == std::errc() ? QString::fromLatin1(text, printed.ptr - text) : QString::number(number);
}

QString valueText(const QJsonValue& value)
{
    switch (value.type()) {
    case QJsonValue::String:
        return value.toString();
    case QJsonValue::Double:
        return plainNumber(value);
    case QJsonValue::Bool:
        return value.toBool() ? QStringLiteral("1") : QStringLiteral("0");
    // ["IOS","MAC_OS"] becomes "IOS,MAC_OS". The call is recursive, so nested arrays flatten into
    // the same list.
    case QJsonValue::Array: {
        QStringList parts;
        for (const QJsonValue& element : value.toArray())
            parts.append(valueText(element));
        return parts.join(u',');
    }
    case QJsonValue::Object:
        return QString::fromUtf8(QJsonDocument(value.toObject()).toJson(QJsonDocument::Compact));
    default:
        return QStringLiteral("null");
    }
}

// Fragments and encoded dots and slashes would let the path that goes out differ from the one
// checked here.
bool hidesItsPath(const QString& path)
{
    if (path.contains(u'#'))
        return true;
    // Only the part before "?" is searched for encoded dots and slashes, since such escapes are
    // ordinary in query values. "#" is refused anywhere, because a fragment isn't sent.
    const QString beforeQuery = path.left(path.indexOf(u'?') < 0 ? path.size() : path.indexOf(u'?'));
    for (const char* encoded : {"%2e", "%2f", "%5c"}) {
        if (beforeQuery.contains(QLatin1String(encoded), Qt::CaseInsensitive))
            return true;
    }
    return false;
}

// The same parser the transfer uses decides.
bool formsValidURL(const QString& address)
{
    std::unique_ptr<CURLU, decltype(&curl_url_cleanup)> url(curl_url(), curl_url_cleanup);
    if (!url)
        return false;
    // Held in a variable so that the bytes constData() points to live through the curl call.
    const QByteArray text = address.toUtf8();
    return curl_url_set(url.get(), CURLUPART_URL, text.constData(), 0) == CURLUE_OK;
}

QString bodyText(const QByteArray& body)
{
    // The body itself is tested for the gzip signature, so no response header is consulted.
    if (body.startsWith("\x1f\x8b"))
        return gunzip(body);
    return QString::fromUtf8(body);
}

} // namespace

QString sentPath(const QString& path)
{
    const qsizetype query = path.indexOf(u'?');
    // Decoding comes first and happens once, so that the steps below see "/v1/%75sers" as
    // "/v1/users".
    QString input = QString::fromUtf8(QByteArray::fromPercentEncoding((query < 0 ? path : path.left(query)).toUtf8()));
    // Single-dot segments go as libcurl removes them before sending; ".." never reaches here.
    QString output;
    while (!input.isEmpty()) {
        if (input.startsWith(QLatin1String("./"))) {
            input.remove(0, 2);
        } else if (input.startsWith(QLatin1String("/./"))) {
            // Two characters go and the second slash stays: "/v1/./users" first moves "/v1" to the
            // output, then turns "/./users" into "/users".
            input.remove(0, 2);
        } else if (input == QLatin1String("/.")) {
            input = QStringLiteral("/");
        } else if (input == QLatin1String(".")) {
            input.clear();
        } else {
            // Moves one segment with its leading slash. The search starts after that slash, so at
            // least one character is taken and the loop ends.
            const qsizetype end = input.indexOf(u'/', input.startsWith(u'/') ? 1 : 0);
            const qsizetype length = end < 0 ? input.size() : end;
            output += input.left(length);
            input.remove(0, length);
        }
    }
    // Servers commonly read a run of slashes as one.
    QString collapsed;
    // Collapsing has to follow the dot removal, which can itself leave a double slash:
    // "/v1/.//users" becomes "/v1//users" and only then "/v1/users".
    collapsed.reserve(output.size());
    for (const QChar c : output) {
        if (c == u'/' && collapsed.endsWith(u'/'))
            continue;
        collapsed.append(c);
    }
    return collapsed;
}

bool isPlainPath(const QString& path)
{
    const qsizetype query = path.indexOf(u'?');
    const QString segments = query < 0 ? path : path.left(query);
    const auto unreserved = [](char16_t c) {
        return (c >= u'a' && c <= u'z') || (c >= u'A' && c <= u'Z') || (c >= u'0' && c <= u'9') || c == u'-'
            || c == u'.' || c == u'_' || c == u'~';
    };
    const auto hexValue = [](char16_t c) -> int {
        if (c >= u'0' && c <= u'9')
            return c - u'0';
        if (c >= u'a' && c <= u'f')
            return c - u'a' + 10;
        if (c >= u'A' && c <= u'F')
            return c - u'A' + 10;
        return -1;
    };
    for (qsizetype i = 0; i < segments.size(); ++i) {
        const char16_t c = segments.at(i).unicode();
        if (c == u'/' || unreserved(c))
            continue;
        // An escape needs two characters after the percent sign, so a path ending in "%4" is
        // refused. "%41" decodes to "A" and passes, while "%25" decodes to "%" and is refused,
        // which also stops double encoding such as "%252e".
        if (c != u'%' || i + 2 >= segments.size())
            return false;
        const int high = hexValue(segments.at(i + 1).unicode());
        const int low = hexValue(segments.at(i + 2).unicode());
        if (high < 0 || low < 0)
            return false;
        // An encoded dot would make a dot segment that only the server sees.
        const auto decoded = char16_t(high * 16 + low);
        if (decoded == u'.' || !unreserved(decoded))
            return false;
        i += 2;
    }
    return true;
}

bool isTeamMembersPath(const QString& path)
{
    const QString lowered = sentPath(path).toLower();
    for (const QLatin1String entry : {QLatin1String("/v1/users"), QLatin1String("/v1/userinvitations")}) {
        if (!lowered.startsWith(entry))
            continue;
        if (lowered.size() == entry.size())
            return true;
        // The character after the entry decides: "/v1/users/123" matches through its slash, while
        // "/v1/usersettings" goes on with a letter and is a different resource.
        const char16_t next = lowered.at(entry.size()).unicode();
        const bool asciiAlnum = (next >= u'a' && next <= u'z') || (next >= u'A' && next <= u'Z') || (next >= u'0' && next <= u'9');
        if (!asciiAlnum)
            return true;
    }
    return false;
}

QString mergedQuery(const QJsonObject& query)
{
    QStringList keys = query.keys();
    // Code-point order, which UTF-8 bytes keep.
    std::sort(keys.begin(), keys.end(), [](const QString& a, const QString& b) { return a.toUtf8() < b.toUtf8(); });
    QStringList items;
    for (const QString& key : keys)
        items.append(encodeQueryPart(key) + u'=' + encodeQueryPart(valueText(query.value(key))));
    return items.join(u'&');
}

QCoro::Task<QJsonObject> ascGetTool(ToolCall call)
{
    std::optional<QString> given = stringArgument(call.arguments, QStringLiteral("path"));
    if (!given || given->isEmpty())
        co_return toolError(pathRequired);
    QString path = *given;
    const QString base = ASCClient::baseAddress();
    // A full address is accepted by cutting the base off. This must precede the checks below,
    // which refuse "://".
    if (path.startsWith(base))
        path.remove(0, base.size());
    if (!path.startsWith(QLatin1String("/v1/")) && !path.startsWith(QLatin1String("/v2/")))
        co_return toolError(pathShape);
    // Has to run before sentPath, which doesn't resolve ".." segments.
    if (path.contains(QLatin1String("..")) || path.contains(QLatin1String("://")) || hidesItsPath(path))
        co_return toolError(pathShape);
    // Every rule holds for the path as it will be sent, too.
    if (const QString sent = sentPath(path);
        !sent.startsWith(QLatin1String("/v1/")) && !sent.startsWith(QLatin1String("/v2/")))
        co_return toolError(pathShape);
    if (isTeamMembersPath(path))
        co_return toolError(membersRefused);

    // Appended after the checks above, so a value may contain ".." or "://" without being refused.
    // A path that already has a query is extended with "&".
    if (const auto query = objectArgument(call.arguments, QStringLiteral("query")); query && !query->isEmpty())
        path += (path.contains(u'?') ? u'&' : u'?') + mergedQuery(*query);
    if (!formsValidURL(base + path))
        co_return toolError(invalidURL);
    // Anything a server might read as a separator or a parameter (";", "\\", ",", an encoded
    // character outside the plain ones) could name the members under another spelling.
    if (!isPlainPath(path))
        co_return toolError(pathShape);

    std::optional<ASCClient> client;
    try {
        // The key is read only once the path has passed every check, and the stop token ties the
        // request to the live call.
        client = ASCClient::fromKeychain().withStopToken(liveStopToken());
    } catch (const std::exception& error) {
        co_return toolError(userMessage(error));
    }

    ASCClient::Response response;
    QString text;
    try {
        // The lambda owns copies of the client and path, so the worker doesn't depend on variables
        // in the coroutine frame.
        QCoro::Task<ASCClient::Response> request = onWorker([client = *client, path] { return client.send(path); });
        response = co_await request;
        text = bodyText(response.body);
    } catch (const std::exception& error) {
        co_return toolError(userMessage(error));
    }
    // Anything but 200 is an error, other 2xx codes included; the unpacked body goes along to
    // explain it.
    if (response.status != 200)
        co_return toolError(errorText(response.status, text));

    QJsonParseError parseError{};
    // A body that isn't a JSON object or array keeps its text as received. Capping comes last, so
    // the limit applies to the compact form.
    const QJsonDocument document = QJsonDocument::fromJson(text.toUtf8(), &parseError);
    if (parseError.error == QJsonParseError::NoError && (document.isObject() || document.isArray()))
        text = QString::fromUtf8(document.toJson(QJsonDocument::Compact));
    co_return cappedText(text);
}

} // namespace qf::MCP
