/*
 * Performs a blocking GET with libcurl and turns transport failures into exceptions that carry a
 * sentence for the user. httpGet checks the address, builds the header list, sets up an easy
 * handle and passes it to perform, which drives it until it finishes, stays idle too long or is
 * stopped. The curl callbacks write to a Transfer on httpGet's stack, which gathers the body and
 * the time of the last activity. serviceBaseAddress puts a configured address through the same
 * check.
 */
#include "platform/HttpClient.h"

#include <QCoreApplication>
#include <QDebug>

#include <curl/curl.h>

#include <arpa/inet.h>
#include <netinet/in.h>

#include <algorithm>
#include <cctype>
#include <memory>
#include <optional>

namespace qf {

TransportError::TransportError(int curlCode, const std::string& sentence)
    : std::runtime_error(sentence)
    , m_curlCode(curlCode)
{
}

CancelledError::CancelledError()
    : std::runtime_error("The request was canceled.")
{
}

namespace {

const char kRefusedAddress[] = "Only secure (https) web addresses can be used.";
const char kTooLarge[] = "The answer from the server was too large.";

void ensureCurlInitialised()
{
    // A function-local static is initialised once, safely against concurrent first calls.
    static const CURLcode result = curl_global_init(CURL_GLOBAL_DEFAULT);
    // The result is kept for the life of the process, so after a failed start each later request
    // throws here as well.
    if (result != CURLE_OK)
        throw TransportError(result, "The network library couldn't be started.");
}

// These deleters let unique_ptr release curl's objects when a function below throws or returns
// early.
struct CurlUrlDeleter { void operator()(CURLU* url) const { curl_url_cleanup(url); } };
struct CurlEasyDeleter { void operator()(CURL* easy) const { curl_easy_cleanup(easy); } };
struct CurlMultiDeleter { void operator()(CURLM* multi) const { curl_multi_cleanup(multi); } };
struct CurlSlistDeleter { void operator()(curl_slist* list) const { curl_slist_free_all(list); } };
using CurlUrl = std::unique_ptr<CURLU, CurlUrlDeleter>;
using CurlEasy = std::unique_ptr<CURL, CurlEasyDeleter>;
using CurlMulti = std::unique_ptr<CURLM, CurlMultiDeleter>;
using CurlSlist = std::unique_ptr<curl_slist, CurlSlistDeleter>;

// Empty when the address lacks the part or curl can't give it. The text is curl's allocation, so
// it is copied and then returned through curl_free.
std::optional<std::string> urlPart(CURLU* url, CURLUPart part)
{
    char* text = nullptr;
    if (curl_url_get(url, part, &text, 0) != CURLUE_OK || text == nullptr)
        return std::nullopt;
    std::string value(text);
    curl_free(text);
    return value;
}

// Judges the host by its spelling and resolves nothing: another name that happens to lead to this
// machine doesn't count as loopback.
bool isLoopbackHost(std::string host)
{
    for (char& c : host)
        c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    if (host == "localhost")
        return true;
    in_addr v4{};
    // The address arrives in network byte order; after ntohl the first of its four numbers is the
    // top byte, so the whole 127 block counts as loopback.
    if (inet_pton(AF_INET, host.c_str(), &v4) == 1)
        return (ntohl(v4.s_addr) >> 24) == 127;
    // curl gives an IPv6 host in its square brackets, which inet_pton doesn't accept.
    if (host.size() > 2 && host.front() == '[' && host.back() == ']') {
        in6_addr v6{};
        const std::string inner = host.substr(1, host.size() - 2);
        return inet_pton(AF_INET6, inner.c_str(), &v6) == 1 && IN6_IS_ADDR_LOOPBACK(&v6);
    }
    return false;
}

// The address as curl itself reads it, so that the checks below and the transfer agree on the
// scheme and host. `refusal` is CURLE_OK when the address may be used.
struct CheckedAddress
{
    CurlUrl url;
    bool loopback = false;
    CURLcode refusal = CURLE_OK;
};

CheckedAddress checkAddress(const QString& address)
{
    CheckedAddress checked;
    checked.url.reset(curl_url());
    if (!checked.url) {
        checked.refusal = CURLE_OUT_OF_MEMORY;
        return checked;
    }
    const QByteArray text = address.toUtf8();
    // Without flags curl doesn't guess a missing scheme, so text without one is refused as
    // malformed.
    const CURLUcode parsed = curl_url_set(checked.url.get(), CURLUPART_URL, text.constData(), 0);
    if (parsed != CURLUE_OK) {
        // An unsupported scheme keeps its own code because httpGet words that refusal differently
        // from a malformed address.
        checked.refusal = parsed == CURLUE_UNSUPPORTED_SCHEME ? CURLE_UNSUPPORTED_PROTOCOL : CURLE_URL_MALFORMAT;
        return checked;
    }
    const std::optional<std::string> scheme = urlPart(checked.url.get(), CURLUPART_SCHEME);
    if (scheme != "https" && scheme != "http") {
        checked.refusal = CURLE_UNSUPPORTED_PROTOCOL;
        return checked;
    }
    const std::optional<std::string> host = urlPart(checked.url.get(), CURLUPART_HOST);
    if (!host || host->empty()) {
        checked.refusal = CURLE_URL_MALFORMAT;
        return checked;
    }
    checked.loopback = isLoopbackHost(*host);
    // Plain http is left to loopback hosts, where the traffic doesn't leave the machine.
    if (*scheme == "http" && !checked.loopback)
        checked.refusal = CURLE_UNSUPPORTED_PROTOCOL;
    return checked;
}

// A line break would end the header line early and start another one, and a NUL would cut it
// short, since curl takes the line as a C string.
bool hasLineBreakOrNul(const QByteArray& text)
{
    return text.contains('\r') || text.contains('\n') || text.contains('\0');
}

std::string sentenceFor(CURLcode code)
{
    switch (code) {
    // Worded for a redirect, because httpGet gives a refused starting address its own sentence
    // before any transfer.
    case CURLE_UNSUPPORTED_PROTOCOL:
        return "The server sent the request on to an address that isn't allowed.";
    case CURLE_URL_MALFORMAT:
        return "The web address isn't valid.";
    case CURLE_COULDNT_RESOLVE_PROXY:
    case CURLE_COULDNT_RESOLVE_HOST:
        return "The server couldn't be found.";
    case CURLE_COULDNT_CONNECT:
        return "Couldn't connect to the server.";
    case CURLE_OPERATION_TIMEDOUT:
        return "The request timed out.";
    case CURLE_PEER_FAILED_VERIFICATION:
    case CURLE_SSL_CACERT_BADFILE:
    case CURLE_SSL_ISSUER_ERROR:
    case CURLE_SSL_PINNEDPUBKEYNOTMATCH:
    case CURLE_SSL_INVALIDCERTSTATUS:
        return "The server's certificate couldn't be checked.";
    case CURLE_SSL_CONNECT_ERROR:
        return "A secure connection to the server couldn't be made.";
    case CURLE_TOO_MANY_REDIRECTS:
        return "The server redirected the request too many times.";
    case CURLE_FILESIZE_EXCEEDED:
        return kTooLarge;
    case CURLE_GOT_NOTHING:
        return "The server closed the connection without answering.";
    case CURLE_PARTIAL_FILE:
    case CURLE_SEND_ERROR:
    case CURLE_RECV_ERROR:
    case CURLE_HTTP2:
    case CURLE_HTTP2_STREAM:
        return "The connection to the server was lost.";
    case CURLE_WEIRD_SERVER_REPLY:
        return "The server's answer couldn't be read.";
    default:
        // curl's own texts are fixed descriptions of the failure and never echo the address.
        return std::string("The request failed: ") + curl_easy_strerror(code) + ".";
    }
}

using Clock = std::chrono::steady_clock;

// Shared by perform and the two callbacks. curl calls them from within curl_multi_perform, on the
// same thread, so no lock is needed.
struct Transfer
{
    QByteArray body;
    qint64 maxBodyBytes = 0;
    bool overCap = false;
    Clock::duration idleTimeout{};
    Clock::time_point lastActivity = Clock::now();
};

// Header bytes count as activity, so an answer whose headers trickle in isn't taken for idle.
// Their content is ignored, but the full length must be returned or curl aborts.
size_t noteHeader(char*, size_t size, size_t count, void* userData)
{
    static_cast<Transfer*>(userData)->lastActivity = Clock::now();
    return size * count;
}

size_t writeBody(char* data, size_t size, size_t count, void* userData)
{
    auto* transfer = static_cast<Transfer*>(userData);
    const size_t length = size * count;
    // Checked before appending, so the body never grows past the cap: with a cap of 100 and 90
    // bytes held, a chunk of 10 is taken and one of 11 ends the transfer.
    if (transfer->body.size() + static_cast<qint64>(length) > transfer->maxBodyBytes) {
        transfer->overCap = true;
        return 0; // a short count makes curl abort the transfer
    }
    transfer->body.append(data, static_cast<qsizetype>(length));
    transfer->lastActivity = Clock::now();
    return length;
}

std::string userAgent()
{
    const QString version = QCoreApplication::applicationVersion();
    return version.isEmpty() ? std::string("Quillfen") : "Quillfen/" + version.toStdString();
}

// Runs the transfer through a multi handle so that a stop request wakes the wait at once, and
// so that the idle limit is measured from the last byte received (curl's low-speed check
// averages over several seconds, which would let a stalled answer run well past the limit).
CURLcode perform(CURL* easy, Transfer& transfer, const std::stop_token& stop)
{
    CurlMulti multi(curl_multi_init());
    if (!multi)
        return CURLE_OUT_OF_MEMORY;
    if (curl_multi_add_handle(multi.get(), easy) != CURLM_OK)
        return CURLE_FAILED_INIT;

    CURLcode result = CURLE_OK;
    bool cancelled = false;
    bool finished = false;
    {
        // The callback runs on the thread that requests the stop, and its destructor waits for a
        // call in progress. The inner scope therefore ends it before multi is cleaned up. A
        // wake-up sent before the poll begins isn't lost: the next poll returns at once.
        std::stop_callback wake(stop, [&multi] { curl_multi_wakeup(multi.get()); });
        // Restarts the idle count, so that the time spent on setting up the request isn't charged
        // to the server.
        transfer.lastActivity = Clock::now();
        int running = 1;
        while (running > 0) {
            // The wake-up merely ends the poll; this test turns it into a cancellation.
            if (stop.stop_requested()) {
                cancelled = true;
                break;
            }
            if (curl_multi_perform(multi.get(), &running) != CURLM_OK) {
                result = CURLE_FAILED_INIT;
                break;
            }
            if (running == 0)
                break;
            const Clock::duration idle = Clock::now() - transfer.lastActivity;
            if (idle >= transfer.idleTimeout) {
                result = CURLE_OPERATION_TIMEDOUT;
                break;
            }
            // Rounded up, because 0.4 ms left would otherwise become a wait of 0 and the loop
            // would spin until the limit. The cap of 1000 ms also keeps a long limit within an
            // int: with 60 s allowed and 59.5 s idle the wait is 500 ms, with 10 s idle it is 1000
            // ms.
            const auto left = std::chrono::ceil<std::chrono::milliseconds>(transfer.idleTimeout - idle);
            const int waitMs = static_cast<int>(std::min<std::chrono::milliseconds::rep>(1000, left.count()));
            if (curl_multi_poll(multi.get(), nullptr, 0, waitMs, nullptr) != CURLM_OK) {
                result = CURLE_FAILED_INIT;
                break;
            }
        }
        finished = !cancelled && result == CURLE_OK;
    }
    // CURLM_OK says only that the multi handle worked. The outcome of the transfer itself, such as
    // a failed connection, comes through the message queue.
    if (finished) {
        int queued = 0;
        while (CURLMsg* message = curl_multi_info_read(multi.get(), &queued)) {
            if (message->msg == CURLMSG_DONE && message->easy_handle == easy)
                result = message->data.result;
        }
    }
    // Detached on cancellation and failure too, before multi is cleaned up; the easy handle lives
    // on in httpGet, which still reads the status from it.
    curl_multi_remove_handle(multi.get(), easy);
    if (cancelled)
        throw CancelledError();
    return result;
}

} // namespace

HttpResponse httpGet(const HttpRequest& request)
{
    if (request.stop.stop_requested())
        throw CancelledError();

    CheckedAddress address = checkAddress(request.url);
    if (address.refusal == CURLE_UNSUPPORTED_PROTOCOL)
        throw TransportError(address.refusal, kRefusedAddress);
    if (address.refusal != CURLE_OK)
        throw TransportError(address.refusal, sentenceFor(address.refusal));

    CurlSlist headers;
    for (const auto& [name, value] : request.headers) {
        // A colon in the name would shift the point where the value begins. The sentence leaves
        // out the header, whose value may be secret.
        if (name.isEmpty() || name.contains(':') || hasLineBreakOrNul(name) || hasLineBreakOrNul(value))
            throw TransportError(CURLE_BAD_FUNCTION_ARGUMENT, "The request couldn't be built.");
        const QByteArray line = name + ": " + value;
        // On failure curl returns null and leaves the old list as it was, still owned by headers,
        // so the throw frees it.
        curl_slist* extended = curl_slist_append(headers.get(), line.constData());
        if (!extended)
            throw TransportError(CURLE_OUT_OF_MEMORY, sentenceFor(CURLE_OUT_OF_MEMORY));
        (void)headers.release(); // `extended` is the same list, grown, or a new one-entry list
        headers.reset(extended);
    }

    Transfer transfer;
    transfer.maxBodyBytes = request.maxBodyBytes;
    // At least one second: a limit of 0 would count as idle on the first check, and curl reads a
    // connect timeout of 0 as its own default.
    const std::chrono::seconds idle = std::max(request.idleTimeout, std::chrono::seconds(1));
    transfer.idleTimeout = idle;
    const std::string agent = userAgent();

    // Declared after everything it points at, so that it goes first.
    ensureCurlInitialised();
    CurlEasy easy(curl_easy_init());
    if (!easy)
        throw TransportError(CURLE_FAILED_INIT, sentenceFor(CURLE_FAILED_INIT));

    CURL* handle = easy.get();
    curl_easy_setopt(handle, CURLOPT_CURLU, address.url.get());
    curl_easy_setopt(handle, CURLOPT_PROTOCOLS_STR, address.loopback ? "http,https" : "https");
    // Redirects must lead to https even when the request itself started with http on a loopback
    // host.
    curl_easy_setopt(handle, CURLOPT_REDIR_PROTOCOLS_STR, "https");
    curl_easy_setopt(handle, CURLOPT_HTTPGET, 1L);
    // Keeps curl from using signals for its timeouts, which doesn't work in a program with several
    // threads.
    curl_easy_setopt(handle, CURLOPT_NOSIGNAL, 1L);
    curl_easy_setopt(handle, CURLOPT_USERAGENT, agent.c_str());
    // curl keeps the pointer and doesn't copy the list, so headers must outlive the transfer.
    curl_easy_setopt(handle, CURLOPT_HTTPHEADER, headers.get());
    curl_easy_setopt(handle, CURLOPT_WRITEFUNCTION, writeBody);
    curl_easy_setopt(handle, CURLOPT_WRITEDATA, &transfer);
    // Ends the transfer early when the server announces a length over the cap; writeBody catches a
    // body whose length wasn't announced.
    curl_easy_setopt(handle, CURLOPT_MAXFILESIZE_LARGE, static_cast<curl_off_t>(request.maxBodyBytes));
    curl_easy_setopt(handle, CURLOPT_HEADERFUNCTION, noteHeader);
    curl_easy_setopt(handle, CURLOPT_HEADERDATA, &transfer);
    // An idle limit rather than a total one (see perform): a large report may take long but keeps moving.
    curl_easy_setopt(handle, CURLOPT_CONNECTTIMEOUT, static_cast<long>(idle.count()));
    // With 0 curl's default stands and no redirect is followed: a 302 comes back as an ordinary
    // response with that status.
    if (request.maxRedirects > 0) {
        curl_easy_setopt(handle, CURLOPT_FOLLOWLOCATION, 1L);
        curl_easy_setopt(handle, CURLOPT_MAXREDIRS, static_cast<long>(request.maxRedirects));
    }
    // A proxy can't reach our loopback host, and a test server must not be sent through one.
    if (address.loopback)
        curl_easy_setopt(handle, CURLOPT_PROXY, "");

    const CURLcode result = perform(handle, transfer, request.stop);
    // Tested before the result, since curl reports the short count from writeBody as a general
    // write error, which would hide the real cause.
    if (transfer.overCap)
        throw TransportError(CURLE_FILESIZE_EXCEEDED, kTooLarge);
    if (result != CURLE_OK)
        throw TransportError(result, sentenceFor(result));

    // An error status such as 404 or 500 is returned like a success, so the caller has to look at
    // status.
    HttpResponse response;
    curl_easy_getinfo(handle, CURLINFO_RESPONSE_CODE, &response.status);
    response.body = std::move(transfer.body);
    return response;
}

QString serviceBaseAddress(const char* environmentVariable, const QString& defaultAddress)
{
    QString value = qEnvironmentVariable(environmentVariable);
    if (value.isEmpty())
        return defaultAddress;

    const CheckedAddress address = checkAddress(value);
    // A path is allowed, but text appended after a query or fragment would become part of it
    // instead of extending the path.
    const bool allowed = address.refusal == CURLE_OK && !urlPart(address.url.get(), CURLUPART_QUERY)
        && !urlPart(address.url.get(), CURLUPART_FRAGMENT);
    if (!allowed) {
        // The value itself stays out of the log: it may carry a user name and password.
        qWarning().noquote() << "Network:" << environmentVariable
                             << "must be an https address, or http to this computer, without a query; using"
                             << defaultAddress;
        return defaultAddress;
    }
    // Lets a caller append a path that starts with a slash without doubling it. The default
    // address is returned as given.
    while (value.endsWith(QLatin1Char('/')))
        value.chop(1);
    return value;
}

} // namespace qf
