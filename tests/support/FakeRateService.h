#pragma once

#include "support/FakeAppStoreConnect.h"

#include <QByteArray>
#include <QList>
#include <QString>
#include <QStringList>

#include <functional>
#include <memory>

namespace qf::test {

// An exchange-rate service stand-in on 127.0.0.1 with an ephemeral port. While it lives,
// QUILLFEN_RATES_URL points at it. Requests carry no token: RecordedRequest::token stays empty.
//
//   FakeRateService rates;
//   rates.on("/v2/currencies").reply(200, FakeRateService::currencies({"EUR", "JPY"}));
//   rates.on("/v2/rates").reply(200, FakeRateService::rates({{"2024-05-01", "EUR", 0.93}}));
//   ... rates.requests("/v2/rates").front().target == "/v2/rates?base=USD&quotes=EUR&from=…"
class FakeRateService
{
public:
    using Handler = std::function<Reply(const RecordedRequest&)>;

    // Answers for a path. A route named with a query matches only that exact target; one
    // without a query matches the path with any query, after the exact routes. Queued answers
    // are used once each, in order; then the standing answer, else the server's default.
    class Route
    {
    public:
        Route& reply(int status, const QByteArray& body = {}, const QByteArray& contentType = "application/json");
        Route& reply(const Reply& reply);
        Route& replyQueue(const QList<Reply>& replies);
        Route& handle(Handler handler);

    private:
        friend class FakeRateService;
        Route(FakeRateService* server, QString target);
        FakeRateService* m_server;
        QString m_target;
    };

    struct Rate
    {
        QString date;
        QString quote;
        double rate = 0;
    };

    FakeRateService();
    ~FakeRateService();
    FakeRateService(const FakeRateService&) = delete;
    FakeRateService& operator=(const FakeRateService&) = delete;

    int port() const;
    QString baseAddress() const; // "http://127.0.0.1:<port>"

    Route on(const QString& target);
    // For requests without a route; initially 404 with a JSON message.
    void setDefaultReply(const Reply& reply);

    QList<RecordedRequest> requests() const;
    QList<RecordedRequest> requests(const QString& path) const; // query ignored
    void clearRequests();

    // Bodies as the service sends them: [{"iso_code": …, "name": …}], [{"date", "base", "quote", "rate"}].
    static QByteArray currencies(const QStringList& codes);
    static QByteArray rates(const QList<Rate>& rows, const QString& base = QStringLiteral("USD"));

private:
    struct State;
    Reply answer(const RecordedRequest& request);
    std::unique_ptr<State> m_state;
};

} // namespace qf::test
