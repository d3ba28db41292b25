#include "support/FakeRateService.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>

#include <httplib.h>

#include <condition_variable>
#include <deque>
#include <map>
#include <mutex>
#include <optional>
#include <stdexcept>
#include <thread>

namespace qf::test {

namespace {

QString pathOf(const QString& target)
{
    const qsizetype query = target.indexOf(QLatin1Char('?'));
    return query < 0 ? target : target.left(query);
}

} // namespace

struct FakeRateService::State
{
    struct RouteState
    {
        std::deque<Reply> queue;
        std::optional<Handler> standing;
    };

    httplib::Server server;
    std::thread thread;
    int port = 0;
    QByteArray previousUrl;
    bool hadPreviousUrl = false;

    mutable std::mutex mutex;
    std::condition_variable stopping; // wakes delayed answers when the server goes away
    bool stopped = false;
    std::map<QString, RouteState> routes;
    Reply defaultReply{404, R"({"message":"not found"})"};
    QList<RecordedRequest> requests;
};

FakeRateService::Route::Route(FakeRateService* server, QString target)
    : m_server(server)
    , m_target(std::move(target))
{
}

FakeRateService::Route& FakeRateService::Route::reply(int status, const QByteArray& body,
                                                      const QByteArray& contentType)
{
    return reply(Reply{status, body, contentType});
}

FakeRateService::Route& FakeRateService::Route::reply(const Reply& reply)
{
    return handle([reply](const RecordedRequest&) { return reply; });
}

FakeRateService::Route& FakeRateService::Route::replyQueue(const QList<Reply>& replies)
{
    std::lock_guard lock(m_server->m_state->mutex);
    auto& queue = m_server->m_state->routes[m_target].queue;
    queue.insert(queue.end(), replies.begin(), replies.end());
    return *this;
}

FakeRateService::Route& FakeRateService::Route::handle(Handler handler)
{
    std::lock_guard lock(m_server->m_state->mutex);
    m_server->m_state->routes[m_target].standing = std::move(handler);
    return *this;
}

FakeRateService::FakeRateService()
    : m_state(std::make_unique<State>())
{
    State& s = *m_state;
    s.server.Get(".*", [this](const httplib::Request& request, httplib::Response& response) {
        RecordedRequest record;
        record.arrival = std::chrono::steady_clock::now();
        record.method = QString::fromStdString(request.method);
        record.target = QString::fromStdString(request.target);
        for (const auto& [name, value] : request.headers)
            record.headers.append({QByteArray::fromStdString(name), QByteArray::fromStdString(value)});

        const Reply reply = answer(record);
        if (reply.delay.count() > 0) {
            std::unique_lock lock(m_state->mutex);
            m_state->stopping.wait_for(lock, reply.delay, [this] { return m_state->stopped; });
        }
        response.status = reply.status;
        for (const auto& [name, value] : reply.headers)
            response.set_header(name.toStdString(), value.toStdString());
        response.set_content(reply.body.toStdString(), reply.contentType.toStdString());
    });

    s.port = s.server.bind_to_any_port("127.0.0.1");
    if (s.port <= 0)
        throw std::runtime_error("the fake rate service could not bind");
    s.thread = std::thread([this] { m_state->server.listen_after_bind(); });
    // stop() only ends a server whose accept loop has begun.
    while (!s.server.is_running())
        std::this_thread::sleep_for(std::chrono::milliseconds(1));

    s.hadPreviousUrl = qEnvironmentVariableIsSet("QUILLFEN_RATES_URL");
    s.previousUrl = qgetenv("QUILLFEN_RATES_URL");
    qputenv("QUILLFEN_RATES_URL", baseAddress().toLatin1());
}

FakeRateService::~FakeRateService()
{
    {
        std::lock_guard lock(m_state->mutex);
        m_state->stopped = true;
    }
    m_state->stopping.notify_all();
    m_state->server.stop();
    m_state->thread.join();
    if (m_state->hadPreviousUrl)
        qputenv("QUILLFEN_RATES_URL", m_state->previousUrl);
    else
        qunsetenv("QUILLFEN_RATES_URL");
}

Reply FakeRateService::answer(const RecordedRequest& request)
{
    std::optional<Handler> handler;
    {
        std::lock_guard lock(m_state->mutex);
        m_state->requests.append(request);
        auto route = m_state->routes.find(request.target);
        if (route == m_state->routes.end())
            route = m_state->routes.find(pathOf(request.target));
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

int FakeRateService::port() const
{
    return m_state->port;
}

QString FakeRateService::baseAddress() const
{
    return QStringLiteral("http://127.0.0.1:%1").arg(m_state->port);
}

FakeRateService::Route FakeRateService::on(const QString& target)
{
    return Route(this, target);
}

void FakeRateService::setDefaultReply(const Reply& reply)
{
    std::lock_guard lock(m_state->mutex);
    m_state->defaultReply = reply;
}

QList<RecordedRequest> FakeRateService::requests() const
{
    std::lock_guard lock(m_state->mutex);
    return m_state->requests;
}

QList<RecordedRequest> FakeRateService::requests(const QString& path) const
{
    QList<RecordedRequest> matching;
    for (const RecordedRequest& request : requests()) {
        if (pathOf(request.target) == path)
            matching.append(request);
    }
    return matching;
}

void FakeRateService::clearRequests()
{
    std::lock_guard lock(m_state->mutex);
    m_state->requests.clear();
}

QByteArray FakeRateService::currencies(const QStringList& codes)
{
    QJsonArray list;
    for (const QString& code : codes)
        list.append(QJsonObject{{QStringLiteral("iso_code"), code}, {QStringLiteral("name"), code + QStringLiteral(" money")}});
    return QJsonDocument(list).toJson(QJsonDocument::Compact);
}

QByteArray FakeRateService::rates(const QList<Rate>& rows, const QString& base)
{
    QJsonArray list;
    for (const Rate& row : rows) {
        list.append(QJsonObject{{QStringLiteral("date"), row.date},
                                {QStringLiteral("base"), base},
                                {QStringLiteral("quote"), row.quote},
                                {QStringLiteral("rate"), row.rate}});
    }
    return QJsonDocument(list).toJson(QJsonDocument::Compact);
}

} // namespace qf::test
