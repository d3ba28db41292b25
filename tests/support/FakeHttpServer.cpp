/*
 * Serves HTTP on a background thread and answers from what a test has scripted. For each request
 * the handler built in start() fills a record, lets prepare() amend it, and passes it to answer(),
 * which stores it and picks the reply. Route objects hold only a server pointer and a key; what
 * they script goes into State, where request threads find it. start() publishes the address in an
 * environment variable once the server accepts connections, and stop() joins the thread before it
 * puts the old value back.
 */
#include "support/FakeHttpServer.h"

#include <QJsonDocument>

#include <httplib.h>

#include <condition_variable>
#include <deque>
#include <map>
#include <mutex>
#include <stdexcept>
#include <thread>

namespace qf::test {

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

struct FakeHttpServer::State
{
    struct RouteState
    {
        // Used up from the front, one reply per request; further replyQueue() calls add to the
        // end.
        std::deque<Reply> queue;
        // Stays after use, unlike the queue, until a later reply() or handle() replaces it.
        std::optional<Handler> standing;
    };

    // The parameter hides the member of the same name and is already moved from when defaultReply
    // is set, hence this->setup. That works because setup is declared, and so initialised, before
    // defaultReply.
    explicit State(Setup setup)
        : setup(std::move(setup))
        , defaultReply(this->setup.defaultReply)
    {
    }

    // Const, so request threads can read it without the mutex.
    const Setup setup;
    httplib::Server server;
    std::thread thread;
    int port = 0;
    QByteArray previousUrl;
    // Tells an unset variable from one set to an empty value: stop() removes the first and
    // restores the second.
    bool hadPreviousUrl = false;

    // Guards stopped, routes, defaultReply and requests, which test threads and request threads
    // share.
    mutable std::mutex mutex;
    std::condition_variable stopping; // wakes delayed answers when the server goes away
    bool stopped = false;
    std::map<QString, RouteState> routes;
    Reply defaultReply;
    QList<RecordedRequest> requests;
};

FakeHttpServer::Route::Route(FakeHttpServer* server, QString key)
    : m_server(server)
    , m_key(std::move(key))
{
}

FakeHttpServer::Route& FakeHttpServer::Route::reply(int status, const QByteArray& body, const QByteArray& contentType)
{
    return reply(Reply{status, body, contentType});
}

FakeHttpServer::Route& FakeHttpServer::Route::reply(const Reply& reply)
{
    // Captured by value, because requests arrive after the caller's reply may be gone.
    return handle([reply](const RecordedRequest&) { return reply; });
}

FakeHttpServer::Route& FakeHttpServer::Route::replyQueue(const QList<Reply>& replies)
{
    std::lock_guard lock(m_server->m_state->mutex);
    // Creates the route if the key is new. Queued replies go first, whichever was scripted first:
    // with 503, 503, 200 queued and a standing 404, the fourth request is the first to get the
    // 404.
    auto& queue = m_server->m_state->routes[m_key].queue;
    queue.insert(queue.end(), replies.begin(), replies.end());
    return *this;
}

FakeHttpServer::Route& FakeHttpServer::Route::handle(Handler handler)
{
    std::lock_guard lock(m_server->m_state->mutex);
    m_server->m_state->routes[m_key].standing = std::move(handler);
    return *this;
}

FakeHttpServer::FakeHttpServer(Setup setup)
    : m_state(std::make_unique<State>(std::move(setup)))
{
}

FakeHttpServer::~FakeHttpServer()
{
    stop();
}

void FakeHttpServer::start()
{
    State& s = *m_state;
    // Runs on the server's request threads, so it touches shared state only through answer() or
    // under the mutex.
    auto handler = [this](const httplib::Request& request, httplib::Response& response) {
        RecordedRequest record;
        record.arrival = std::chrono::steady_clock::now();
        record.method = QString::fromStdString(request.method);
        record.target = QString::fromStdString(request.target);
        for (const auto& [name, value] : request.headers)
            record.headers.append({QByteArray::fromStdString(name), QByteArray::fromStdString(value)});
        prepare(record);

        const Reply reply = answer(record);
        if (reply.delay.count() > 0) {
            std::unique_lock lock(m_state->mutex);
            // Waiting releases the lock, so other requests are still answered during the delay.
            // The predicate ignores spurious wakes and ends the delay early once stop() has set
            // the flag.
            m_state->stopping.wait_for(lock, reply.delay, [this] { return m_state->stopped; });
        }
        response.status = reply.status;
        for (const auto& [name, value] : reply.headers)
            response.set_header(name.toStdString(), value.toStdString());
        response.set_content(reply.body.toStdString(), reply.contentType.toStdString());
    };
    // A method outside these five throws here, before a port is bound or a thread exists.
    for (const QString& method : s.setup.methods) {
        if (method == QLatin1String("GET"))
            s.server.Get(".*", handler);
        else if (method == QLatin1String("POST"))
            s.server.Post(".*", handler);
        else if (method == QLatin1String("PUT"))
            s.server.Put(".*", handler);
        else if (method == QLatin1String("PATCH"))
            s.server.Patch(".*", handler);
        else if (method == QLatin1String("DELETE"))
            s.server.Delete(".*", handler);
        else
            throw std::invalid_argument("the fake server cannot serve " + method.toStdString());
    }

    // Binding is separate from listening so that the port is known, and a failure can be thrown to
    // the caller, before the thread starts.
    s.port = s.server.bind_to_any_port("127.0.0.1");
    if (s.port <= 0)
        throw std::runtime_error("the " + s.setup.name.toStdString() + " could not bind");
    s.thread = std::thread([this] { m_state->server.listen_after_bind(); });
    // stop() only ends a server whose accept loop has begun.
    while (!s.server.is_running())
        std::this_thread::sleep_for(std::chrono::milliseconds(1));

    const char* variable = s.setup.urlVariable.constData();
    s.hadPreviousUrl = qEnvironmentVariableIsSet(variable);
    s.previousUrl = qgetenv(variable);
    qputenv(variable, baseAddress().toLatin1());
}

void FakeHttpServer::stop()
{
    State& s = *m_state;
    // Not joinable means never started or already stopped. Subclass destructors and the base
    // destructor both call stop(), so the second call must end here, or it would touch the
    // environment again.
    if (!s.thread.joinable())
        return;
    {
        // Setting the flag under the lock keeps a delayed answer from checking it, missing the
        // notification and then sleeping for its full delay. The wake must also come before the
        // join, which waits for running requests.
        std::lock_guard lock(s.mutex);
        s.stopped = true;
    }
    s.stopping.notify_all();
    s.server.stop();
    s.thread.join();
    const char* variable = s.setup.urlVariable.constData();
    if (s.hadPreviousUrl)
        qputenv(variable, s.previousUrl);
    else
        qunsetenv(variable);
}

// Picks the reply in this order: refusal, then for each key its queue and its standing handler,
// then fallback(), then the default reply. The whole route search happens under one lock, so two
// simultaneous requests can't take the same queued reply.
Reply FakeHttpServer::answer(const RecordedRequest& request)
{
    const std::optional<Reply> refused = refusal(request);
    const QStringList keys = routeKeys(request);
    std::optional<Handler> handler;
    Reply defaultReply;
    {
        std::lock_guard lock(m_state->mutex);
        // Recorded before the refusal is acted on, so refused requests also appear in requests().
        m_state->requests.append(request);
        if (refused)
            return *refused;
        for (const QString& key : keys) {
            const auto route = m_state->routes.find(key);
            if (route == m_state->routes.end())
                continue;
            if (!route->second.queue.empty()) {
                Reply next = route->second.queue.front();
                route->second.queue.pop_front();
                return next;
            }
            if (route->second.standing) {
                // Copied, because the route's handler may be replaced once the lock is released.
                handler = route->second.standing;
                break;
            }
            // Reached when the route exists but has nothing left. Without skipSpentRoutes the
            // later keys are not tried, and the request goes on to fallback().
            if (!m_state->setup.skipSpentRoutes)
                break;
        }
        defaultReply = m_state->defaultReply;
    }
    // Outside the lock, so that a handler may script the server or read its records.
    if (handler)
        return (*handler)(request);
    if (std::optional<Reply> reply = fallback(request))
        return *reply;
    return defaultReply;
}

void FakeHttpServer::prepare(RecordedRequest&) const {}

std::optional<Reply> FakeHttpServer::refusal(const RecordedRequest&) const
{
    return std::nullopt;
}

QStringList FakeHttpServer::routeKeys(const RecordedRequest& request) const
{
    return {request.target};
}

std::optional<Reply> FakeHttpServer::fallback(const RecordedRequest&) const
{
    return std::nullopt;
}

int FakeHttpServer::port() const
{
    return m_state->port;
}

QString FakeHttpServer::baseAddress() const
{
    return QStringLiteral("http://127.0.0.1:%1").arg(m_state->port);
}

FakeHttpServer::Route FakeHttpServer::on(const QString& target)
{
    return route(target);
}

FakeHttpServer::Route FakeHttpServer::route(const QString& key)
{
    return Route(this, key);
}

void FakeHttpServer::setDefaultReply(const Reply& reply)
{
    std::lock_guard lock(m_state->mutex);
    m_state->defaultReply = reply;
}

QList<RecordedRequest> FakeHttpServer::requests() const
{
    std::lock_guard lock(m_state->mutex);
    return m_state->requests;
}

QList<RecordedRequest> FakeHttpServer::requests(const QString& filter) const
{
    QList<RecordedRequest> matching;
    // Filters a copy taken by requests(), so the lock isn't held meanwhile and new arrivals don't
    // disturb the loop.
    for (const RecordedRequest& request : requests()) {
        const QString key = m_state->setup.requestsByPath ? pathOf(request.target) : request.target;
        if (key == filter)
            matching.append(request);
    }
    return matching;
}

void FakeHttpServer::clearRequests()
{
    std::lock_guard lock(m_state->mutex);
    m_state->requests.clear();
}

QString FakeHttpServer::pathOf(const QString& target)
{
    // "/v2/rates?base=USD" gives "/v2/rates"; a target without a query comes back whole.
    const qsizetype query = target.indexOf(QLatin1Char('?'));
    return query < 0 ? target : target.left(query);
}

} // namespace qf::test
