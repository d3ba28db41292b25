/*
 * Answers app lookups from a catalogue held in memory, on top of the scripted base server.
 * Scripted routes are tried first, in the order routeKeys() gives; if none answers, fallback()
 * sends /lookup requests to catalogueAnswer() and leaves other paths to the default reply. Tests
 * may fill the catalogue while requests read it, so it has its own mutex, separate from the base
 * server's. Country codes are lower-cased both when stored and when looked up, which is what makes
 * "DE" and "de" the same.
 */
#include "support/FakeLookupService.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QUrl>
#include <QUrlQuery>

#include <map>
#include <mutex>

namespace qf::test {

namespace {

// Keeps country keys apart from targets and paths, which start with a slash.
const QString kCountryPrefix = QStringLiteral("country:");

struct Rating
{
    std::optional<double> average;
    qint64 count = 0;
};

} // namespace

struct FakeLookupService::State
{
    mutable std::mutex mutex; // the catalogue is read on request threads
    QList<QJsonObject> apps;
    std::map<std::pair<QString, QString>, Rating> ratings; // (appleID, lower-case country)
};

FakeLookupService::FakeLookupService()
    : FakeHttpServer(Setup{
        .name = QStringLiteral("fake lookup service"),
        .urlVariable = "QUILLFEN_LOOKUP_URL",
        .methods = {QStringLiteral("GET")},
        .defaultReply = Reply{404, R"({"errorMessage":"Not found"})"},
        .skipSpentRoutes = true,
        .requestsByPath = true,
    })
    , m_state(std::make_unique<State>())
{
    start();
}

FakeLookupService::~FakeLookupService()
{
    // The base destructor also stops the server, but only after m_state is destroyed, while a
    // request could still be reading the catalogue.
    stop();
}

QStringList FakeLookupService::routeKeys(const RecordedRequest& request) const
{
    const QString path = pathOf(request.target);
    const QString country = queryValue(request, QStringLiteral("country")).toLower();
    // "/lookup?id=1&country=DE" gives three keys: the target itself, "country:de" and "/lookup".
    // The country key is left out for other paths, so onCountry() doesn't affect icons.
    QStringList keys{request.target};
    if (path == QLatin1String("/lookup") && !country.isEmpty())
        keys.append(kCountryPrefix + country);
    keys.append(path);
    return keys;
}

std::optional<Reply> FakeLookupService::fallback(const RecordedRequest& request) const
{
    if (pathOf(request.target) != QLatin1String("/lookup"))
        return std::nullopt;
    return catalogueAnswer(request);
}

// A non-empty bundleId takes precedence over id, and its matches are returned as stored, without
// ratings even when a country is given. Finding nothing is still a 200, with a resultCount of 0.
Reply FakeLookupService::catalogueAnswer(const RecordedRequest& request) const
{
    std::lock_guard lock(m_state->mutex);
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
        // Empty parts are dropped, so "1,,2" asks for two apps and a missing id for none. A
        // repeated id repeats its result.
        const QStringList ids = idList.split(QLatin1Char(','), Qt::SkipEmptyParts);
        for (const QString& id : ids) {
            for (const QJsonObject& app : m_state->apps) {
                // Compared as text, so the id "0123" doesn't find trackId 123. Unknown ids are
                // left out of the answer.
                if (QString::number(app.value(QLatin1String("trackId")).toInteger()) != id)
                    continue;
                // A copy, so that one country's ratings don't end up in the catalogue entry.
                QJsonObject result = app;
                if (!country.isEmpty()) {
                    // Uses the id as the request wrote it, so setRating() must be given the same
                    // plain decimal text.
                    const auto rating = m_state->ratings.find({id, country});
                    if (rating == m_state->ratings.end()) {
                        result.insert(QStringLiteral("userRatingCount"), 0);
                        result.insert(QStringLiteral("averageUserRating"), 0);
                    } else {
                        result.insert(QStringLiteral("userRatingCount"), rating->second.count);
                        // Without an average only the count is inserted, unlike the two zeros for
                        // an app with no rating entry.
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
    // A second call for the same app and country replaces the first.
    m_state->ratings[{appleID, country.toLower()}] = Rating{average, count};
}

FakeLookupService::Route FakeLookupService::onCountry(const QString& country)
{
    return route(kCountryPrefix + country.toLower());
}

QString FakeLookupService::queryValue(const RecordedRequest& request, const QString& name)
{
    const qsizetype mark = request.target.indexOf(QLatin1Char('?'));
    if (mark < 0)
        return {};
    // Full decoding turns "%2C" into a comma, so an encoded id list splits like a plain one.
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
