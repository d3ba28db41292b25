/*
 * Reads one in-app purchase's price schedule and merges it into two nested settings values: the
 * price history per region and the next planned change per region. fetchIAPPrices feeds the manual
 * and then the automatic prices through readPrices into one PriceRead, so the second pass sees
 * what the first one set. Only when both requests succeeded does it load the stored maps, change
 * this product's part and write them back. appendPriceChanges decides whether a current price
 * becomes a new history entry.
 */
#include "sync/PricesByCountry.h"

#include "connect/ASCClient.h"
#include "connect/ASCError.h"
#include "connect/JsonReaders.h"
#include "platform/HttpClient.h"
#include "platform/Settings.h"
#include "platform/VariantShapes.h"
#include "store/DayKey.h"
#include "platform/RegionCodes.h"

#include <QHash>
#include <QJsonObject>
#include <QSet>
#include <QUrl>
#include <QVariant>
#include <QVariantList>
#include <QVariantMap>

#include <cstdio>
#include <exception>

namespace qf {

namespace {

using NextChanges = QMap<QString, QStringList>; // region -> [startDate, customerPrice, currency, proceeds]

void logLine(const QString& line)
{
    std::fputs(("Sync: " + line + '\n').toUtf8().constData(), stdout);
    std::fflush(stdout);
}

// Keeps a missing or null value apart from an empty string. readPrices relies on this: no start
// date means already in force, no end date means open-ended.
std::optional<QString> optionalString(const QJsonValue& value)
{
    return value.isString() ? std::optional<QString>(value.toString()) : std::nullopt;
}

// The list of strings a stored value holds, or nothing when it holds anything else.
std::optional<QList<QStringList>> entryList(const QVariant& value)
{
    return shapes::list(value, shapes::strings);
}

// product id -> region -> T, read as one whole: any part of another shape makes it all empty,
// and the next write replaces it.
template <class T, class ReadValue>
QMap<QString, QMap<QString, T>> readNested(const Settings& settings, const char* key, ReadValue readValue)
{
    const auto byRegion = [&](const QVariant& value) { return shapes::map(value, readValue); };
    return shapes::map(settings.value(QString::fromLatin1(key)), byRegion).value_or(QMap<QString, QMap<QString, T>>{});
}

// Rebuilds the nested maps as plain variants, which readNested can read back; writeValue converts
// the innermost value.
template <class T, class WriteValue>
QVariantMap toVariant(const QMap<QString, QMap<QString, T>>& products, WriteValue writeValue)
{
    QVariantMap out;
    for (auto product = products.cbegin(); product != products.cend(); ++product) {
        QVariantMap regions;
        for (auto region = product->cbegin(); region != product->cend(); ++region)
            regions.insert(region.key(), writeValue(*region));
        out.insert(product.key(), regions);
    }
    return out;
}

QVariantList entriesToVariant(const QList<QStringList>& entries)
{
    QVariantList list;
    // Each entry is wrapped in a QVariant of its own. Appending the bare list would add its
    // strings one by one and lose the borders between entries.
    for (const QStringList& entry : entries)
        list.append(QVariant(QVariantList(entry.cbegin(), entry.cend())));
    return list;
}

QVariant stringsToVariant(const QStringList& strings)
{
    return QVariantList(strings.cbegin(), strings.cend());
}

// "type/id" -> attributes; the first resource of a key wins.
QHash<QString, QJsonObject> includedMap(const QList<QJsonObject>& included)
{
    QHash<QString, QJsonObject> map;
    for (const QJsonObject& resource : included) {
        const QString key = jsonString(resource.value(QLatin1String("type"))) + QLatin1Char('/')
            + jsonString(resource.value(QLatin1String("id")));
        if (!map.contains(key))
            map.insert(key, jsonAttributes(resource));
    }
    return map;
}

// Collects the results of both passes. A region in manualRegions has its current price settled, so
// later prices in force can't replace it.
struct PriceRead
{
    QMap<QString, TerritoryPrice> current;
    QSet<QString> manualRegions;
    NextChanges next;
};

// Sorts each price into current or next by its start date. A price without its price point,
// customer price, territory or currency in the included resources is skipped, as no full entry can
// be made from it.
void readPrices(PriceRead& read, const ASCClient::Documents& documents, bool manual, const QString& today)
{
    const QHash<QString, QJsonObject> included = includedMap(documents.included);
    for (const QJsonObject& price : documents.data) {
        const QJsonObject attributes = jsonAttributes(price);
        const std::optional<QString> start = optionalString(attributes.value(QLatin1String("startDate")));
        const std::optional<QString> end = optionalString(attributes.value(QLatin1String("endDate")));
        // The end date is exclusive: a price ending today is already over. Dates are compared as
        // text, which works because year, month and day stand in that order with fixed widths.
        if (end && *end <= today)
            continue;

        const QString territoryID = relationshipID(price, u"territory");
        const QString region = twoLetterRegionCode(territoryID);
        const auto point = included.constFind(QStringLiteral("inAppPurchasePricePoints/")
                                              + relationshipID(price, u"inAppPurchasePricePoint"));
        if (point == included.constEnd())
            continue;
        const std::optional<QString> customerPrice = optionalString(point->value(QLatin1String("customerPrice")));
        if (!customerPrice)
            continue;
        // The lookup uses the territory id as the API gives it, while the results are stored under
        // the region code derived from it.
        const auto territory = included.constFind(QStringLiteral("territories/") + territoryID);
        if (territory == included.constEnd())
            continue;
        const std::optional<QString> rawCurrency = optionalString(territory->value(QLatin1String("currency")));
        if (!rawCurrency)
            continue;
        // Normalized so that a difference in case or spacing doesn't look like a currency change
        // in appendPriceChanges.
        const QString currency = rawCurrency->trimmed().toUpper();
        const QString proceeds = jsonString(point->value(QLatin1String("proceeds")));

        if (!start || *start <= today) {
            // The first manual price in force for a region wins over later manual ones and all
            // automatic ones. Among automatic prices the last one read stays.
            if (read.manualRegions.contains(region))
                continue;
            read.current.insert(region, TerritoryPrice{*customerPrice, currency, proceeds, start});
            if (manual)
                read.manualRegions.insert(region);
        } else {
            // Keeps the earliest future start: with "2024-07-01" known, a price from "2024-08-01"
            // is skipped. On equal dates the one read first stays.
            const auto known = read.next.constFind(region);
            if (known != read.next.constEnd() && *start >= known->value(0))
                continue;
            read.next.insert(region, QStringList{*start, *customerPrice, currency, proceeds});
        }
    }
}

} // namespace

RegionPriceHistory appendPriceChanges(RegionPriceHistory history, const QMap<QString, TerritoryPrice>& current,
                                const QString& day)
{
    for (auto price = current.cbegin(); price != current.cend(); ++price) {
        // Creates an empty list for a region seen for the first time, so its first price is
        // appended below.
        QList<QStringList>& entries = history[price.key()];
        if (!entries.isEmpty()) {
            QStringList& last = entries.last();
            // If the last entry is 4.99 USD, another 4.99 USD only renews the proceeds and keeps
            // the old day, while 5.99 USD adds an entry. The size test guards the index access; a
            // stored entry of three fields gains its fourth here.
            if (last.size() >= 3 && last.at(1) == price->customerPrice && last.at(2) == price->currency) {
                last = QStringList{last.at(0), last.at(1), last.at(2), price->proceeds};
                continue;
            }
        }
        // The price's own start date is preferred; the day of the read stands in when it has none.
        entries.append(QStringList{price->startDate.value_or(day), price->customerPrice, price->currency,
                                   price->proceeds});
    }
    return history;
}

bool fetchIAPPrices(const QString& productID, const ASCClient& client, Settings& settings)
{
    // Taken once, so both passes and the history use the same day even when the run crosses
    // midnight.
    const QString today = todayKey();
    const QString product = QString::fromLatin1(QUrl::toPercentEncoding(productID));
    PriceRead read;
    // Manual prices must come first, because readPrices lets them block automatic ones only if
    // their regions are already marked.
    for (const bool manual : {true, false}) {
        const QString path = QStringLiteral("/v1/inAppPurchasePriceSchedules/") + product
            + (manual ? QStringLiteral("/manualPrices") : QStringLiteral("/automaticPrices"))
            + QStringLiteral("?include=inAppPurchasePricePoint,territory"
                             "&fields%5BinAppPurchasePricePoints%5D=customerPrice,proceeds"
                             "&fields%5Bterritories%5D=currency&limit=200");
        try {
            // Handlers are tried in order, so the one for a stop comes before the general one,
            // which turns other errors into false.
            readPrices(read, client.getAll(path, true), manual, today);
        } catch (const CancelledError&) {
            throw;
        } catch (const std::exception& error) {
            logLine(QStringLiteral("the prices of product %1 couldn't be read: %2").arg(productID, userMessage(error)));
            return false;
        }
    }

    // The stored maps are loaded only after the requests, so no network wait lies between reading
    // and rewriting them.
    auto history = readNested<QList<QStringList>>(settings, kIAPPricesKey, entryList);
    history[productID] = appendPriceChanges(history.value(productID), read.current, today);
    settings.setValue(QString::fromLatin1(kIAPPricesKey), toVariant(history, entriesToVariant));

    auto next = readNested<QStringList>(settings, kIAPPricesNextKey, shapes::strings);
    // Without a planned change the product's entry is removed, so a change that has taken effect
    // or was withdrawn doesn't linger.
    if (read.next.isEmpty())
        next.remove(productID);
    else
        next[productID] = read.next;
    settings.setValue(QString::fromLatin1(kIAPPricesNextKey), toVariant(next, stringsToVariant));
    settings.sync();
    return true;
}

} // namespace qf
