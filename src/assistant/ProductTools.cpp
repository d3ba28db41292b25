/*
 * Builds two answers about what an app sells: productsTool lists in-app purchases and subscription
 * groups with their offers and optional prices, and pricingTool gives the app's own price schedule
 * and its availability by territory. Both prepare the arguments and then await the helpers one
 * request at a time. Helpers throw on failure, and the nearest caller with a catch stores the
 * error under the key the data would have had, so the rest of the answer survives. IDs and filter
 * values are encoded before they are passed to the helpers that take them as plain strings, and
 * those must not encode them again.
 */
#include "assistant/LiveAppTools.h"

#include "assistant/LiveFrame.h"
#include "assistant/LiveReads.h"
#include "assistant/ToolResults.h"
#include "connect/JsonReaders.h"

#include <QLocale>
#include <QStringList>

#include <algorithm>
#include <set>

namespace qf::MCP {

namespace {

// Strings pass unchanged; booleans, null and missing values give an empty text.
QString attributeText(const QJsonValue& value)
{
    if (value.isString())
        return value.toString();
    // The shortest form that reads back as the same double, so a count of 3 is written "3" and not
    // "3.0".
    if (value.isDouble())
        return QString::number(value.toDouble(), 'g', QLocale::FloatingPointShortest);
    return {};
}

// The offer's mode, duration and number of periods, joined by blanks.
QString offerText(const QJsonObject& offer)
{
    // The text doubles as the grouping key in introductoryOffers. A mode FREE_TRIAL, a duration
    // ONE_WEEK and 1 period give "FREE_TRIAL ONE_WEEK 1". A missing part keeps its place as an
    // empty text, so two blanks then stand side by side.
    const QJsonObject attributes = jsonAttributes(offer);
    return QStringList{attributeText(attributes.value(QStringLiteral("offerMode"))),
                       attributeText(attributes.value(QStringLiteral("duration"))),
                       attributeText(attributes.value(QStringLiteral("numberOfPeriods")))}
        .join(u' ');
}

// Accepts the number 1 as well as true. Anything else, including the string "true", means no
// prices.
bool wantsPrices(const QJsonObject& arguments)
{
    const QJsonValue value = arguments.value(QStringLiteral("prices"));
    return (value.isBool() && value.toBool()) || (value.isDouble() && value.toDouble() == 1);
}

// Folds offers that read alike into one row and reports how many there were as "territories":
// three offers with the texts A, B, A give A with 2 and B with 1. The subscription ID must already
// be encoded for a path.
QCoro::Task<QJsonArray> introductoryOffers(ASCClient client, QString subscription)
{
    QCoro::Task<ASCClient::Documents> reading = readAll(
        client, QStringLiteral("/v1/subscriptions/") + subscription + QStringLiteral("/introductoryOffers?limit=200"), true);
    const ASCClient::Documents offers = co_await reading;
    QStringList texts; // in the order each text first appears
    // A QHash has no dependable order, so the rows are made by walking texts and only looking up
    // the counts here.
    QHash<QString, qint64> counts;
    for (const QJsonObject& offer : offers.data) {
        const QString text = offerText(offer);
        // Must run before the increment below, which creates the entry at zero and would make each
        // text look already seen.
        if (!counts.contains(text))
            texts.append(text);
        ++counts[text];
    }
    QJsonArray rows;
    for (const QString& text : texts)
        rows.append(QJsonObject{{QStringLiteral("offer"), text}, {QStringLiteral("territories"), counts.value(text)}});
    co_return rows;
}

// One row per offer without grouping, for the offer kinds whose fields are shown as they are.
// Expects a finished path.
QCoro::Task<QJsonArray> offerRows(ASCClient client, QString path)
{
    QCoro::Task<ASCClient::Documents> reading = readAll(client, path, true);
    const ASCClient::Documents offers = co_await reading;
    co_return fieldRows(offers.data);
}

// Joins the manual prices and then the automatic ones in one list, with no mark of which is which.
// A failure in either read throws, so the manual rows are lost too if the automatic ones can't be
// read. Both the ID and the filter arrive encoded.
QCoro::Task<QJsonArray> iapPrices(ASCClient client, QString iap, QString filter)
{
    const QString schedule = QStringLiteral("/v1/inAppPurchasePriceSchedules/") + iap;
    const QString relationship = QStringLiteral("inAppPurchasePricePoint");
    QCoro::Task<QJsonArray> manualReading = pricePoints(client, schedule + QStringLiteral("/manualPrices"), relationship, filter);
    QJsonArray rows = co_await manualReading;
    QCoro::Task<QJsonArray> automaticReading =
        pricePoints(client, schedule + QStringLiteral("/automaticPrices"), relationship, filter);
    const QJsonArray automatic = co_await automaticReading;
    for (const QJsonValue& row : automatic)
        rows.append(row);
    co_return rows;
}

// Collects a subscription's fields, its three kinds of offer and, if asked, its prices. Each read
// has its own try, so a failed one leaves an error under its key and the next still runs. The
// offer keys are therefore present even after failures, while "prices" exists only when requested.
QCoro::Task<QJsonObject> subscriptionEntry(ASCClient client, QJsonObject subscription, bool prices, QString filter)
{
    // Encoded once here, for introductoryOffers as well as for the base path.
    const QString id = pathSegment(resourceID(subscription));
    const QString base = QStringLiteral("/v1/subscriptions/") + id;
    QJsonObject entry = resourceFields(subscription);
    try {
        QCoro::Task<QJsonArray> reading = introductoryOffers(client, id);
        const QJsonArray awaited = co_await reading;
        entry.insert(QStringLiteral("introductory_offers"), awaited);
    } catch (const std::exception& error) {
        entry.insert(QStringLiteral("introductory_offers"), sectionError(error));
    }
    try {
        QCoro::Task<QJsonArray> reading = offerRows(client, base + QStringLiteral("/promotionalOffers?limit=200"));
        const QJsonArray awaited = co_await reading;
        entry.insert(QStringLiteral("promotional_offers"), awaited);
    } catch (const std::exception& error) {
        entry.insert(QStringLiteral("promotional_offers"), sectionError(error));
    }
    try {
        QCoro::Task<QJsonArray> reading = offerRows(client, base + QStringLiteral("/winBackOffers?limit=200"));
        const QJsonArray awaited = co_await reading;
        entry.insert(QStringLiteral("win_back_offers"), awaited);
    } catch (const std::exception& error) {
        entry.insert(QStringLiteral("win_back_offers"), sectionError(error));
    }
    if (prices) {
        try {
            QCoro::Task<QJsonArray> reading =
                pricePoints(client, base + QStringLiteral("/prices"), QStringLiteral("subscriptionPricePoint"), filter);
            const QJsonArray awaited = co_await reading;
            entry.insert(QStringLiteral("prices"), awaited);
        } catch (const std::exception& error) {
            entry.insert(QStringLiteral("prices"), sectionError(error));
        }
    }
    co_return entry;
}

// Throws when the group list or any group's subscription list can't be read.
QCoro::Task<QJsonArray> subscriptionGroups(ASCClient client, QString app, bool prices, QString filter)
{
    QCoro::Task<ASCClient::Documents> reading =
        readAll(client, QStringLiteral("/v1/apps/") + app + QStringLiteral("/subscriptionGroups?limit=200"), true);
    const ASCClient::Documents groups = co_await reading;
    QJsonArray entries;
    // Costs one list read per group and then at least three reads per subscription, four with
    // prices, all in sequence, so a large catalogue takes time in proportion.
    for (const QJsonObject& group : groups.data) {
        QCoro::Task<ASCClient::Documents> subscriptionsReading = readAll(
            client,
            QStringLiteral("/v1/subscriptionGroups/") + pathSegment(resourceID(group)) + QStringLiteral("/subscriptions?limit=200"),
            true);
        const ASCClient::Documents subscriptions = co_await subscriptionsReading;
        QJsonArray rows;
        for (const QJsonObject& subscription : subscriptions.data) {
            // Failed offer and price reads are absorbed inside the entry, so they don't stop this
            // loop; an unreadable subscription list above does.
            QCoro::Task<QJsonObject> entry = subscriptionEntry(client, subscription, prices, filter);
            const QJsonObject made = co_await entry;
            rows.append(made);
        }
        QJsonObject entry = resourceFields(group);
        entry.insert(QStringLiteral("subscriptions"), rows);
        entries.append(entry);
    }
    co_return entries;
}

// The availability section, or the sentence when the app has none.
QCoro::Task<QJsonValue> appAvailability(ASCClient client, QString app)
{
    QCoro::Task<std::optional<QJsonObject>> reading =
        getObject(client, QStringLiteral("/v1/apps/") + app + QStringLiteral("/appAvailabilityV2"));
    const std::optional<QJsonObject> availability = co_await reading;
    // The section is then a plain string instead of an object, which is why the task returns a
    // QJsonValue. A read that throws is not taken for this case and goes on to the caller.
    if (!availability)
        co_return QJsonValue(QStringLiteral("No availability set."));
    QCoro::Task<ASCClient::Documents> territoriesReading =
        readAll(client,
                QStringLiteral("/v2/appAvailabilities/") + pathSegment(resourceID(*availability))
                    + QStringLiteral("/territoryAvailabilities?include=territory&limit=200"),
                true);
    const ASCClient::Documents territories = co_await territoriesReading;
    QStringList available;
    for (const QJsonObject& territory : territories.data) {
        const QJsonValue flag = jsonAttributes(territory).value(QStringLiteral("available"));
        // Only a real true makes a territory available. One with a missing or null flag is left
        // out of the list and so falls into the unavailable count, which is the total less the
        // available ones: 175 read and 170 available give 5.
        if (flag.isBool() && flag.toBool())
            available.append(relationshipID(territory, QStringLiteral("territory")));
    }
    // Makes the list independent of the order in which the service sends the territories.
    std::sort(available.begin(), available.end());
    const QJsonObject attributes = jsonAttributes(*availability);
    const QString newTerritories = QStringLiteral("availableInNewTerritories");
    // A missing attribute is reported as null, which keeps "not stated" apart from false.
    co_return QJsonObject{
        {QStringLiteral("available_in_new_territories"),
         attributes.contains(newTerritories) ? attributes.value(newTerritories) : QJsonValue(QJsonValue::Null)},
        {QStringLiteral("available_count"), qint64(available.size())},
        {QStringLiteral("unavailable_count"), qint64(territories.data.size() - available.size())},
        {QStringLiteral("available"), QJsonArray::fromStringList(available)},
    };
}

// The price section, or the sentence when the app has no schedule.
QCoro::Task<QJsonValue> appPriceSchedule(ASCClient client, QString app, std::optional<QString> territory)
{
    QCoro::Task<std::optional<QJsonObject>> reading =
        getObject(client, QStringLiteral("/v1/apps/") + app + QStringLiteral("/appPriceSchedule"));
    const std::optional<QJsonObject> schedule = co_await reading;
    if (!schedule)
        co_return QJsonValue(QStringLiteral("No price schedule set."));
    const QString path = QStringLiteral("/v1/appPriceSchedules/") + pathSegment(resourceID(*schedule));
    QCoro::Task<std::optional<QJsonObject>> baseReading = getObject(client, path + QStringLiteral("/baseTerritory"));
    const std::optional<QJsonObject> base = co_await baseReading;

    // Three cases: no territory or an empty one means the base territory plus USA, "ALL" leaves
    // the filter unset, and anything else selects that territory alone.
    std::optional<QString> filter;
    if (!territory || territory->isEmpty()) {
        // The set removes the duplicate and sorts the codes: a base of GBR gives "GBR,USA", while
        // a base of USA, or none, gives just "USA".
        std::set<QString> codes{base ? resourceID(*base) : QStringLiteral("USA"), QStringLiteral("USA")};
        QStringList encoded;
        // The codes are encoded one by one so that the comma joining them stays a literal
        // separator.
        for (const QString& code : codes)
            encoded.append(queryValue(code));
        filter = encoded.join(u',');
    } else if (*territory != QLatin1String("ALL")) {
        filter = queryValue(*territory);
    }

    QJsonArray rows;
    const std::pair<QString, QString> kinds[] = {{QStringLiteral("manual"), QStringLiteral("/manualPrices")},
                                                 {QStringLiteral("automatic"), QStringLiteral("/automaticPrices")}};
    // Manual rows come before automatic ones, and each row is tagged with its list, since the two
    // are merged into one array. If either read fails the whole section fails.
    for (const auto& [kind, list] : kinds) {
        QCoro::Task<QJsonArray> pricesReading = pricePoints(client, path + list, QStringLiteral("appPricePoint"), filter);
        const QJsonArray prices = co_await pricesReading;
        for (const QJsonValue& price : prices) {
            QJsonObject row = price.toObject();
            row.insert(QStringLiteral("kind"), kind);
            rows.append(row);
        }
    }
    co_return QJsonObject{
        {QStringLiteral("base_territory"), base ? QJsonValue(resourceID(*base)) : QJsonValue(QJsonValue::Null)},
        {QStringLiteral("prices"), rows},
    };
}

} // namespace

// Purchases and subscription groups are read independently, so the result has both keys even when
// one or both reads fail.
QCoro::Task<QJsonObject> productsTool(ToolCall call)
{
    const ASCClient client = *call.client;
    const QString app = pathSegment(call.app->appleID);
    const bool prices = wantsPrices(call.arguments);
    const auto given = stringArgument(call.arguments, QStringLiteral("territory"));
    // USA is the default here, unlike in pricingTool, which passes on that no territory was given.
    // The filter matters only when prices are wanted.
    const QString territory = given ? territoryLetters(*given) : QStringLiteral("USA");
    const QString filter = queryValue(territory);

    QJsonObject result;
    // Tells the reader which territory the prices belong to; without prices it would have no
    // meaning.
    if (prices)
        result.insert(QStringLiteral("price_territory"), territory);

    // Stays empty when the read fails. The loop below must not run then, because it would replace
    // the error stored under the same key with an empty list.
    std::optional<ASCClient::Documents> purchases;
    try {
        QCoro::Task<ASCClient::Documents> reading =
            readAll(client, QStringLiteral("/v1/apps/") + app + QStringLiteral("/inAppPurchasesV2?limit=200"), true);
        purchases = co_await reading;
    } catch (const std::exception& error) {
        result.insert(QStringLiteral("in_app_purchases"), sectionError(error));
    }
    if (purchases) {
        QJsonArray entries;
        for (const QJsonObject& purchase : purchases->data) {
            QJsonObject entry = resourceFields(purchase);
            if (prices) {
                // Caught per purchase, so one missing price list doesn't cost the others theirs.
                try {
                    QCoro::Task<QJsonArray> reading = iapPrices(client, pathSegment(resourceID(purchase)), filter);
                    const QJsonArray awaited = co_await reading;
                    entry.insert(QStringLiteral("prices"), awaited);
                } catch (const std::exception& error) {
                    entry.insert(QStringLiteral("prices"), sectionError(error));
                }
            }
            entries.append(entry);
        }
        result.insert(QStringLiteral("in_app_purchases"), entries);
    }

    // An exception here replaces the whole section: groups already read are not kept when a later
    // group's subscriptions can't be listed.
    try {
        QCoro::Task<QJsonArray> reading = subscriptionGroups(client, app, prices, filter);
        const QJsonArray awaited = co_await reading;
        result.insert(QStringLiteral("subscription_groups"), awaited);
    } catch (const std::exception& error) {
        result.insert(QStringLiteral("subscription_groups"), sectionError(error));
    }
    co_return result;
}

QCoro::Task<QJsonObject> pricingTool(ToolCall call)
{
    const ASCClient client = *call.client;
    const QString app = pathSegment(call.app->appleID);
    // Left unset when the argument is missing, so that appPriceSchedule can choose the base
    // territory, which isn't known until the schedule has been read.
    std::optional<QString> territory;
    if (const auto given = stringArgument(call.arguments, QStringLiteral("territory")))
        territory = territoryLetters(*given);

    QJsonObject result;
    try {
        QCoro::Task<QJsonValue> reading = appPriceSchedule(client, app, territory);
        const QJsonValue awaited = co_await reading;
        result.insert(QStringLiteral("price"), awaited);
    } catch (const std::exception& error) {
        result.insert(QStringLiteral("price"), sectionError(error));
    }
    // Runs whether or not the price could be read; the territory argument has no effect on
    // availability.
    try {
        QCoro::Task<QJsonValue> reading = appAvailability(client, app);
        const QJsonValue awaited = co_await reading;
        result.insert(QStringLiteral("availability"), awaited);
    } catch (const std::exception& error) {
        result.insert(QStringLiteral("availability"), sectionError(error));
    }
    co_return result;
}

} // namespace qf::MCP
