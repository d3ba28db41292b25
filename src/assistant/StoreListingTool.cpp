/*
 * Answers a request for an app's store listing with JSON covering its newest live version and its
 * newest prepared one, either of which may be null. The texts come from the local store: versions
 * are picked first, their localizations are read by version ID, and name and subtitle are joined
 * in by locale from separate snapshot rows. Only when the caller asks for assets does it go on to
 * App Store Connect, for one version, language by language. Failures of that part that are caught
 * become values under "assets", so the stored texts are still returned.
 */
#include "assistant/ListingAssets.h"
#include "assistant/LiveFrame.h"
#include "assistant/LiveReads.h"
#include "assistant/StoreReads.h"
#include "assistant/StoreTools.h"
#include "assistant/ToolResults.h"
#include "insight/VersionStates.h"
#include "store/Entities.h"

#include <QHash>
#include <QJsonArray>

#include <algorithm>

namespace qf::MCP {

namespace {

using Versions = std::vector<std::shared_ptr<AppVersion>>;
using Localizations = std::vector<std::shared_ptr<VersionLocalization>>;
using Snapshots = std::vector<std::shared_ptr<AppInfoSnapshot>>;
using SnapshotMap = QHash<QString, std::shared_ptr<AppInfoSnapshot>>;

// An undated version counts as older than any dated one.
bool laterThan(const std::optional<QDateTime>& candidate, const std::optional<QDateTime>& current)
{
    // With no candidate date the answer is false even when the current one is undated too, so two
    // undated rows never displace each other.
    return candidate && (!current || *candidate > *current);
}

// The newest of the rows in the store's order: a later row wins only with a strictly later date,
// so among equal dates the first stays.
template <class Row, class DateOf>
std::shared_ptr<Row> newest(const std::vector<std::shared_ptr<Row>>& rows, DateOf dateOf)
{
    std::shared_ptr<Row> chosen;
    for (const auto& row : rows) {
        // The first row is taken whatever its date. For rows dated none, 3 May, 3 May, the second
        // replaces the first because it has a date, and the third, being equal, does not replace
        // the second.
        if (!chosen || laterThan(dateOf(*row), dateOf(*chosen)))
            chosen = row;
    }
    return chosen;
}

// Filters before comparing dates, so a newer version that doesn't qualify can't hide an older one
// that does. Null when none qualifies.
std::shared_ptr<AppVersion> newestVersion(const Versions& versions, bool (*qualifies)(const AppVersion&))
{
    Versions candidates;
    std::copy_if(versions.begin(), versions.end(), std::back_inserter(candidates),
                 [&](const auto& version) { return qualifies(*version); });
    return newest(candidates, [](const AppVersion& version) { return version.createdDate; });
}

bool isLive(const AppVersion& version)
{
    return liveVersionStates().contains(version.state);
}

// Defined by exclusion: a state that isn't in the finished set, even an unfamiliar one, counts as
// prepared.
bool isPrepared(const AppVersion& version)
{
    return !finishedVersionStates().contains(version.state);
}

// Rows keep their store order within each group, which decides between equal dates later.
QHash<QString, Snapshots> snapshotsByLocale(const Snapshots& snapshots)
{
    QHash<QString, Snapshots> groups;
    for (const auto& snapshot : snapshots)
        groups[snapshot->locale].push_back(snapshot);
    return groups;
}

// Every group built by snapshotsByLocale has at least one row, so the map holds no null pointers.
SnapshotMap newestSnapshotPerLocale(const QHash<QString, Snapshots>& groups)
{
    SnapshotMap newestByLocale;
    for (auto it = groups.cbegin(); it != groups.cend(); ++it) {
        newestByLocale.insert(it.key(), newest(it.value(), [](const AppInfoSnapshot& snapshot) {
                                  // Wrapped in an optional because laterThan compares optional
                                  // dates.
                                  return std::optional(snapshot.firstSeen);
                              }));
    }
    return newestByLocale;
}

// The limit is only reported beside the length. Text over it is passed on whole, not cut.
QJsonObject listingField(const QString& text, qint64 limit)
{
    return QJsonObject{
        {QStringLiteral("text"), text},
        {QStringLiteral("length"), qint64(characterCount(text))},
        {QStringLiteral("limit"), limit},
    };
}

QJsonObject listingLanguage(const VersionLocalization& localization, const SnapshotMap& snapshots)
{
    QJsonObject language{
        {QStringLiteral("locale"), localization.locale},
        {QStringLiteral("keywords"), listingField(localization.keywords, 100)},
        {QStringLiteral("promotional_text"), listingField(localization.promotionalText, 170)},
        {QStringLiteral("description"), listingField(localization.appDescription, 4000)},
        {QStringLiteral("whats_new"), listingField(localization.whatsNew, 4000)},
    };
    // The lookup needs the exact locale spelling, case included. A locale without a snapshot
    // yields null, and the language then has no "name" or "subtitle" key at all, rather than empty
    // ones.
    if (const auto snapshot = snapshots.value(localization.locale)) {
        language.insert(QStringLiteral("name"), listingField(snapshot->name, 30));
        language.insert(QStringLiteral("subtitle"), listingField(snapshot->subtitle, 30));
    }
    return language;
}

bool localizationsByLocale(const std::shared_ptr<VersionLocalization>& a, const std::shared_ptr<VersionLocalization>& b)
{
    return a->locale < b->locale;
}

QJsonValue listingVersion(const std::shared_ptr<AppVersion>& version, const Localizations& localizations,
                          const SnapshotMap& snapshots)
{
    if (!version)
        return QJsonValue::Null;
    Localizations own;
    // The list passed in mixes the live and the prepared version's localizations, so each version
    // picks out its own by ID.
    std::copy_if(localizations.begin(), localizations.end(), std::back_inserter(own),
                 [&](const auto& localization) { return localization->versionID == version->versionID; });
    std::stable_sort(own.begin(), own.end(), localizationsByLocale);
    QJsonArray languages;
    for (const auto& localization : own)
        languages.append(listingLanguage(*localization, snapshots));
    return QJsonObject{
        {QStringLiteral("version"), version->versionString},
        {QStringLiteral("state"), version->state},
        {QStringLiteral("languages"), languages},
    };
}

// The localizations of the versions shown, in the store's order, with the language filter.
Localizations localizationsOf(const SyncController& controller, const QList<std::shared_ptr<AppVersion>>& versions,
                              const std::optional<QString>& locale)
{
    Localizations kept;
    for (const auto& version : versions) {
        if (!version)
            continue;
        for (auto& localization : fetchRows(controller, Query<VersionLocalization>().where(
                                                            &VersionLocalization::versionID, version->versionID))) {
            // `locale` must arrive in lower case, since only the row's side is lowered here:
            // "en-us" matches a stored "en-US", but "en-US" would match nothing.
            if (!locale || localization->locale.toLower() == *locale)
                kept.push_back(std::move(localization));
        }
    }
    return kept;
}

// Gives either an object of counts or a plain text saying why there are none. The version and
// localizations are taken by value so that the coroutine's frame keeps them alive across each
// wait; the controller is only referenced and must outlive the task. `version` must not be null.
QCoro::Task<QJsonValue> assetCounts(const SyncController& controller, std::shared_ptr<AppVersion> version,
                                    Localizations localizations)
{
    // Checked before the key is read, so demo mode touches neither the keychain nor the network.
    if (controller.demo())
        co_return demoModeText();
    std::optional<ASCClient> client;
    try {
        client = ASCClient::fromKeychain().withStopToken(liveStopToken());
    } catch (...) {
        // Whatever went wrong with the stored key stays out of the answer.
        co_return notConnectedKeyText();
    }
    QJsonObject byLanguage;
    for (const auto& localization : localizations) {
        if (localization->versionID != version->versionID)
            continue;
        QJsonObject counts;
        // The try is inside the loop so that one language's failure is recorded under its own
        // locale and the remaining languages are still read.
        try {
            QCoro::Task<QJsonObject> reading = listingAssets(localization->localizationID, *client);
            counts = co_await reading;
        } catch (const std::exception& error) {
            counts = sectionError(error);
        }
        byLanguage.insert(localization->locale, counts);
    }
    co_return QJsonObject{
        {QStringLiteral("version"), version->versionString},
        {QStringLiteral("by_language"), byLanguage},
    };
}

} // namespace

QCoro::Task<QJsonObject> storeListingTool(ToolCall call)
{
    const SyncController& controller = *call.controller;
    const QString appleID = call.app->appleID;

    // AppVersion's key is its versionID alone, so the app's versions are a filtered scan in row order.
    const Versions versions = fetchRows(controller, Query<AppVersion>().where(&AppVersion::appleID, appleID));
    const std::shared_ptr<AppVersion> live = newestVersion(versions, isLive);
    const std::shared_ptr<AppVersion> prepared = newestVersion(versions, isPrepared);

    // An empty language argument means no filter, the same as leaving it out.
    std::optional<QString> locale = stringArgument(call.arguments, QStringLiteral("locale"));
    if (locale && locale->isEmpty())
        locale.reset();
    if (locale)
        *locale = locale->toLower();
    const Localizations localizations = localizationsOf(controller, {live, prepared}, locale);
    // Snapshots are read for all of the app's languages even when a filter is set; the extra ones
    // are simply never looked up.
    const SnapshotMap snapshots = newestSnapshotPerLocale(snapshotsByLocale(
        fetchRows(controller, Query<AppInfoSnapshot>().where(&AppInfoSnapshot::appleID, appleID))));

    QJsonObject result{
        {QStringLiteral("live"), listingVersion(live, localizations, snapshots)},
        {QStringLiteral("prepared"), listingVersion(prepared, localizations, snapshots)},
        {QStringLiteral("note"), QStringLiteral("As of Quillfen's last sync. Name and subtitle are the newest Quillfen "
                                                "has seen per language.")},
    };
    // Assets are counted for one version only, the live one if there is one. The language filter
    // applies here too, so asking for one language also limits the requests made.
    const std::shared_ptr<AppVersion> chosen = live ? live : prepared;
    if (booleanArgument(call.arguments, QStringLiteral("assets")).value_or(false) && chosen) {
        QCoro::Task<QJsonValue> counting = assetCounts(controller, chosen, localizations);
        const QJsonValue assets = co_await counting;
        result.insert(QStringLiteral("assets"), assets);
    }
    co_return jsonResult(result);
}

} // namespace qf::MCP
