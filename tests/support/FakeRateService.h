#pragma once

#include "support/FakeHttpServer.h"

#include <QByteArray>
#include <QList>
#include <QString>
#include <QStringList>

namespace qf::test {

// An exchange-rate service stand-in on 127.0.0.1 with an ephemeral port. While it lives,
// QUILLFEN_RATES_URL points at it. Requests carry no token: RecordedRequest::token stays empty.
//
//   FakeRateService rates;
//   rates.on("/v2/currencies").reply(200, FakeRateService::currencies({"EUR", "JPY"}));
//   rates.on("/v2/rates").reply(200, FakeRateService::rates({{"2024-05-01", "EUR", 0.93}}));
//   ... rates.requests("/v2/rates").front().target == "/v2/rates?base=USD&quotes=EUR&from=…"
//
// A route named with a query matches only that exact target; one without a query matches the
// path with any query, after the exact routes. Requests no route answers get the default, a
// 404 with a JSON message. requests(path) ignores the query.
class FakeRateService : public FakeHttpServer
{
public:
    struct Rate
    {
        QString date;
        QString quote;
        double rate = 0;
    };

    FakeRateService();
    ~FakeRateService() override;

    // Bodies as the service sends them: [{"iso_code": …, "name": …}], [{"date", "base", "quote", "rate"}].
    static QByteArray currencies(const QStringList& codes);
    static QByteArray rates(const QList<Rate>& rows, const QString& base = QStringLiteral("USD"));

protected:
    QStringList routeKeys(const RecordedRequest& request) const override;
};

} // namespace qf::test
