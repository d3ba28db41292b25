#pragma once

#include <QByteArray>
#include <QJsonObject>
#include <QList>
#include <QPair>
#include <QString>
#include <QStringList>

#include <chrono>
#include <functional>
#include <memory>
#include <optional>

namespace qf::test {

struct Reply
{
    Reply(int status = 200, QByteArray body = {}, QByteArray contentType = "application/json")
        : status(status), body(std::move(body)), contentType(std::move(contentType))
    {
    }

    int status = 200;
    QByteArray body;
    QByteArray contentType = "application/json";
    QList<QPair<QByteArray, QByteArray>> headers;
    std::chrono::milliseconds delay{0}; // before the answer, for timeouts and cancellation

    static Reply json(int status, const QJsonObject& document);
    static Reply gzip(const QByteArray& compressedBytes); // 200, sent as the given bytes
};

struct RecordedRequest
{
    QString method;
    QString target; // path with query, as received
    QList<QPair<QByteArray, QByteArray>> headers; // everything except Authorization where a token is taken
    QString token;  // the bearer token; compare it, never print it
    bool tokenAccepted = false;
    std::chrono::steady_clock::time_point arrival;

    QByteArray header(const QByteArray& name) const; // case-insensitive; empty when absent
};

// A scripted HTTP server on 127.0.0.1 with an ephemeral port, the common ground of the fake
// services. While it runs, an environment variable points at it.
//
// Each request is recorded, then answered by the first route its keys name (routeKeys(); by
// default the exact target): a route's queued answers are used once each, in order, then its
// standing answer. Requests no route answers get fallback(), else the default reply.
//
// A subclass calls start() once everything its hooks read exists, and stop() first thing in
// its destructor, so that no request thread runs a hook on a half-built or half-gone object.
class FakeHttpServer
{
public:
    using Handler = std::function<Reply(const RecordedRequest&)>;

    class Route
    {
    public:
        Route& reply(int status, const QByteArray& body = {}, const QByteArray& contentType = "application/json");
        Route& reply(const Reply& reply);
        Route& replyQueue(const QList<Reply>& replies);
        Route& handle(Handler handler);

    private:
        friend class FakeHttpServer;
        Route(FakeHttpServer* server, QString key);
        FakeHttpServer* m_server;
        QString m_key;
    };

    virtual ~FakeHttpServer();
    FakeHttpServer(const FakeHttpServer&) = delete;
    FakeHttpServer& operator=(const FakeHttpServer&) = delete;

    int port() const;
    QString baseAddress() const; // "http://127.0.0.1:<port>"

    Route on(const QString& target);
    void setDefaultReply(const Reply& reply);

    QList<RecordedRequest> requests() const;
    // By exact target, or by path with any query where the setup says so.
    QList<RecordedRequest> requests(const QString& filter) const;
    void clearRequests();

protected:
    struct Setup
    {
        QString name;             // for the failure to bind
        QByteArray urlVariable;   // set to baseAddress() while the server runs, then restored
        QStringList methods;      // of GET, POST, PUT, PATCH, DELETE
        Reply defaultReply;
        // A route with nothing left to answer passes the request to the next key instead of
        // ending the search.
        bool skipSpentRoutes = false;
        bool requestsByPath = false; // requests(filter) ignores the query
    };

    explicit FakeHttpServer(Setup setup);

    void start();
    void stop(); // idempotent

    Route route(const QString& key); // a route under any key routeKeys() may give
    static QString pathOf(const QString& target);

    // Hooks, called on request threads without the server's lock.
    // Completes the record before it is stored (e.g. takes credentials out of the headers).
    virtual void prepare(RecordedRequest& request) const;
    // An answer that comes before any route, e.g. for a missing credential.
    virtual std::optional<Reply> refusal(const RecordedRequest& request) const;
    // The route keys to try, in order.
    virtual QStringList routeKeys(const RecordedRequest& request) const;
    // The answer when no route gives one; nothing leaves it to the default reply.
    virtual std::optional<Reply> fallback(const RecordedRequest& request) const;

private:
    struct State;
    Reply answer(const RecordedRequest& request);
    std::unique_ptr<State> m_state;
};

} // namespace qf::test
