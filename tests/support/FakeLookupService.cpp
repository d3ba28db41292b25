#include "support/FakeLookupService.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QUrl>
#include <QUrlQuery>

#include <httplib.h>

#include <condition_variable>
#include <deque>
#include <map>
#include <mutex>
#include <stdexcept>
#include <thread>

namespace qf::test {

namespace {

const QString kCountryPrefix = QStringLiteral("country:");

QString pathOf(const QString& target)
{
    const qsizetype query = target.indexOf(QLatin1Char('?'));
    return query < 0 ? target : target.left(query);
}

struct Rating
{
    std::optional<double> average;
    qint64 count = 0;
};

} // namespace

struct FakeLookupService::State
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
    std::condition_variable stopping;
    bool stopped = false;
    std::map<QString, RouteState> routes;
    Reply defaultReply{404, R"({"errorMessage":"Not found"})"};
    QList<RecordedRequest> requests;
    QList<QJsonObject> apps;
    std::map<std::pair<QString, QString>, Rating> ratings; // (appleID, lower-case country)
};

FakeLookupService::Route::Route(FakeLookupService* server, QString key)
    : m_server(server)
    , m_key(std::move(key))
{
}

FakeLookupService::Route& FakeLookupService::Route::reply(int status, const QByteArray& body,
                                                          const QByteArray& contentType)
{
    return reply(Reply{status, body, contentType});
}

FakeLookupService::Route& FakeLookupService::Route::reply(const Reply& reply)
{
    return handle([reply](const RecordedRequest&) { return reply; });
}

FakeLookupService::Route& FakeLookupService::Route::replyQueue(const QList<Reply>& replies)
{
    std::lock_guard lock(m_server->m_state->mutex);
    auto& queue = m_server->m_state->routes[m_key].queue;
    queue.insert(queue.end(), replies.begin(), replies.end());
    return *this;
}

FakeLookupService::Route& FakeLookupService::Route::handle(Handler handler)
{
    std::lock_guard lock(m_server->m_state->mutex);
    m_server->m_state->routes[m_key].standing = std::move(handler);
    return *this;
}

FakeLookupService::FakeLookupService()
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
        throw std::runtime_error("the fake lookup service could not bind");
    s.thread = std::thread([this] { m_state->server.listen_after_bind(); });
    while (!s.server.is_running())
        std::this_thread::sleep_for(std::chrono::milliseconds(1));

    s.hadPreviousUrl = qEnvironmentVariableIsSet("QUILLFEN_LOOKUP_URL");
    s.previousUrl = qgetenv("QUILLFEN_LOOKUP_URL");
    qputenv("QUILLFEN_LOOKUP_URL", baseAddress().toLatin1());
}

FakeLookupService::~FakeLookupService()
{
    {
        std::lock_guard lock(m_state->mutex);
        m_state->stopped = true;
    }
    m_state->stopping.notify_all();
    m_state->server.stop();
    m_state->thread.join();
    if (m_state->hadPreviousUrl)
        qputenv("QUILLFEN_LOOKUP_URL", m_state->previousUrl);
    else
        qunsetenv("QUILLFEN_LOOKUP_URL");
}

Reply FakeLookupService::answer(const RecordedRequest& request)
{
    std::optional<Handler> handler;
    {
        std::lock_guard lock(m_state->mutex);
        m_state->requests.append(request);
        const QString path = pathOf(request.target);
        const QString country = queryValue(request, QStringLiteral("country")).toLower();
        QStringList keys{request.target};
        if (path == QLatin1String("/lookup") && !country.isEmpty())
            keys.append(kCountryPrefix + country);
        keys.append(path);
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
                handler = route->second.standing;
                break;
            }
        }
        if (!handler)
            return path == QLatin1String("/lookup") ? catalogueAnswer(request) : m_state->defaultReply;
    }
    // Outside the lock, so that a handler may script the server or read its records.
    return (*handler)(request);
}

// Called with the mutex held.
Reply FakeLookupService::catalogueAnswer(const RecordedRequest& request) const
{
    const QString country = queryValue(request, QStringLiteral("country")).toLower();
    const QString bundleID = queryValue(request, QStringLiteral("bundleId"));
    const QString idList = queryValue(request, QStringLiteral("id"));
    QList<QJsonObject> found;
    if (!bundleID.isEmpty()) {
        for (const QJsonObject& app : m_state->apps) {
            if (app.value(QLatin1String("bundleId")).toString() == bundleID)
                found.append(app);
        }
    } else {
        const QStringList ids = idList.split(QLatin1Char(','), Qt::SkipEmptyParts);
        for (const QString& id : ids) {
            for (const QJsonObject& app : m_state->apps) {
                if (QString::number(app.value(QLatin1String("trackId")).toInteger()) != id)
                    continue;
                QJsonObject result = app;
                if (!country.isEmpty()) {
                    const auto rating = m_state->ratings.find({id, country});
                    if (rating == m_state->ratings.end()) {
                        result.insert(QStringLiteral("userRatingCount"), 0);
                        result.insert(QStringLiteral("averageUserRating"), 0);
                    } else {
                        result.insert(QStringLiteral("userRatingCount"), rating->second.count);
                        if (rating->second.average)
                            result.insert(QStringLiteral("averageUserRating"), *rating->second.average);
                    }
                }
                found.append(result);
                break;
            }
        }
    }
    return Reply{200, results(found), "text/javascript; charset=utf-8"};
}

int FakeLookupService::port() const
{
    return m_state->port;
}

QString FakeLookupService::baseAddress() const
{
    return QStringLiteral("http://127.0.0.1:%1").arg(m_state->port);
}

QString FakeLookupService::url(const QString& path) const
{
    return baseAddress() + path;
}

void FakeLookupService::addApp(const QJsonObject& result)
{
    std::lock_guard lock(m_state->mutex);
    m_state->apps.append(result);
}

void FakeLookupService::setRating(const QString& appleID, const QString& country, std::optional<double> average,
                                  qint64 count)
{
    std::lock_guard lock(m_state->mutex);
    m_state->ratings[{appleID, country.toLower()}] = Rating{average, count};
}

FakeLookupService::Route FakeLookupService::on(const QString& target)
{
    return Route(this, target);
}

FakeLookupService::Route FakeLookupService::onCountry(const QString& country)
{
    return Route(this, kCountryPrefix + country.toLower());
}

void FakeLookupService::setDefaultReply(const Reply& reply)
{
    std::lock_guard lock(m_state->mutex);
    m_state->defaultReply = reply;
}

QList<RecordedRequest> FakeLookupService::requests() const
{
    std::lock_guard lock(m_state->mutex);
    return m_state->requests;
}

QList<RecordedRequest> FakeLookupService::requests(const QString& path) const
{
    QList<RecordedRequest> matching;
    for (const RecordedRequest& request : requests()) {
        if (pathOf(request.target) == path)
            matching.append(request);
    }
    return matching;
}

void FakeLookupService::clearRequests()
{
    std::lock_guard lock(m_state->mutex);
    m_state->requests.clear();
}

QString FakeLookupService::queryValue(const RecordedRequest& request, const QString& name)
{
    const qsizetype mark = request.target.indexOf(QLatin1Char('?'));
    if (mark < 0)
        return {};
    return QUrlQuery(request.target.mid(mark + 1)).queryItemValue(name, QUrl::FullyDecoded);
}

QJsonObject FakeLookupService::app(qint64 appleID, const QString& bundleID, const std::optional<QString>& artwork512,
                                   std::optional<double> price)
{
    QJsonObject result{
        {QStringLiteral("kind"), QStringLiteral("software")},
        {QStringLiteral("trackId"), appleID},
        {QStringLiteral("bundleId"), bundleID},
        {QStringLiteral("trackName"), bundleID.section(QLatin1Char('.'), -1)},
    };
    if (artwork512)
        result.insert(QStringLiteral("artworkUrl512"), *artwork512);
    if (price)
        result.insert(QStringLiteral("price"), *price);
    return result;
}

QByteArray FakeLookupService::results(const QList<QJsonObject>& results)
{
    QJsonArray list;
    for (const QJsonObject& result : results)
        list.append(result);
    const QJsonObject document{{QStringLiteral("resultCount"), list.size()}, {QStringLiteral("results"), list}};
    return QJsonDocument(document).toJson(QJsonDocument::Compact);
}

} // namespace qf::test
