/*
 * Fetches reports by two routes: sales and finance requests go through the client's send, while
 * downloadText gets a ready-made address with a plain httpGet. A report request first checks the
 * vendor number, then builds its query and sorts the answer by status: 200 is content, 404 and 410
 * mean no report, and anything else becomes an ASCError. Sales text is a thin layer over the byte
 * version, which lets a caller reuse one buffer.
 */
#include "connect/ASCClient.h"

#include "connect/ASCError.h"
#include "platform/HttpClient.h"

#include <QUrl>

#include <stdexcept>
#include <string>

namespace qf {

namespace {

constexpr qsizetype kMaxVendorNumberLength = 20;
constexpr int kMaxDownloadRedirects = 5;

// Being local to this file, it can be caught elsewhere only as std::runtime_error or a wider base;
// userMessage then shows its text unchanged.
class InvalidVendorNumberError : public std::runtime_error
{
public:
    InvalidVendorNumberError()
        : std::runtime_error("That vendor number isn't valid.")
    {
    }
};

// Values go into the query percent-encoded, so a value can never add a filter of its own.
QString queryValue(const QString& value)
{
    return QString::fromLatin1(QUrl::toPercentEncoding(value));
}

bool startsWithGzipMagic(const QByteArray& body)
{
    return body.startsWith("\x1f\x8b");
}

// Decoding repairs invalid UTF-8 with replacement characters rather than failing.
QString textOf(const QByteArray& body)
{
    return QString::fromUtf8(body);
}

} // namespace

// Compares code units because QChar's own digit and letter tests also accept non-ASCII characters.
// "85012345" passes, "8501 2345" fails at the space, and 21 characters fail on length.
bool isValidVendorNumber(const QString& vendorNumber)
{
    if (vendorNumber.isEmpty() || vendorNumber.size() > kMaxVendorNumberLength)
        return false;
    for (const QChar c : vendorNumber) {
        const char16_t u = c.unicode();
        const bool asciiAlnum = (u >= u'0' && u <= u'9') || (u >= u'A' && u <= u'Z') || (u >= u'a' && u <= u'z');
        if (!asciiAlnum)
            return false;
    }
    return true;
}

std::optional<QString> ASCClient::salesReport(const QString& reportType, const QString& reportSubType,
                                              const QString& frequency, const std::optional<QString>& version,
                                              const QString& reportDate) const
{
    QByteArray bytes;
    // Nothing means that no report exists; a report that unpacks to no bytes gives empty text
    // instead.
    if (!salesReportBytes(reportType, reportSubType, frequency, version, reportDate, bytes))
        return std::nullopt;
    return textOf(bytes);
}

bool ASCClient::salesReportBytes(const QString& reportType, const QString& reportSubType, const QString& frequency,
                                 const std::optional<QString>& version, const QString& reportDate,
                                 QByteArray& report) const
{
    // Emptied before anything can throw, so a refusal, a missing report or an error never leaves
    // the previous report in a reused buffer.
    report.resize(0);
    if (!isValidVendorNumber(m_vendorNumber))
        throw InvalidVendorNumberError();

    // The brackets of filter[...] are written already encoded as %5B and %5D; only the values pass
    // through queryValue.
    QString path = QStringLiteral("/v1/salesReports?filter%5Bfrequency%5D=") + queryValue(frequency)
                   + QStringLiteral("&filter%5BreportType%5D=") + queryValue(reportType)
                   + QStringLiteral("&filter%5BreportSubType%5D=") + queryValue(reportSubType);
    // Without a version the filter is left out altogether rather than sent empty.
    if (version)
        path += QStringLiteral("&filter%5Bversion%5D=") + queryValue(*version);
    path += QStringLiteral("&filter%5BvendorNumber%5D=") + queryValue(m_vendorNumber)
            + QStringLiteral("&filter%5BreportDate%5D=") + queryValue(reportDate);

    const Response answer = send(path);
    if (answer.status == 200) {
        gunzipInto(answer.body, report);
        return true;
    }
    // A missing report is an ordinary result, not an error: Credentials::check relies on this to
    // accept a key on a day without sales.
    if (answer.status == 404 || answer.status == 410)
        return false;
    // The answer's text must travel with the error, because Credentials::check searches it for
    // "vendor" before it blames a 403 on the key's role.
    throw ASCError(answer.status, path, textOf(answer.body));
}

std::optional<QString> ASCClient::financeReport(const QString& reportDate, const QString& regionCode,
                                                const QString& reportType) const
{
    if (!isValidVendorNumber(m_vendorNumber))
        throw InvalidVendorNumberError();

    const QString path = QStringLiteral("/v1/financeReports?filter%5BreportType%5D=") + queryValue(reportType)
                         + QStringLiteral("&filter%5BregionCode%5D=") + queryValue(regionCode)
                         + QStringLiteral("&filter%5BvendorNumber%5D=") + queryValue(m_vendorNumber)
                         + QStringLiteral("&filter%5BreportDate%5D=") + queryValue(reportDate);

    const Response answer = send(path);
    // The body's first two bytes decide whether it is unpacked, so both a gzip file and plain text
    // are accepted.
    if (answer.status == 200)
        return startsWithGzipMagic(answer.body) ? gunzip(answer.body) : textOf(answer.body);
    if (answer.status == 404 || answer.status == 410)
        return std::nullopt;
    throw ASCError(answer.status, path, textOf(answer.body));
}

QString ASCClient::downloadText(const QString& url) const
{
    // A pre-signed address carries its own authorisation: our token must not travel with it.
    HttpRequest request;
    request.url = url;
    request.idleTimeout = std::chrono::seconds(60);
    // A redirect status that still comes back from httpGet lies outside 200 to 299 and ends in the
    // DownloadError below.
    request.maxRedirects = kMaxDownloadRedirects;
    request.stop = m_stop;

    const HttpResponse answer = httpGet(request);
    // An error page read as a report would look like an empty or broken report.
    if (answer.status < 200 || answer.status > 299)
        throw DownloadError("A report file couldn't be downloaded (HTTP " + std::to_string(answer.status) + ").");
    return startsWithGzipMagic(answer.body) ? gunzip(answer.body) : textOf(answer.body);
}

} // namespace qf
