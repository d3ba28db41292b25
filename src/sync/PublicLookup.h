#pragma once

#include <QByteArray>
#include <QHash>
#include <QJsonObject>
#include <QMap>
#include <QString>
#include <QStringList>

#include <optional>
#include <stop_token>

namespace qf {

class ModelContext;
struct TrackedApp;

// Apple ID (decimal text) to that app's result object from the public lookup.
using LookupResults = QHash<QString, QJsonObject>;

// One app in one country.
struct TerritoryRatings
{
    qint64 count = 0; // "userRatingCount", at least 1
    qint64 stars = 0; // "averageUserRating" × count, rounded half away from zero

    friend bool operator==(const TerritoryRatings&, const TerritoryRatings&) = default;
};

// One app over every country that rated it.
struct AppRatings
{
    double average = 0; // weighted by each country's count
    qint64 count = 0;
    QMap<QString, TerritoryRatings> territories; // upper-case region code
};

using RatingsByApp = QHash<QString, AppRatings>;

struct IconResult
{
    std::optional<QString> iconURL;
    std::optional<QByteArray> iconData;
};

inline constexpr const char* kDefaultLookupAddress = "https://itunes.apple.com";
inline constexpr qint64 kMaxIconBytes = 4LL * 1024 * 1024;

// QUILLFEN_LOOKUP_URL when set and allowed, else the production address; no trailing "/".
QString lookupBaseAddress();

// The lookup endpoint with "?id=" and the ids (each percent-encoded) joined with ",", and
// "&country=" + the lower-case code when a country is given.
QString lookupAddress(const QStringList& ids, const std::optional<QString>& country = std::nullopt);

// One request for all ids; results keyed by their integer "trackId" (first one wins).
// Any failure (transport, body, shape) gives an empty map; only a stop throws (CancelledError).
LookupResults lookupApps(const QStringList& ids, std::stop_token stop = {});

// One request per two-letter region, strictly in sequence. Nothing when any country fails
// (transport, a status other than 200 and 400, a malformed body); 400 skips that country.
// Apps no country rated are absent. Only a stop throws (CancelledError).
std::optional<RatingsByApp> lookupRatings(const QStringList& ids, std::stop_token stop = {});

// The readers of a lookup answer's body, which must be a JSON object whose "results" is a list of
// objects; anything else gives nothing (false).
// Results keyed by their integer "trackId" (first one wins).
std::optional<LookupResults> readLookupResults(const QByteArray& body);

// One country's answer at a time, for the ratings of every app over all of them.
class RatingsGatherer
{
public:
    // Results without an integer "trackId" and a "userRatingCount" of at least 1 are passed over,
    // and so is every result after an app's first.
    bool add(const QString& region, const QByteArray& body);
    RatingsByApp ratings() const;

private:
    QHash<QString, qint64> m_totals;
    QHash<QString, double> m_weightedSums;
    QHash<QString, QMap<QString, TerritoryRatings>> m_territories;
};

// "artworkUrl512" when present, else "artworkUrl100"; the chosen value when text, else "".
QString artworkURL(const QJsonObject& result);

// The app's icon address and bytes. Downloads only when the address changed or no bytes are
// stored; accepts only a 2xx PNG or JPEG body within kMaxIconBytes. A refused or failed
// download keeps the stored address and bytes, so that the next sync tries again.
// Only a stop throws (CancelledError).
IconResult resolveIcon(const QString& appleID, const LookupResults& lookup, const TrackedApp* stored,
                       std::stop_token stop = {});

// Inserts today's RatingSnapshot and the "ratings.territory" / "ratingStars.territory"
// breakdown rows of the app; nothing when `ratings` is nothing. Does not save.
void writeRatingRows(const QString& appleID, const std::optional<RatingsByApp>& ratings, ModelContext& context);

} // namespace qf
