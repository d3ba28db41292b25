#pragma once

#include "derived/DerivedCaches.h"

#include <QList>
#include <QMap>
#include <QString>
#include <QStringList>

#include <optional>

namespace qf {

class ASCClient;
class Settings;


// The current price of one product in one country.
struct TerritoryPrice
{
    QString customerPrice;
    QString currency;  // trimmed, upper case
    QString proceeds;  // "" when the API gives none
    std::optional<QString> startDate; // "yyyy-MM-dd"

    friend bool operator==(const TerritoryPrice&, const TerritoryPrice&) = default;
};

// One product's prices: region → entries [day, customerPrice, currency, proceeds], oldest first.
using RegionPriceHistory = QMap<QString, QList<QStringList>>;

// Adds an entry for each region whose price or currency differs from its last entry; an
// unchanged price only takes the new proceeds. Regions absent from `current` stay as they are.
RegionPriceHistory appendPriceChanges(RegionPriceHistory history, const QMap<QString, TerritoryPrice>& current,
                                const QString& day);

// Reads the product's manual, then automatic prices and rewrites both keys whole, changing
// only this product's entries; then syncs the settings. False when a request failed: nothing
// is written. Only a stop (CancelledError) is thrown.
bool fetchIAPPrices(const QString& productID, const ASCClient& client, Settings& settings);

} // namespace qf
