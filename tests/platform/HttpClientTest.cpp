/*
 * Runs httpGet() against a real HTTP server on the loopback address, and checks
 * serviceBaseAddress() with an environment variable. The fixture starts a new server on its own
 * thread for each of its tests. The routes record what reaches them under a mutex, and the test
 * thread reads that back through hits() and lastHeaders() to prove what was or wasn't sent. Routes
 * that stall wait for a release that TearDown() gives, so the server can be stopped and joined.
 * Failures are told apart by the curl code and the sentence carried by TransportError.
 */
#include "platform/HttpClient.h"

#include <httplib.h>

#include <curl/curl.h>
#include <gtest/gtest.h>

#include <arpa/inet.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

#include <chrono>
#include <condition_variable>
#include <map>
#include <mutex>
#include <string>
#include <thread>

namespace qf {
namespace {

using namespace std::chrono_literals;
using Clock = std::chrono::steady_clock;

// Marker strings put into a query and a header, distinctive enough that finding one in an error
// text can only mean it leaked there.
const char kSecretQuery[] = "QUERYSECRET42";
const char kSecretToken[] = "TOKENSECRET42";

// A port nothing listens on: bound without listening, then closed, so a connection is refused.
int closedPort()
{
    const int fd = ::socket(AF_INET, SOCK_STREAM, 0);
    // The port is left at zero, so the kernel picks a free one, and getsockname() then tells
    // which. The result is in host byte order, or 0 if either call fails.
    sockaddr_in address{};
    address.sin_family = AF_INET;
    address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    socklen_t length = sizeof address;
    int port = 0;
    if (::bind(fd, reinterpret_cast<sockaddr*>(&address), length) == 0
        && ::getsockname(fd, reinterpret_cast<sockaddr*>(&address), &length) == 0)
        port = ntohs(address.sin_port);
    ::close(fd);
    return port;
}

class HttpClientTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        // Routes are registered before the server thread starts. Their handlers run on the
        // server's threads, so they touch the shared fields only through record() and
        // waitForRelease().
        m_server.Get("/ok", [this](const httplib::Request& request, httplib::Response& response) {
            record(request);
            response.set_content("hello", "text/plain");
        });
        m_server.Get(R"(/status/(\d+))", [this](const httplib::Request& request, httplib::Response& response) {
            record(request);
            response.status = std::stoi(request.matches[1]);
            response.set_content("body " + request.matches[1].str(), "text/plain");
        });
        // The whole body is known here, so its length is announced in the headers and a client can
        // refuse it before reading. The chunked route below announces none.
        m_server.Get(R"(/bytes/(\d+))", [this](const httplib::Request& request, httplib::Response& response) {
            record(request);
            response.set_content(std::string(std::stoul(request.matches[1]), 'x'), "application/octet-stream");
        });
        m_server.Get(R"(/chunked/(\d+))", [this](const httplib::Request& request, httplib::Response& response) {
            record(request);
            const size_t total = std::stoul(request.matches[1]);
            response.set_chunked_content_provider("application/octet-stream",
                [total](size_t offset, httplib::DataSink& sink) {
                    // The offset is the number of bytes sent so far. A total of 1000 goes out as
                    // 15 pieces of 64, which make 960, and a last one of 40; the next call finds
                    // 1000 and ends the body.
                    if (offset >= total) {
                        sink.done();
                        return true;
                    }
                    const std::string piece(std::min<size_t>(64, total - offset), 'y');
                    return sink.write(piece.data(), piece.size());
                });
        });
        m_server.Get("/gzip", [this](const httplib::Request& request, httplib::Response& response) {
            record(request);
            response.set_header("Content-Encoding", "gzip");
            // The length is given because the fourth byte is zero and would end a C string: 4
            // bytes plus 15 characters make 19.
            response.set_content(std::string("\x1f\x8b\x08\x00not-really-gzip", 19), "application/a-gzip");
        });
        m_server.Get("/stall", [this](const httplib::Request& request, httplib::Response& response) {
            record(request);
            waitForRelease();
            response.set_content("late", "text/plain");
        });
        m_server.Get("/stall-mid-body", [this](const httplib::Request& request, httplib::Response& response) {
            record(request);
            response.set_chunked_content_provider("text/plain", [this](size_t offset, httplib::DataSink& sink) {
                // The first call sends ten bytes, so the client has a status and part of a body
                // before the silence begins.
                if (offset == 0)
                    return sink.write("first part", 10);
                waitForRelease();
                sink.done();
                return true;
            });
        });
        m_server.Get("/trickle", [this](const httplib::Request& request, httplib::Response& response) {
            record(request);
            response.set_chunked_content_provider("text/plain", [](size_t offset, httplib::DataSink& sink) {
                if (offset >= 6) {
                    sink.done();
                    return true;
                }
                // Six dots, each after 300 ms, take at least 1.8 s in total, while no single pause
                // comes near one second.
                std::this_thread::sleep_for(300ms);
                return sink.write(".", 1);
            });
        });
        m_server.Get(R"(/redirect/(http|https))", [this](const httplib::Request& request, httplib::Response& response) {
            record(request);
            // Toward https the target is a closed port: a connection attempt proves the redirect was followed.
            const std::string target = request.matches[1] == "http"
                ? "http://127.0.0.1:" + std::to_string(m_port) + "/ok"
                : "https://127.0.0.1:" + std::to_string(closedPort()) + "/ok";
            response.set_redirect(target, 302);
            response.set_content("moved", "text/plain");
        });

        // Binding happens on the test thread, so m_port is known before url() or the redirect
        // route needs it. If it fails, no thread is started, which is why TearDown() asks whether
        // the thread is joinable.
        m_port = m_server.bind_to_any_port("127.0.0.1");
        ASSERT_GT(m_port, 0);
        m_thread = std::thread([this] { m_server.listen_after_bind(); });
    }

    // The order matters. Stalled handlers are released first, since the server can't finish while
    // they wait. Then the server must be seen running, because a stop before that could be missed
    // and join() would hang. Only then is it stopped and its thread joined.
    void TearDown() override
    {
        {
            // Setting the flag under the lock keeps a handler from missing the wake-up between
            // testing the flag and going to sleep.
            std::lock_guard lock(m_mutex);
            m_released = true;
        }
        m_releasedChanged.notify_all();
        while (m_thread.joinable() && !m_server.is_running())
            std::this_thread::sleep_for(1ms);
        m_server.stop();
        if (m_thread.joinable())
            m_thread.join();
    }

    QString url(const std::string& path) const
    {
        return QString::fromStdString("http://127.0.0.1:" + std::to_string(m_port) + path);
    }

    // Counts requests by path without the query, so "/ok?token=1" counts as "/ok". A path that was
    // never requested gives 0.
    int hits(const std::string& path) const
    {
        std::lock_guard lock(m_mutex);
        const auto found = m_hits.find(path);
        return found == m_hits.end() ? 0 : found->second;
    }

    // Returns a copy made under the lock, so the caller can search it while the server goes on.
    // Repeated headers are kept, which lets a test count them.
    std::multimap<std::string, std::string> lastHeaders() const
    {
        std::lock_guard lock(m_mutex);
        return m_lastHeaders;
    }

    void record(const httplib::Request& request)
    {
        std::lock_guard lock(m_mutex);
        ++m_hits[request.path];
        // Cleared first, so the headers belong to the latest request alone and not to a mix of
        // several.
        m_lastHeaders.clear();
        for (const auto& [name, value] : request.headers)
            m_lastHeaders.emplace(name, value);
    }

    void waitForRelease()
    {
        std::unique_lock lock(m_mutex);
        // The predicate covers a release that came before the wait as well as spurious wake-ups.
        // The 10 s limit is far above the clients' time limits in these tests, so a client that
        // gives up does so by itself.
        m_releasedChanged.wait_for(lock, 10s, [this] { return m_released; });
    }

    httplib::Server m_server;
    std::thread m_thread;
    int m_port = 0;

    // Guards m_released, m_hits and m_lastHeaders. It is mutable so that the const readers can
    // lock it.
    mutable std::mutex m_mutex;
    std::condition_variable m_releasedChanged;
    bool m_released = false;
    std::map<std::string, int> m_hits;
    std::multimap<std::string, std::string> m_lastHeaders;
};

TEST_F(HttpClientTest, ReturnsEveryStatusWithItsBody)
{
    struct Case { const char* path; long status; QByteArray body; };
    const Case cases[] = {
        {"/ok", 200, "hello"},
        {"/status/404", 404, "body 404"},
        {"/status/503", 503, "body 503"},
        {"/status/429", 429, "body 429"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.path);
        HttpRequest request;
        request.url = url(c.path);
        // An error status such as 404 or 503 is still an answer: it comes back with its body, and
        // nothing is thrown.
        const HttpResponse response = httpGet(request);
        EXPECT_EQ(response.status, c.status);
        EXPECT_EQ(response.body, c.body);
    }
}

TEST_F(HttpClientTest, SendsTheCallersHeadersAndLeavesContentEncodingAlone)
{
    HttpRequest request;
    request.url = url("/gzip");
    request.headers = {{"Accept", "application/a-gzip"}, {"Authorization", "Bearer abc.def.ghi"}};
    const HttpResponse response = httpGet(request);

    const auto headers = lastHeaders();
    // Exactly one Accept shows that the caller's value replaced the default that curl would send,
    // instead of being added to it.
    ASSERT_EQ(headers.count("Accept"), 1u);
    EXPECT_EQ(headers.find("Accept")->second, "application/a-gzip");
    ASSERT_EQ(headers.count("Authorization"), 1u);
    EXPECT_EQ(headers.find("Authorization")->second, "Bearer abc.def.ghi");
    EXPECT_EQ(headers.count("Accept-Encoding"), 0u);
    // The gzip file arrives as the server sent it; callers inflate it themselves.
    EXPECT_EQ(response.body, QByteArray("\x1f\x8b\x08\x00not-really-gzip", 19));
}

TEST_F(HttpClientTest, ReachesLocalhostByName)
{
    HttpRequest request;
    request.url = QStringLiteral("http://localhost:%1/ok").arg(m_port);
    EXPECT_EQ(httpGet(request).status, 200);
}

TEST_F(HttpClientTest, RefusesAddressesOutsideTheAllowedSchemesBeforeAnyNetwork)
{
    struct Case { QString url; int code; };
    // Plain http is for this machine only, and the host has to match as a whole:
    // 127.0.0.1.example.com starts like a loopback address but is a remote name. Addresses that
    // can't be parsed get the malformed code instead.
    const Case cases[] = {
        {QStringLiteral("ftp://127.0.0.1:%1/ok").arg(m_port), CURLE_UNSUPPORTED_PROTOCOL},
        {QStringLiteral("file:///etc/passwd"), CURLE_UNSUPPORTED_PROTOCOL},
        {QStringLiteral("gopher://127.0.0.1:%1/ok").arg(m_port), CURLE_UNSUPPORTED_PROTOCOL},
        {QStringLiteral("http://example.invalid/ok"), CURLE_UNSUPPORTED_PROTOCOL},
        // Unroutable: a connection attempt would hang until the timeout instead of failing at once.
        {QStringLiteral("http://10.255.255.1:81/ok"), CURLE_UNSUPPORTED_PROTOCOL},
        {QStringLiteral("http://127.0.0.1.example.com/ok"), CURLE_UNSUPPORTED_PROTOCOL},
        {QStringLiteral("http://localhost.example.com/ok"), CURLE_UNSUPPORTED_PROTOCOL},
        {QStringLiteral("127.0.0.1:%1/ok").arg(m_port), CURLE_UNSUPPORTED_PROTOCOL}, // read as a scheme
        {QStringLiteral("//127.0.0.1:%1/ok").arg(m_port), CURLE_URL_MALFORMAT},
        {QStringLiteral("https://exa mple.com/ok"), CURLE_URL_MALFORMAT},
        {QStringLiteral("https://"), CURLE_URL_MALFORMAT},
        {QStringLiteral("http://127.0.0.1:%1/a b").arg(m_port), CURLE_URL_MALFORMAT},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.url.toStdString());
        HttpRequest request;
        request.url = c.url;
        const auto started = Clock::now();
        try {
            httpGet(request);
            ADD_FAILURE() << "no error";
        } catch (const TransportError& error) {
            EXPECT_EQ(error.curlCode(), c.code);
            if (c.code == CURLE_UNSUPPORTED_PROTOCOL) {
                EXPECT_STREQ(error.what(), "Only secure (https) web addresses can be used.");
            }
        }
        // Half a second is too short for a connection attempt that hangs, so passing means the
        // address was refused up front.
        EXPECT_LT(Clock::now() - started, 500ms);
    }
    // Several of the addresses above name the running server and its /ok route, so a count of zero
    // shows that no request was sent for them.
    EXPECT_EQ(hits("/ok"), 0);
}

TEST_F(HttpClientTest, CapsTheBody)
{
    struct Case { const char* path; qint64 cap; bool fits; };
    // The cap is inclusive: 1000 bytes pass a cap of 1000 and 1001 don't. Both ways of sending a
    // body are tried, since one can be refused by its announced length and the other only by
    // counting.
    const Case cases[] = {
        {"/bytes/1000", 1000, true},
        {"/bytes/1001", 1000, false},   // announced length over the cap
        {"/chunked/1000", 1000, true},
        {"/chunked/5000", 1000, false}, // no length announced: stopped while reading
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.path);
        HttpRequest request;
        request.url = url(c.path);
        request.maxBodyBytes = c.cap;
        if (c.fits) {
            EXPECT_EQ(httpGet(request).body.size(), c.cap);
            continue;
        }
        try {
            httpGet(request);
            ADD_FAILURE() << "no error";
        } catch (const TransportError& error) {
            EXPECT_EQ(error.curlCode(), CURLE_FILESIZE_EXCEEDED);
            EXPECT_STREQ(error.what(), "The answer from the server was too large.");
        }
    }
}

TEST_F(HttpClientTest, GivesUpOnAServerThatFallsSilent)
{
    // One route is silent from the start and the other after ten bytes, so the limit has to hold
    // while waiting for headers and also in the middle of a body.
    for (const char* path : {"/stall", "/stall-mid-body"}) {
        SCOPED_TRACE(path);
        HttpRequest request;
        request.url = url(path);
        request.idleTimeout = 1s;
        const auto started = Clock::now();
        try {
            httpGet(request);
            ADD_FAILURE() << "no error";
        } catch (const TransportError& error) {
            EXPECT_EQ(error.curlCode(), CURLE_OPERATION_TIMEDOUT);
            EXPECT_STREQ(error.what(), "The request timed out.");
        }
        // Well below the 10 s after which the handlers would answer by themselves, so the error
        // came from the client's 1 s limit.
        EXPECT_LT(Clock::now() - started, 2500ms);
    }
}

TEST_F(HttpClientTest, ASlowAnswerThatKeepsMovingOutlastsTheIdleLimit)
{
    HttpRequest request;
    request.url = url("/trickle");
    request.idleTimeout = 1s;
    const auto started = Clock::now();
    EXPECT_EQ(httpGet(request).body, "......");
    // The lower bound proves that the request really ran past its 1 s limit. The limit is
    // therefore on silence, not on the total time.
    EXPECT_GT(Clock::now() - started, 1500ms);
}

TEST_F(HttpClientTest, RedirectsAreReturnedUnlessAllowedAndThenOnlyToHttps)
{
    HttpRequest request;
    request.url = url("/redirect/http");
    // maxRedirects is left at its default here, so the 302 itself is the result, with its own
    // body.
    const HttpResponse response = httpGet(request);
    EXPECT_EQ(response.status, 302);
    EXPECT_EQ(response.body, "moved");

    struct Case { const char* path; int code; };
    // Both cases allow redirects and differ only in the target's scheme. The different codes tell
    // a target that was refused from one that was tried.
    const Case followed[] = {
        {"/redirect/http", CURLE_UNSUPPORTED_PROTOCOL}, // plain http is never a redirect target
        {"/redirect/https", CURLE_COULDNT_CONNECT},     // followed, to a closed port
    };
    for (const Case& c : followed) {
        SCOPED_TRACE(c.path);
        request.url = url(c.path);
        request.maxRedirects = 5;
        try {
            httpGet(request);
            ADD_FAILURE() << "no error";
        } catch (const TransportError& error) {
            EXPECT_EQ(error.curlCode(), c.code);
        }
    }
    // The http redirect points to /ok on this server, so a single hit would mean that it had been
    // followed.
    EXPECT_EQ(hits("/ok"), 0);
}

TEST_F(HttpClientTest, StopTokenCancelsAWaitingRequestPromptly)
{
    std::stop_source source;
    HttpRequest request;
    request.url = url("/stall");
    request.stop = source.get_token();
    // The stop comes from a second thread because httpGet() blocks this one. It is requested after
    // 200 ms, so the 900 ms bound below leaves about 700 ms for the request to notice.
    std::thread stopper([&source] {
        std::this_thread::sleep_for(200ms);
        source.request_stop();
    });
    const auto started = Clock::now();
    EXPECT_THROW(httpGet(request), CancelledError);
    EXPECT_LT(Clock::now() - started, 900ms);
    // EXPECT_THROW lets the test go on after a failure, so the join is reached either way.
    // Destroying a thread that is still joinable would end the process, and the thread uses source
    // by reference.
    stopper.join();
}

TEST_F(HttpClientTest, AnAlreadyStoppedTokenSendsNothing)
{
    std::stop_source source;
    source.request_stop();
    HttpRequest request;
    request.url = url("/ok");
    request.stop = source.get_token();
    EXPECT_THROW(httpGet(request), CancelledError);
    // The server is up and would have counted the request, so zero hits means the token was looked
    // at before anything was sent.
    EXPECT_EQ(hits("/ok"), 0);
}

TEST_F(HttpClientTest, FailureTextsHoldNeitherQueryNorHeaderValues)
{
    const std::string query = std::string("?token=") + kSecretQuery;
    struct Case { QString url; QByteArray headerValue; qint64 cap; int code; const char* sentence; };
    // Each case fails in a different way while the query and the header carry the markers. A
    // refused redirect and a refused first address share one curl code and differ only in their
    // sentence.
    const Case cases[] = {
        {QString::fromStdString("http://127.0.0.1:" + std::to_string(closedPort()) + "/x" + query),
         "Bearer " + QByteArray(kSecretToken), HttpRequest::kMaxBodyBytes, CURLE_COULDNT_CONNECT,
         "Couldn't connect to the server."},
        {url("/stall" + query), "Bearer " + QByteArray(kSecretToken), HttpRequest::kMaxBodyBytes,
         CURLE_OPERATION_TIMEDOUT, "The request timed out."},
        {url("/bytes/100" + query), "Bearer " + QByteArray(kSecretToken), 10, CURLE_FILESIZE_EXCEEDED,
         "The answer from the server was too large."},
        {url("/redirect/http" + query), "Bearer " + QByteArray(kSecretToken), HttpRequest::kMaxBodyBytes,
         CURLE_UNSUPPORTED_PROTOCOL, "The server sent the request on to an address that isn't allowed."},
        {QString::fromStdString("ftp://example.invalid/x" + query), "Bearer " + QByteArray(kSecretToken),
         HttpRequest::kMaxBodyBytes, CURLE_UNSUPPORTED_PROTOCOL, "Only secure (https) web addresses can be used."},
        // A header value that would smuggle another header line is refused, not sent.
        {url("/ok" + query), "Bearer " + QByteArray(kSecretToken) + "\r\nX-Injected: 1", HttpRequest::kMaxBodyBytes,
         CURLE_BAD_FUNCTION_ARGUMENT, "The request couldn't be built."},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.sentence);
        HttpRequest request;
        request.url = c.url;
        request.headers = {{"Authorization", c.headerValue}};
        // One set of limits serves all the cases: the 1 s limit ends the stalled one, and the
        // redirects allowed below let the redirect case reach its refused target.
        request.idleTimeout = 1s;
        request.maxBodyBytes = c.cap;
        request.maxRedirects = 5;
        try {
            httpGet(request);
            ADD_FAILURE() << "no error";
        } catch (const TransportError& error) {
            EXPECT_EQ(error.curlCode(), c.code);
            EXPECT_STREQ(error.what(), c.sentence);
            const std::string text = error.what();
            // The exact sentence is already checked; these two searches state the rule itself, so
            // it still holds if a sentence is reworded.
            EXPECT_EQ(text.find(kSecretQuery), std::string::npos);
            EXPECT_EQ(text.find(kSecretToken), std::string::npos);
        }
    }
    // Covers both the redirect's target and the request with the extra header line, neither of
    // which may arrive.
    EXPECT_EQ(hits("/ok"), 0);
}

TEST(ServiceBaseAddressTest, UsesAnAllowedOverrideElseTheDefault)
{
    const char* variable = "QUILLFEN_TEST_BASE_URL";
    const QString fallback = QStringLiteral("https://api.example.com");
    struct Case { const char* value; QString expected; };
    const Case cases[] = {
        {nullptr, fallback},
        {"", fallback},
        {"https://staging.example.com/api", QStringLiteral("https://staging.example.com/api")},
        {"https://staging.example.com/api//", QStringLiteral("https://staging.example.com/api")},
        {"http://127.0.0.1:8080/", QStringLiteral("http://127.0.0.1:8080")},
        {"http://127.1.2.3:8080", QStringLiteral("http://127.1.2.3:8080")},
        {"http://localhost:9000", QStringLiteral("http://localhost:9000")},
        {"http://[::1]:9000", QStringLiteral("http://[::1]:9000")},
        {"http://staging.example.com", fallback},
        {"http://128.0.0.1", fallback},
        {"ftp://127.0.0.1", fallback},
        {"staging.example.com", fallback},
        {"https://staging.example.com/?x=1", fallback},
    };
    // qgetenv() gives an empty result for an unset variable and for an empty one, so whether it
    // was set is kept separately. The environment belongs to the whole process and is put back at
    // the end.
    const QByteArray previous = qgetenv(variable);
    const bool hadPrevious = qEnvironmentVariableIsSet(variable);
    for (const Case& c : cases) {
        SCOPED_TRACE(c.value ? c.value : "(unset)");
        if (c.value)
            qputenv(variable, c.value);
        else
            qunsetenv(variable);
        EXPECT_EQ(serviceBaseAddress(variable, fallback), c.expected);
    }
    if (hadPrevious)
        qputenv(variable, previous);
    else
        qunsetenv(variable);
}

} // namespace
} // namespace qf
