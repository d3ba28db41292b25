/*
 * Reads one app's App Store versions into store rows and gathers the links and asset counts of
 * their localizations for two settings caches. fetchListings asks chooseVersions which versions
 * matter, inserts a row per version, and reads localization pages one version at a time. Both
 * caches are held in local maps from the first read until the final write, so anything another
 * writer puts under those keys in between is overwritten. Failures in the asset count helpers stay
 * there as "no counts", while failures of the other requests leave fetchListings after the caches
 * are written.
 */
#include "sync/Listings.h"

#include "connect/ASCClient.h"
#include "connect/JsonReaders.h"
#include "insight/VersionStates.h"
#include "platform/Settings.h"
#include "platform/VariantShapes.h"
#include "store/Entities.h"
#include "store/ModelContext.h"
#include "sync/AppInfos.h"
#include "sync/VersionState.h"

#include <QJsonArray>
#include <QSet>
#include <QUrl>
#include <QVariantList>
#include <QVariantMap>

#include <exception>

namespace qf {

namespace {

// Encodes a value so that it stays one path segment: "a/b" becomes "a%2Fb" and can't add a level
// to the path. The encoded bytes are plain ASCII, so reading them as Latin-1 loses nothing.
QString pathSegment(const QString& value)
{
    return QString::fromLatin1(QUrl::toPercentEncoding(value));
}

QString versionID(const QJsonObject& version)
{
    return jsonString(version.value(QLatin1String("id")));
}

// Returns the raw text and not a parsed date, because chooseVersions orders versions by comparing
// these strings. That order matches time only while the texts share one format and one UTC offset.
QString creationKey(const QJsonObject& version)
{
    return jsonString(jsonAttributes(version).value(QLatin1String("createdDate")));
}

using shapes::toVariant;

// ---- reading

std::shared_ptr<AppVersion> makeVersionRow(const QString& appleID, const QJsonObject& version)
{
    const QJsonObject attributes = jsonAttributes(version);
    auto row = std::make_shared<AppVersion>(versionID(version), appleID,
                                            jsonString(attributes.value(QLatin1String("versionString"))),
                                            versionState(version));
    row->createdDate = isoDate(attributes.value(QLatin1String("createdDate")));
    return row;
}

// Elements of relationships[name].data when that is a list of objects, else 0.
qint64 linkedCount(const QJsonObject& set, QLatin1String name)
{
    // Each missing or mistyped level turns into an empty object, so a set without relationships
    // falls through to the array test below and counts as 0.
    const QJsonValue data =
        set.value(QLatin1String("relationships")).toObject().value(name).toObject().value(QLatin1String("data"));
    if (!data.isArray())
        return 0;
    const QJsonArray linked = data.toArray();
    // One element that isn't an object voids the whole count: two objects and a number give 0, not
    // 2.
    for (const QJsonValue& element : linked) {
        if (!element.isObject())
            return 0;
    }
    return linked.size();
}

// Counts of one kind of asset set into `counts`; false when the request failed.
bool readAssetSets(const ASCClient& client, const QString& path, QLatin1String typeAttribute,
                   const QString& keyPrefix, QLatin1String linkName, QMap<QString, qint64>& counts)
{
    QList<QJsonObject> sets;
    try {
        sets = client.getPage(path);
    } catch (const std::exception&) {
        // A missing count only weakens a suggestion; the store page itself was read.
        return false;
    }
    // The prefix keeps screenshot and preview types apart in the one shared map. Since insert
    // replaces, the later of two sets with the same type decides the count.
    for (const QJsonObject& set : sets)
        counts.insert(keyPrefix + jsonString(jsonAttributes(set).value(typeAttribute)), linkedCount(set, linkName));
    return true;
}

// Nothing when neither request answered, so the counts stored before stay.
std::optional<QMap<QString, qint64>> fetchAssetCounts(const ASCClient& client, const QString& localizationID)
{
    // An empty id would leave an empty segment in the path. Returning nothing makes the caller
    // keep the counts it already has.
    if (localizationID.isEmpty())
        return std::nullopt;
    const QString base = QStringLiteral("/v1/appStoreVersionLocalizations/") + pathSegment(localizationID);
    QMap<QString, qint64> counts;
    // Both results are stored before they are tested, so the preview request is made even when the
    // screenshot request failed. One answer is enough to return a map, and that map may be empty:
    // an answered request without sets is a real result, unlike nothing.
    const bool shots = readAssetSets(
        client, base + QStringLiteral("/appScreenshotSets?include=appScreenshots&limit%5BappScreenshots%5D=10"),
        QLatin1String("screenshotDisplayType"), QStringLiteral("shot:"), QLatin1String("appScreenshots"), counts);
    const bool videos = readAssetSets(
        client, base + QStringLiteral("/appPreviewSets?include=appPreviews&limit%5BappPreviews%5D=3"),
        QLatin1String("previewType"), QStringLiteral("video:"), QLatin1String("appPreviews"), counts);
    if (!shots && !videos)
        return std::nullopt;
    return counts;
}

} // namespace

// Works in two passes because the second needs the final liveKey. With a live version from
// "2024-02-01", an unfinished one from "2024-03-01" becomes the one in preparation, while an
// unfinished one from "2024-01-15" is passed over as older. The live version drops out of the
// second pass too, since its key equals liveKey.
ChosenVersions chooseVersions(const QList<QJsonObject>& versions)
{
    ChosenVersions chosen;
    QString liveKey;
    for (qsizetype i = 0; i < versions.size(); ++i) {
        const QString key = creationKey(versions[i]);
        // The test for no choice yet lets a live version with an empty date text be picked, as an
        // empty text is never greater than the empty liveKey.
        if (isLiveVersion(versions[i]) && (!chosen.live || key > liveKey)) {
            chosen.live = i;
            liveKey = key;
        }
    }
    QString preparedKey;
    for (qsizetype i = 0; i < versions.size(); ++i) {
        const QString key = creationKey(versions[i]);
        if (finishedVersionStates().contains(versionState(versions[i])) || key <= liveKey)
            continue;
        if (!chosen.inPreparation || key > preparedKey) {
            chosen.inPreparation = i;
            preparedKey = key;
        }
    }
    return chosen;
}

void fetchListings(const QString& appleID, const QList<QJsonObject>& versions, const ASCClient& client,
                   ModelContext& context, Settings& settings, bool chosenVersionsOnly, bool withAssets)
{
    ListingURLs urls = readListingURLs(settings);
    ListingAssets assets = readListingAssets(settings);
    // Captures the maps by reference, so it writes them as they are when called. After a failure
    // halfway, the entries gathered up to that point are kept along with the older ones.
    const auto writeCaches = [&] {
        settings.setValue(QString::fromLatin1(kListingAssetsKey), toVariant(assets));
        settings.setValue(QString::fromLatin1(kListingURLsKey), toVariant(urls));
        settings.sync();
    };

    const ChosenVersions chosen = chooseVersions(versions);
    QSet<QString> chosenIDs;
    for (const std::optional<qsizetype>& index : {chosen.live, chosen.inPreparation}) {
        if (index)
            chosenIDs.insert(versionID(versions[*index]));
    }
    // Without assets the set is empty, so the loop below needs only the one membership test.
    const QSet<QString> assetIDs = withAssets ? chosenIDs : QSet<QString>{};

    try {
        for (const QJsonObject& version : versions) {
            // The row goes in before the filter below, so a version whose localizations are not
            // read still gets its row.
            const std::shared_ptr<AppVersion> row = makeVersionRow(appleID, version);
            context.insert(row);
            // Without an id there is no localizations page to ask for.
            if ((chosenVersionsOnly && !chosenIDs.contains(row->versionID)) || row->versionID.isEmpty())
                continue;

            const QList<QJsonObject> localizations =
                client.getPage(QStringLiteral("/v1/appStoreVersions/") + pathSegment(row->versionID)
                               + QStringLiteral("/appStoreVersionLocalizations?limit=200"));
            for (const QJsonObject& localization : localizations) {
                const QJsonObject attributes = jsonAttributes(localization);
                const auto text = [&](const char* name) { return jsonString(attributes.value(QLatin1String(name))); };
                const QString localizationID = jsonString(localization.value(QLatin1String("id")));
                const QString locale = text("locale");

                // Only this locale's entry is replaced. Cached entries of other versions, and of
                // locales the page doesn't list, stay as they were. The position in the list tells
                // the links apart: marketing first, support second.
                urls[row->versionID].insert(locale, QStringList{text("marketingUrl"), text("supportUrl")});
                if (assetIDs.contains(row->versionID)) {
                    if (auto counts = fetchAssetCounts(client, localizationID))
                        assets[row->versionID].insert(locale, std::move(*counts));
                }
                context.insert(std::make_shared<VersionLocalization>(localizationID, row->versionID, locale,
                                                                     text("keywords"), text("whatsNew"),
                                                                     text("promotionalText"), text("description")));
            }
        }
        // Stands inside the try block so that a failure here still writes the caches. At this
        // point the links and counts exist only in memory, and writeCaches will replace whatever
        // is stored under their two keys.
        fetchAppInfos(appleID, client, context, settings);
    } catch (...) {
        writeCaches();
        throw;
    }
    writeCaches();
}

} // namespace qf
