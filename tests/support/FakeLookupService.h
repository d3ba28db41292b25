#pragma once

#include "support/FakeHttpServer.h"

#include <QByteArray>
#include <QJsonObject>
#include <QList>
#include <QString>

#include <memory>
#include <optional>

namespace qf::test {

// The App Store's public lookup service on 127.0.0.1 with an ephemeral port. While it lives,
// QUILLFEN_LOOKUP_URL points at it. Requests carry no token: RecordedRequest::token stays empty.
//
// Unscripted requests of /lookup are answered from the apps added with addApp():
//   ?id=1,2               the known apps' results, in the order of the ids
//   ?id=1,2&country=de    the same, each with that country's "userRatingCount" and
//                         "averageUserRating" (0 and 0 where setRating() gave none); any country
//   ?bundleId=com.x       the app whose "bundleId" is that text (any country)
// Other paths answer 404 unless routed, so icons are served with on(path).
//
//   FakeLookupService lookup;
//   lookup.addApp(FakeLookupService::app(123, "com.example.notes", lookup.url("/icons/123.png")));
//   lookup.setRating("123", "DE", 4.5, 10);
//   lookup.onCountry("fr").reply(400);
//   lookup.on("/icons/123.png").reply(Reply{200, pngBytes, "image/png"});
//
// Routes named with a query match only that exact target; one without a query matches the
// path with any query. Exact targets come first, then countries (onCountry), then paths; a
// route with nothing left to answer passes the request on. Requests no route answers get the
// catalogue, else the default reply. requests(path) ignores the query.
class FakeLookupService : public FakeHttpServer
{
public:
    FakeLookupService();
    ~FakeLookupService() override;

    QString url(const QString& path) const; // baseAddress() + path

    // A result as the service gives it; the first with a given "trackId" wins, as the service
    // never repeats an app.
    void addApp(const QJsonObject& result);
    // The app's ratings in one country (region code in any case); no average leaves
    // "averageUserRating" out of the answer.
    void setRating(const QString& appleID, const QString& country, std::optional<double> average, qint64 count);

    // Answers for every /lookup request of one country.
    Route onCountry(const QString& country);

    // A decoded query value of a recorded request ("" when absent).
    static QString queryValue(const RecordedRequest& request, const QString& name);

    // {"trackId": appleID, "bundleId", "trackName", "artworkUrl512" (when given), "price" (when given)}.
    static QJsonObject app(qint64 appleID, const QString& bundleID, const std::optional<QString>& artwork512 = std::nullopt,
                           std::optional<double> price = std::nullopt);
    // {"resultCount": n, "results": [...]}
    static QByteArray results(const QList<QJsonObject>& results);

protected:
    QStringList routeKeys(const RecordedRequest& request) const override;
    std::optional<Reply> fallback(const RecordedRequest& request) const override;

private:
    struct State;
    Reply catalogueAnswer(const RecordedRequest& request) const;
    std::unique_ptr<State> m_state;
};

} // namespace qf::test
