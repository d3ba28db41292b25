/*
 * Builds a flat object of screenshot and preview counts for one version localization. Each set
 * Apple returns becomes one entry, keyed by a prefix and the set's type, with the number of linked
 * resources as its value. That number comes from the linkage array inside the set itself, so the
 * included resources are never looked at.
 */
#include "assistant/ListingAssets.h"

#include "assistant/LiveReads.h"
#include "connect/JsonReaders.h"

#include <QJsonArray>
#include <QList>

namespace qf::MCP {

namespace {

// A set without a readable type lands under the bare prefix, and a second set of the same type
// replaces the first one's count instead of adding to it.
void countSets(const QList<QJsonObject>& sets, const QString& prefix, QStringView typeAttribute,
               QStringView relationship, QJsonObject& counts)
{
    for (const QJsonObject& set : sets) {
        const QString type = jsonString(jsonAttributes(set).value(typeAttribute));
        counts.insert(prefix + type, relationshipCount(set, relationship));
    }
}

} // namespace

qint64 relationshipCount(const QJsonObject& resource, QStringView name)
{
    const QJsonValue relationships = resource.value(QLatin1String("relationships"));
    if (!relationships.isObject())
        return 0;
    const QJsonValue entry = relationships.toObject().value(name);
    if (!entry.isObject())
        return 0;
    const QJsonValue data = entry.toObject().value(QLatin1String("data"));
    if (!data.isArray())
        return 0;
    const QJsonArray linked = data.toArray();
    for (const QJsonValue& element : linked) {
        // One element that isn't an object voids the whole count: two linkage objects followed by
        // a null give 0, not 2.
        if (!element.isObject())
            return 0;
    }
    return linked.size();
}

QCoro::Task<QJsonObject> listingAssets(QString localizationID, ASCClient client)
{
    // The brackets go percent-encoded, as the sync reads the same two lists.
    const QString base = QStringLiteral("/v1/appStoreVersionLocalizations/") + pathSegment(localizationID);
    QJsonObject counts;
    QCoro::Task<QList<QJsonObject>> readingShots =
        readPage(client, base + QStringLiteral("/appScreenshotSets?include=appScreenshots&limit%5BappScreenshots%5D=10"));
    const QList<QJsonObject> shotSets = co_await readingShots;
    countSets(shotSets, QStringLiteral("screenshots "), u"screenshotDisplayType", u"appScreenshots", counts);

    // Both lists fill the same object; the differing prefixes keep a preview type from overwriting
    // a screenshot entry of the same name.
    QCoro::Task<QList<QJsonObject>> readingPreviews =
        readPage(client, base + QStringLiteral("/appPreviewSets?include=appPreviews&limit%5BappPreviews%5D=3"));
    const QList<QJsonObject> previewSets = co_await readingPreviews;
    countSets(previewSets, QStringLiteral("previews "), u"previewType", u"appPreviews", counts);
    co_return counts;
}

} // namespace qf::MCP
