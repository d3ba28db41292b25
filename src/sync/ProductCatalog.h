#pragma once

#include "store/CatalogProduct.h"
#include "sync/PublicLookup.h"

#include <QJsonObject>
#include <QList>
#include <QString>

#include <memory>
#include <optional>

namespace qf {

class ASCClient;
struct TrackedApp;

// The app's approved in-app purchases in API order, then each subscription group's approved
// subscriptions, group by group. Nothing when any request failed: no partial list.
// Only a stop (CancelledError) is thrown.
std::optional<QList<CatalogProduct>> fetchCatalog(const QString& appleID, const ASCClient& client);

// The lookup's "price" of the app: above 0 is true, otherwise false; nothing when the app has
// no lookup result or its "price" is not a number.
std::optional<bool> lookupPriceFlag(const LookupResults& lookup, const QString& appleID);

struct CatalogDecision
{
    QList<CatalogProduct> catalog;
    std::optional<bool> monetized;
};

// What the app's row gets from a catalog read (or nothing when it wasn't read), the price flag
// and the stored row (nullptr for a new app). An unread catalog keeps the stored list and flag.
CatalogDecision applyCatalog(const std::optional<QList<CatalogProduct>>& read, std::optional<bool> priceFlag,
                             const TrackedApp* stored);

// The app's new row: "id", attributes "bundleId" and "name" of the app resource (each "" when
// absent or not text), the icon result and the catalog decision. Inserting it replaces every
// field of the stored row with the same appleID.
std::shared_ptr<TrackedApp> makeTrackedApp(const QJsonObject& app, const IconResult& icon,
                                           const CatalogDecision& catalog);

} // namespace qf
