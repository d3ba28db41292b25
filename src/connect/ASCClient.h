#pragma once

#include "connect/Credentials.h"

#include <QByteArray>
#include <QJsonObject>
#include <QList>
#include <QString>

#include <chrono>
#include <functional>
#include <memory>
#include <optional>
#include <stop_token>

namespace qf {

class SigningKey;

// The App Store Connect client: an immutable value, cheap to copy, usable from several threads.
// Every call blocks; callers run it off the main thread.
class ASCClient
{
public:
    struct Response
    {
        QByteArray body;
        int status = 0;
    };
    struct Documents
    {
        QList<QJsonObject> data;
        QList<QJsonObject> included;
    };
    using Sleeper = std::function<void(std::chrono::milliseconds, std::stop_token)>;

    static ASCClient fromKeychain(); // throws NotConnectedError, KeyringLockedError, KeyParseError
    static ASCClient fromCredentials(const Credentials& credentials); // throws KeyParseError
    static QString baseAddress(); // QUILLFEN_ASC_URL when set, else the production address

    QString token() const;
    Response send(const QString& path, const std::optional<QString>& accept = std::nullopt) const;
    QList<QJsonObject> getPage(const QString& path) const;
    Documents getAll(const QString& path, bool followNext) const;

    std::optional<QString> salesReport(const QString& reportType, const QString& reportSubType,
                                       const QString& frequency, const std::optional<QString>& version,
                                       const QString& reportDate) const;
    // The same report undecoded, the UTF-8 bytes of the inflated file, in `report`, whose buffer
    // is reused (see gunzipInto); false, with `report` empty, when there is no report.
    bool salesReportBytes(const QString& reportType, const QString& reportSubType, const QString& frequency,
                          const std::optional<QString>& version, const QString& reportDate,
                          QByteArray& report) const;
    std::optional<QString> financeReport(const QString& reportDate, const QString& regionCode,
                                         const QString& reportType) const;
    QString downloadText(const QString& url) const;

    const QString& keyID() const { return m_keyID; }
    const QString& issuerID() const { return m_issuerID; }
    const QString& vendorNumber() const { return m_vendorNumber; }

    // Cancels requests and retry waits of this client value and its copies.
    ASCClient withStopToken(std::stop_token stop) const;
    // Tests replace the retry wait so that they don't sleep.
    static void setSleeperForTesting(Sleeper sleeper);

private:
    std::shared_ptr<const SigningKey> m_key;
    QString m_keyID;
    QString m_issuerID;
    QString m_vendorNumber;
    std::stop_token m_stop;
};

// The key text is not a PEM P-256 private key. Its text never quotes the key.
class KeyParseError : public std::runtime_error
{
public:
    using std::runtime_error::runtime_error;
};

// An answer body that isn't the JSON document the request asks for.
class ResponseFormatError : public std::runtime_error
{
public:
    ResponseFormatError();
};

// Paging that can't go on safely: a next link that repeats a page already read, one that
// leaves our base address, or more pages than any real listing has.
class PagingError : public std::runtime_error
{
public:
    PagingError(const std::string& sentence, QString path);
    QString path; // the page whose next link was refused, query included
};

// A report file from a download address answered with a status other than 2xx.
class DownloadError : public std::runtime_error
{
public:
    using std::runtime_error::runtime_error;
};

// The "data" objects of one page's body, as getPage reads them: none when the document is not an
// object or "data" is not a list of objects; throws ResponseFormatError when the body isn't JSON.
QList<QJsonObject> pageData(const QByteArray& body);

// 1 to 20 ASCII letters and digits; anything else is refused before a request is made.
bool isValidVendorNumber(const QString& vendorNumber);

// Inflates a gzip file's first member; throws on a damaged stream or one over the inflate cap.
QByteArray gunzipBytes(const QByteArray& data, qint64 maxInflatedBytes = 1LL << 30);
// The same into `output`, whose buffer is reused when it is large enough: a fresh buffer for
// each day's twenty megabytes costs as much in page faults as the parsing. Empty on failure.
void gunzipInto(const QByteArray& data, QByteArray& output, qint64 maxInflatedBytes = 1LL << 30);
// The same, decoded from UTF-8 with invalid bytes repaired.
QString gunzip(const QByteArray& data, qint64 maxInflatedBytes = 1LL << 30);

} // namespace qf
