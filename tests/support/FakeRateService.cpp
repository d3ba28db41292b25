/*
 * Configures the base server for exchange-rate requests and builds JSON bodies for tests to
 * script. It holds no rates itself: what currencies() and rates() return reaches a client only
 * when a test puts it in a route's reply.
 */
#include "support/FakeRateService.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>

namespace qf::test {

FakeRateService::FakeRateService()
    : FakeHttpServer(Setup{
        .name = QStringLiteral("fake rate service"),
        .urlVariable = "QUILLFEN_RATES_URL",
        .methods = {QStringLiteral("GET")},
        .defaultReply = Reply{404, R"({"message":"not found"})"},
        .requestsByPath = true,
    })
{
    start();
}

FakeRateService::~FakeRateService()
{
    // Ends the request threads while routeKeys() still resolves to this class.
    stop();
}

QStringList FakeRateService::routeKeys(const RecordedRequest& request) const
{
    // skipSpentRoutes is left off, so an exact route whose queue has run out ends the search and
    // the path route is not tried.
    return {request.target, pathOf(request.target)};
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
