/*
 * Fetches app data from a public lookup service and turns it into result objects, rating totals,
 * icon bytes and rating rows for the store. Lookup bodies pass through resultObjects, which takes
 * or refuses an answer as a whole, so later steps handle only JSON objects. Apps are keyed by the
 * decimal text of their integer "trackId" throughout. Ratings build up country by country in a
 * RatingsGatherer, and the averages are divided out only at the end. Transport errors are caught
 * and logged here, then become an empty result or the stored icon.
 */
#include "sync/PublicLookup.h"

#include "platform/HttpClient.h"
#include "store/DayKey.h"
#include "store/Entities.h"
#include "store/ModelContext.h"
#include "store/ReportEntities.h"
#include "platform/RegionCodes.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonParseError>
#include <QJsonValue>
#include <QSet>
#include <QUrl>

#include <cmath>
#include <cstdio>
#include <limits>

namespace qf {

namespace {

// Ids for every app fit easily; a larger answer is not a lookup answer.
constexpr qint64 kMaxLookupBodyBytes = 32LL * 1024 * 1024;
constexpr int kMaxRedirects = 5;
// Integers above 2^53 lose digits in a JSON number, so they can't be an id or a count.
constexpr double kLargestExactInteger = 9007199254740992.0;

void logLine(const QString& line)
{
    // The temporary byte array lives until the end of this statement, so the pointer from
    // constData() is still valid inside fputs.
    std::fputs(("Sync: " + line + '\n').toUtf8().constData(), stdout);
    // Output to a pipe or file is buffered in blocks; the flush makes each line appear at once.
    std::fflush(stdout);
}

// Accepts 12 and 12.0 but not 12.5 or the text "12"; a missing key is not a number either and
// gives nothing.
std::optional<qint64> jsonInteger(const QJsonValue& value)
{
    if (!value.isDouble())
        return std::nullopt;
    const double number = value.toDouble();
    // These checks must come before the cast: converting a NaN, an infinity or a double outside
    // the 64-bit range to an integer is undefined behaviour.
    if (!std::isfinite(number) || std::trunc(number) != number || std::fabs(number) > kLargestExactInteger)
        return std::nullopt;
    return static_cast<qint64>(number);
}

qint64 saturatingAdd(qint64 a, qint64 b)
{
    qint64 sum = 0;
    // A sum can overflow only when both values have the same sign, so the sign of b alone tells
    // which limit was passed.
    if (__builtin_add_overflow(a, b, &sum))
        return b > 0 ? std::numeric_limits<qint64>::max() : std::numeric_limits<qint64>::min();
    return sum;
}

// std::llround is unspecified outside the 64-bit range; a rating total never gets there, but
// the value comes from a server.
qint64 roundHalfAwayFromZero(double value)
{
    // Halves move away from zero: 13.5 becomes 14 and -2.5 becomes -3.
    const double rounded = std::round(value);
    if (!std::isfinite(rounded))
        return 0;
    // The limit lies a little below 2^63 (about 9.223e18), so whatever passes both range checks
    // fits the cast.
    if (rounded >= 9.2e18)
        return std::numeric_limits<qint64>::max();
    if (rounded <= -9.2e18)
        return std::numeric_limits<qint64>::min();
    return static_cast<qint64>(rounded);
}

HttpRequest plainGet(const QString& url, qint64 maxBodyBytes, std::stop_token stop)
{
    HttpRequest request;
    request.url = url;
    request.maxRedirects = kMaxRedirects;
    request.maxBodyBytes = maxBodyBytes;
    request.stop = std::move(stop);
    return request;
}

// The "results" list when the body is a JSON object whose "results" is a list of objects.
std::optional<QList<QJsonObject>> resultObjects(const QByteArray& body)
{
    QJsonParseError error{};
    const QJsonDocument document = QJsonDocument::fromJson(body, &error);
    if (error.error != QJsonParseError::NoError || !document.isObject())
        return std::nullopt;
    const QJsonValue results = document.object().value(QLatin1String("results"));
    if (!results.isArray())
        return std::nullopt;
    QList<QJsonObject> objects;
    for (const QJsonValue& element : results.toArray()) {
        // One element that isn't an object rejects the whole answer, while an empty list is a
        // valid answer with no objects.
        if (!element.isObject())
            return std::nullopt;
        objects.append(element.toObject());
    }
    return objects;
}

// Only web addresses are fetched; httpGet itself refuses anything but https (and plain http
// to a loopback test host), including on redirects.
bool isWebAddress(const QString& address)
{
    // A relative address such as "icon.png" has neither scheme nor host and is refused.
    const QUrl url(address, QUrl::StrictMode);
    const QString scheme = url.scheme().toLower();
    return url.isValid() && !url.host().isEmpty()
        && (scheme == QLatin1String("https") || scheme == QLatin1String("http"));
}

// The leading signature bytes decide, not the response's content type; a body shorter than its
// signature doesn't match.
bool isImage(const QByteArray& bytes)
{
    static const QByteArray png("\x89PNG\r\n\x1a\n", 8);
    static const QByteArray jpeg("\xff\xd8\xff", 3);
    return bytes.startsWith(png) || bytes.startsWith(jpeg);
}

// The icon bytes, or nothing when the download failed or gave no usable image.
std::optional<QByteArray> downloadIcon(const QString& address, std::stop_token stop)
{
    // Only TransportError is caught, so the CancelledError of a stop passes on to the caller.
    try {
        const HttpResponse response = httpGet(plainGet(address, kMaxIconBytes, std::move(stop)));
        if (response.status < 200 || response.status > 299) {
            logLine(QStringLiteral("an icon download answered with status %1; keeping the last icon").arg(response.status));
            return std::nullopt;
        }
        if (response.body.isEmpty() || !isImage(response.body)) {
            logLine(QStringLiteral("an icon download gave no PNG or JPEG image; keeping the last icon"));
            return std::nullopt;
        }
        return response.body;
    } catch (const TransportError& error) {
        logLine(QStringLiteral("an icon download failed (%1); keeping the last icon").arg(QString::fromUtf8(error.what())));
        return std::nullopt;
    }
}

} // namespace

QString lookupBaseAddress()
{
    return serviceBaseAddress("QUILLFEN_LOOKUP_URL", QString::fromLatin1(kDefaultLookupAddress));
}

QString lookupAddress(const QStringList& ids, const std::optional<QString>& country)
{
    QStringList encoded;
    encoded.reserve(ids.size());
    // Each id is encoded before the join, so a comma inside an id can't be taken for the
    // separator. Ids 12 and 34 with country "US" end the address in "/lookup?id=12,34&country=us".
    for (const QString& id : ids)
        encoded.append(QString::fromLatin1(QUrl::toPercentEncoding(id)));
    QString address = lookupBaseAddress() + QStringLiteral("/lookup?id=") + encoded.join(QLatin1Char(','));
    if (country)
        address += QStringLiteral("&country=") + QString::fromLatin1(QUrl::toPercentEncoding(country->toLower()));
    return address;
}

LookupResults lookupApps(const QStringList& ids, std::stop_token stop)
{
    HttpResponse response;
    try {
        response = httpGet(plainGet(lookupAddress(ids), kMaxLookupBodyBytes, std::move(stop)));
    } catch (const TransportError& error) {
        logLine(QStringLiteral("the app lookup failed (%1)").arg(QString::fromUtf8(error.what())));
        return {};
    }
    // The status isn't checked: a body with a proper results list counts whatever the status,
    // which appears only in the log line.
    std::optional<LookupResults> results = readLookupResults(response.body);
    if (!results) {
        logLine(QStringLiteral("the app lookup answered with status %1 and no results list").arg(response.status));
        return {};
    }
    return std::move(*results);
}

std::optional<LookupResults> readLookupResults(const QByteArray& body)
{
    const std::optional<QList<QJsonObject>> results = resultObjects(body);
    if (!results)
        return std::nullopt;
    LookupResults byID;
    for (const QJsonObject& result : *results) {
        const std::optional<qint64> trackID = jsonInteger(result.value(QLatin1String("trackId")));
        if (!trackID)
            continue;
        const QString key = QString::number(*trackID);
        // QHash::insert replaces an existing value, so without this check the last result of an
        // app would win instead of the first.
        if (!byID.contains(key))
            byID.insert(key, result);
    }
    return byID;
}

// The whole body is checked before any member changes, so a false leaves the totals as they were.
// Add each region once: a second call would raise the totals again but replace the region's
// territory entry.
bool RatingsGatherer::add(const QString& region, const QByteArray& body)
{
    const std::optional<QList<QJsonObject>> results = resultObjects(body);
    if (!results)
        return false;
    // As in lookupApps, an app's first result is the one read: a second one would add to the app's
    // total while replacing its count in the country, and the two would disagree.
    QSet<qint64> seen;
    for (const QJsonObject& result : *results) {
        const std::optional<qint64> trackID = jsonInteger(result.value(QLatin1String("trackId")));
        if (!trackID || seen.contains(*trackID))
            continue;
        // Marked before the count is checked, so an app's first result shuts out later ones even
        // when it has no ratings itself.
        seen.insert(*trackID);
        const std::optional<qint64> count = jsonInteger(result.value(QLatin1String("userRatingCount")));
        if (!count || *count <= 0)
            continue;
        const QJsonValue averageValue = result.value(QLatin1String("averageUserRating"));
        // Ratings without a numeric average still count, with 0 stars, and so lower the overall
        // average.
        const double average = averageValue.isDouble() ? averageValue.toDouble() : 0.0;
        const QString appleID = QString::number(*trackID);
        // 4.5 over 100 ratings in one country and 3.0 over 50 in another give 450 + 150 = 600 for
        // 150 ratings, an average of 4.0. The sum stays unrounded; only the territory's stars are
        // rounded.
        const double weighted = average * static_cast<double>(*count);
        m_totals[appleID] = saturatingAdd(m_totals.value(appleID), *count);
        m_weightedSums[appleID] += weighted;
        m_territories[appleID].insert(region, TerritoryRatings{*count, roundHalfAwayFromZero(weighted)});
    }
    return true;
}

RatingsByApp RatingsGatherer::ratings() const
{
    RatingsByApp ratings;
    for (auto total = m_totals.cbegin(); total != m_totals.cend(); ++total) {
        AppRatings app;
        app.count = total.value();
        // The divisor is at least 1, because add() creates a total only for a positive count. All
        // three hashes are filled together, so each key here has its sum and territories too.
        app.average = m_weightedSums.value(total.key()) / static_cast<double>(total.value());
        app.territories = m_territories.value(total.key());
        ratings.insert(total.key(), app);
    }
    return ratings;
}

// One failed country discards everything gathered so far, since totals without it would look like
// a real drop in ratings.
std::optional<RatingsByApp> lookupRatings(const QStringList& ids, std::stop_token stop)
{
    RatingsGatherer gatherer;
    for (const QString& region : isoRegionCodes()) {
        HttpResponse response;
        try {
            // The stop token is copied, not moved, because the next pass of the loop needs it
            // again.
            response = httpGet(plainGet(lookupAddress(ids, region), kMaxLookupBodyBytes, stop));
        } catch (const TransportError& error) {
            logLine(QStringLiteral("ratings for %1 couldn't be read (%2)").arg(region, QString::fromUtf8(error.what())));
            return std::nullopt;
        }
        // The service refuses storefronts it doesn't run; that country simply has no ratings.
        if (response.status == 400)
            continue;
        if (response.status != 200) {
            logLine(QStringLiteral("ratings for %1 answered with status %2").arg(region).arg(response.status));
            return std::nullopt;
        }
        if (!gatherer.add(region, response.body)) {
            logLine(QStringLiteral("ratings for %1 gave no results list").arg(region));
            return std::nullopt;
        }
    }
    return gatherer.ratings();
}

QString artworkURL(const QJsonObject& result)
{
    const auto large = result.constFind(QLatin1String("artworkUrl512"));
    // Presence decides, not usability: an "artworkUrl512" of null gives "" and doesn't fall back
    // to the smaller image.
    const QJsonValue chosen = large != result.constEnd() ? *large : result.value(QLatin1String("artworkUrl100"));
    return chosen.isString() ? chosen.toString() : QString();
}

IconResult resolveIcon(const QString& appleID, const LookupResults& lookup, const TrackedApp* stored,
                       std::stop_token stop)
{
    // Stays nothing only for an app that has no lookup result and no stored address; a result
    // without artwork gives "" instead.
    std::optional<QString> candidate;
    if (const auto found = lookup.constFind(appleID); found != lookup.constEnd())
        candidate = artworkURL(*found);
    else if (stored)
        candidate = stored->iconURL;

    // Two absent addresses also compare equal, so stored bytes without an address are returned as
    // they are. With the same address but no bytes, the code goes on to download.
    if (stored && candidate == stored->iconURL && stored->iconData)
        return {candidate, stored->iconData};

    const std::optional<QByteArray> storedData = stored ? stored->iconData : std::nullopt;
    // There is nothing to download, but the stored bytes stay: a result without artwork changes
    // the address to "" and keeps the last icon.
    if (!candidate || candidate->isEmpty())
        return {candidate, storedData};

    std::optional<QByteArray> downloaded;
    if (isWebAddress(*candidate))
        downloaded = downloadIcon(*candidate, std::move(stop));
    else
        logLine(QStringLiteral("an icon address that isn't a web address was not fetched; keeping the last icon"));
    if (downloaded)
        return {candidate, downloaded};
    // Keep the last address with the last bytes, so that the next sync downloads again.
    return {stored ? stored->iconURL : std::nullopt, storedData};
}

void writeRatingRows(const QString& appleID, const std::optional<RatingsByApp>& ratings, ModelContext& context)
{
    if (!ratings)
        return;
    // An app that no country rated gets a default value here, so a snapshot with average 0 and
    // count 0 is still inserted, without territory rows.
    const AppRatings app = ratings->value(appleID);
    // Read once, so that all rows of this call carry the same day even if midnight passes
    // meanwhile.
    const QString day = todayKey();
    context.insert(std::make_shared<RatingSnapshot>(appleID, day, app.average, app.count));
    for (auto territory = app.territories.cbegin(); territory != app.territories.cend(); ++territory) {
        // Count and stars go into separate rows under the same region key; 450 stars over 100
        // ratings give back the territory's average of 4.5.
        context.insert(std::make_shared<DailyBreakdown>(appleID, day, QStringLiteral("ratings.territory"),
                                                        territory.key(), territory->count));
        context.insert(std::make_shared<DailyBreakdown>(appleID, day, QStringLiteral("ratingStars.territory"),
                                                        territory.key(), territory->stars));
    }
}

} // namespace qf
