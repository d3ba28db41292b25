#pragma once

#include <QByteArray>
#include <QList>
#include <QPair>
#include <QString>

#include <chrono>
#include <stdexcept>
#include <stop_token>

namespace qf {

// A request that never reached an HTTP answer: no network, a timeout, a refused address.
// what() is a plain sentence for the user; it never holds a URL's query or a header value.
class TransportError : public std::runtime_error
{
public:
    TransportError(int curlCode, const std::string& sentence);
    int curlCode() const { return m_curlCode; }

private:
    int m_curlCode;
};

// The caller's stop token was triggered while the request or a wait was in flight.
class CancelledError : public std::runtime_error
{
public:
    CancelledError();
};

struct HttpResponse
{
    long status = 0;
    QByteArray body;
};

struct HttpRequest
{
    static constexpr qint64 kMaxBodyBytes = 256LL * 1024 * 1024;

    QString url;                                   // absolute; https, or http to a loopback host
    QList<QPair<QByteArray, QByteArray>> headers;  // name, value
    std::chrono::seconds idleTimeout{60};          // no bytes for this long ends the request
    int maxRedirects = 0;                          // 0 for requests that carry a token
    qint64 maxBodyBytes = kMaxBodyBytes;           // a larger body throws TransportError
    std::stop_token stop;
};

// One blocking GET on its own easy handle; safe to call from any thread.
// Throws TransportError (also for a refused scheme or host, or a body over the cap) and CancelledError.
HttpResponse httpGet(const HttpRequest& request);

// A base address from an environment variable when it is set and allowed, else the default.
QString serviceBaseAddress(const char* environmentVariable, const QString& defaultAddress);

} // namespace qf
