/*
 * Reads the app infos of one app and splits them by state: live ones update the categories, their
 * history and the title snapshots, while the others form the draft titles and categories. Live
 * data is recorded inside the loop, but drafts are collected and written after it, so a request
 * that throws leaves the stored drafts as they were. The settings keys hold all apps in one value,
 * so each write reads that value, changes this app's entry and stores the whole again.
 */
#include "sync/AppInfos.h"

#include "connect/ASCClient.h"
#include "connect/JsonReaders.h"
#include "platform/Clock.h"
#include "platform/Settings.h"
#include "platform/VariantShapes.h"
#include "store/DayKey.h"
#include "store/Entities.h"
#include "store/ModelContext.h"

#include <QUrl>
#include <QVariantList>
#include <QVariantMap>

#include <optional>

namespace qf {

namespace {

bool isLiveState(const QString& state)
{
    // Any other text, an empty one included, makes the info count as a draft in fetchAppInfos().
    return state == u"READY_FOR_DISTRIBUTION" || state == u"READY_FOR_SALE";
}

QString pathSegment(const QString& value)
{
    // Encoding keeps the id a single segment of the path: "a/b" becomes "a%2Fb" and can't add a
    // level or start a query.
    return QString::fromLatin1(QUrl::toPercentEncoding(value));
}

using shapes::toVariant;

// ---- the app-info phase

QString appInfoState(const QJsonObject& info)
{
    // A "state" key that is present decides alone, whatever its value; "appStoreState" is looked
    // at only when "state" is missing.
    const QJsonObject attributes = jsonAttributes(info);
    const auto state = attributes.constFind(QLatin1String("state"));
    if (state != attributes.constEnd())
        return jsonString(*state);
    return jsonString(attributes.value(QLatin1String("appStoreState")));
}

struct Title
{
    QString locale;
    QString name;
    QString subtitle;
};

// Without an id there is no localizations page to ask for.
QList<Title> fetchTitles(const ASCClient& client, const QString& infoID)
{
    QList<Title> titles;
    if (infoID.isEmpty())
        return titles;
    const QList<QJsonObject> localizations = client.getPage(
        QStringLiteral("/v1/appInfos/") + pathSegment(infoID) + QStringLiteral("/appInfoLocalizations?limit=200"));
    for (const QJsonObject& localization : localizations) {
        const QJsonObject attributes = jsonAttributes(localization);
        titles.append({jsonString(attributes.value(QLatin1String("locale"))),
                       jsonString(attributes.value(QLatin1String("name"))),
                       jsonString(attributes.value(QLatin1String("subtitle")))});
    }
    return titles;
}

void recordLiveCategories(const QString& appleID, const CategoryPair& pair, Settings& settings)
{
    CategoriesByApp categories = readAppCategories(settings);
    categories.insert(appleID, pair);
    settings.setValue(QString::fromLatin1(kAppCategoriesKey), toVariant(categories));

    CategoryHistory history = readCategoryHistory(settings);
    // operator[] makes an empty list for an app without history. `entries` refers into `history`,
    // so the append below changes the map that is then stored.
    QList<QStringList>& entries = history[appleID];
    // An entry is the day followed by the pair, and mid(1) drops the day, so only the categories
    // are compared. Just the last entry counts: a change from one pair to another and back leaves
    // three entries, even within one day.
    if (!entries.isEmpty() && entries.last().mid(1) == pair)
        return;
    entries.append(QStringList{todayKey()} + pair);
    settings.setValue(QString::fromLatin1(kCategoryHistoryKey), toVariant(history));
}

// The newest snapshot is the last written among those with the latest firstSeen, so that rows
// made within one clock tick still compare against the latest of them.
std::shared_ptr<AppInfoSnapshot> newestSnapshot(ModelContext& context, const QString& appleID, const QString& locale)
{
    const auto rows = context.fetch(Query<AppInfoSnapshot>()
                                        .where(&AppInfoSnapshot::appleID, appleID)
                                        .where(&AppInfoSnapshot::locale, locale)
                                        .orderBy(&AppInfoSnapshot::firstSeen));
    return rows.empty() ? nullptr : rows.back();
}

void recordLiveTitles(const QString& appleID, const QList<Title>& titles, ModelContext& context)
{
    for (const Title& title : titles) {
        const auto newest = newestSnapshot(context, appleID, title.locale);
        // Only the newest row of the locale is compared, so a name going from "A" to "B" and back
        // gets three rows. A locale without a row gets its first one here.
        if (newest && newest->name == title.name && newest->subtitle == title.subtitle)
            continue;
        context.insert(std::make_shared<AppInfoSnapshot>(appleID, title.locale, title.name, title.subtitle,
                                                         currentTime()));
    }
}

} // namespace

void fetchAppInfos(const QString& appleID, const ASCClient& client, ModelContext& context, Settings& settings)
{
    const QList<QJsonObject> infos = client.getPage(QStringLiteral("/v1/apps/") + pathSegment(appleID)
                                                    + QStringLiteral("/appInfos?include=primaryCategory,secondaryCategory"));

    // Stays unset when no info is a draft, which differs from a draft whose categories are both
    // empty.
    std::optional<CategoryPair> draftPair;
    QMap<QString, QStringList> draftTitles;
    for (const QJsonObject& info : infos) {
        const QJsonValue relationships = info.value(QLatin1String("relationships"));
        const CategoryPair pair{linkedID(u"primaryCategory", relationships),
                                linkedID(u"secondaryCategory", relationships)};
        const QString infoID = jsonString(info.value(QLatin1String("id")));
        if (isLiveState(appInfoState(info))) {
            recordLiveCategories(appleID, pair, settings);
            recordLiveTitles(appleID, fetchTitles(client, infoID), context);
        } else {
            // With several drafts the last pair wins, while titles merge by locale: {en: A}
            // followed by {en: B, de: C} ends as {en: B, de: C}.
            draftPair = pair;
            for (const Title& title : fetchTitles(client, infoID))
                draftTitles.insert(title.locale, QStringList{title.name, title.subtitle});
        }
    }

    DraftTitles allTitles = readDraftTitles(settings);
    // Removing the entry when nothing is being prepared keeps the titles of a former draft from
    // lingering after it went live.
    if (draftTitles.isEmpty())
        allTitles.remove(appleID);
    else
        allTitles.insert(appleID, draftTitles);
    settings.setValue(QString::fromLatin1(kDraftTitlesKey), toVariant(allTitles));

    CategoriesByApp draftCategories = readDraftCategories(settings);
    // Decided apart from the titles: a draft without localizations has its categories stored here
    // although its titles entry was removed above.
    if (draftPair)
        draftCategories.insert(appleID, *draftPair);
    else
        draftCategories.remove(appleID);
    settings.setValue(QString::fromLatin1(kDraftCategoriesKey), toVariant(draftCategories));
}

} // namespace qf
