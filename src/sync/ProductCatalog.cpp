/*
 * Finds out what an app sells and builds its TrackedApp row. fetchCatalog gathers approved
 * products from the API and lookupPriceFlag tells from a lookup result whether the app itself has
 * a price. applyCatalog weighs both against the stored row, and its decision goes into
 * makeTrackedApp. Throughout, an empty optional means "not known" and is kept apart from an empty
 * list or false.
 */
#include "sync/ProductCatalog.h"

#include "connect/ASCClient.h"
#include "connect/ASCError.h"
#include "connect/JsonReaders.h"
#include "platform/HttpClient.h"
#include "store/Entities.h"

#include <QUrl>

#include <cstdio>
#include <exception>

namespace qf {

namespace {

void logLine(const QString& line)
{
    std::fputs(("Sync: " + line + '\n').toUtf8().constData(), stdout);
    std::fflush(stdout);
}

QString encoded(const QString& value)
{
    return QString::fromLatin1(QUrl::toPercentEncoding(value));
}

// The subscription flag comes from the caller, which knows which endpoint the resources were read
// from.
void appendProducts(QList<CatalogProduct>& catalog, const QList<QJsonObject>& resources, bool subscription)
{
    for (const QJsonObject& resource : resources) {
        catalog.append(CatalogProduct{jsonString(resource.value(QLatin1String("id"))),
                                      jsonString(jsonAttributes(resource).value(QLatin1String("name"))),
                                      subscription});
    }
}

} // namespace

std::optional<QList<CatalogProduct>> fetchCatalog(const QString& appleID, const ASCClient& client)
{
    const QString app = encoded(appleID);
    QList<CatalogProduct> catalog;
    try {
        appendProducts(catalog,
                       client.getAll(QStringLiteral("/v1/apps/") + app
                                         + QStringLiteral("/inAppPurchasesV2?filter%5Bstate%5D=APPROVED&limit=200"),
                                     true)
                           .data,
                       false);
        // Subscriptions are listed per group, so the groups are read first and each one costs at
        // least one more request.
        const QList<QJsonObject> groups =
            client.getAll(QStringLiteral("/v1/apps/") + app + QStringLiteral("/subscriptionGroups?limit=200"), true).data;
        for (const QJsonObject& group : groups) {
            const QString groupID = encoded(jsonString(group.value(QLatin1String("id"))));
            appendProducts(catalog,
                           client.getAll(QStringLiteral("/v1/subscriptionGroups/") + groupID
                                             + QStringLiteral("/subscriptions?filter%5Bstate%5D=APPROVED&limit=200"),
                                         true)
                               .data,
                           true);
        }
    } catch (const CancelledError&) {
        throw;
    } catch (const std::exception& error) {
        logLine(QStringLiteral("the products of app %1 couldn't be read: %2").arg(appleID, userMessage(error)));
        // Products gathered before the failure are dropped, so a partial list can't pass for the
        // whole catalog. An empty list, by contrast, says the app has no approved products.
        return std::nullopt;
    }
    return catalog;
}

std::optional<bool> lookupPriceFlag(const LookupResults& lookup, const QString& appleID)
{
    const auto result = lookup.constFind(appleID);
    if (result == lookup.constEnd())
        return std::nullopt;
    const QJsonValue price = result->value(QLatin1String("price"));
    // A missing or non-numeric price is unknown, not free: 0 gives false, 0.99 gives true.
    if (!price.isDouble())
        return std::nullopt;
    return price.toDouble() > 0;
}

// A failed read keeps the stored catalog and flag. A read with products replaces the catalog and
// sets the flag to true, whatever the price. An empty read clears the catalog and leaves the flag
// to the price.
CatalogDecision applyCatalog(const std::optional<QList<CatalogProduct>>& read, std::optional<bool> priceFlag,
                             const TrackedApp* stored)
{
    const std::optional<bool> storedFlag = stored ? stored->monetized : std::nullopt;
    if (!read)
        return {stored ? stored->catalog : QList<CatalogProduct>{}, storedFlag};
    if (!read->isEmpty())
        return {*read, true};
    // Tests whether priceFlag is known, not its value: a known false replaces a stored true, and
    // the stored flag is used only when the price is unknown.
    return {*read, priceFlag ? priceFlag : storedFlag};
}

// Builds a new row and doesn't insert it anywhere. The catalog and flag are copied as decided, so
// keeping stored values is up to applyCatalog beforehand.
std::shared_ptr<TrackedApp> makeTrackedApp(const QJsonObject& app, const IconResult& icon,
                                           const CatalogDecision& catalog)
{
    const QJsonObject attributes = jsonAttributes(app);
    auto row = std::make_shared<TrackedApp>(jsonString(app.value(QLatin1String("id"))),
                                            jsonString(attributes.value(QLatin1String("bundleId"))),
                                            jsonString(attributes.value(QLatin1String("name"))));
    row->iconURL = icon.iconURL;
    row->iconData = icon.iconData;
    row->monetized = catalog.monetized;
    row->catalog = catalog.catalog;
    return row;
}

} // namespace qf
