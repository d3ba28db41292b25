/*
 * Checks the products and pricing tools against a fake App Store Connect server: which requests
 * they send, in which order, and how the answers are flattened, filtered by date and split into
 * sections. Small helpers build the JSON:API documents, and scriptCatalogue() sets up purchases,
 * groups and offers shared by the two products tests. run() clears the recorded requests before it
 * calls the given tool, so targets(server) shows the latest call alone. Replies stay scripted
 * between calls, so the later steps of a test build on what the earlier ones scripted.
 */
#include "LiveToolHarness.h"

#include "assistant/LiveAppTools.h"

namespace qf {
namespace {

using namespace test;

// The attributes key is present even when empty, while relationships is left out when there are
// none.
QJsonObject resource(const QString& type, const QString& id, const QJsonObject& attributes = {},
                     const QJsonObject& relationships = {})
{
    QJsonObject object{{"type", type}, {"id", id}, {"attributes", attributes}};
    if (!relationships.isEmpty())
        object.insert("relationships", relationships);
    return object;
}

// Holds only type and id, as a JSON:API relationship does; the attributes have to come from the
// matching entry in the document's included list.
QJsonObject link(const QString& type, const QString& id)
{
    return QJsonObject{{"data", QJsonObject{{"type", type}, {"id", id}}}};
}

// A price resource pointing at its territory and price point; today is 2025-03-05 in the tests.
QJsonObject price(const QString& id, const QString& relationship, const QString& point, const QJsonObject& dates)
{
    // The linked type is the relationship name plus an s, so inAppPurchasePricePoint points at
    // inAppPurchasePricePoints, the type the included entries must carry. The territory is USA
    // whatever filter was requested.
    return resource("prices", id, dates,
                    {{"territory", link("territories", "USA")}, {relationship, link(relationship + "s", point)}});
}

class LiveProductToolsTest : public LiveToolFixture
{
protected:
    using Tool = QCoro::Task<QJsonObject> (*)(MCP::ToolCall);

    QJsonObject run(Tool tool, const QJsonObject& arguments = {})
    {
        server.clearRequests();
        MCP::ToolCall call;
        call.arguments = arguments;
        call.app = MCP::ResolvedApp{"100", "Quill"};
        call.client = ASCClient::fromCredentials(server.credentials());
        return finish(tool(call));
    }

    // One purchase, group g1 with subscription s1, and group g2 with no subscriptions. No price
    // targets are scripted here, so a test that asks for prices adds them itself.
    void scriptCatalogue()
    {
        server.on("/v1/apps/100/inAppPurchasesV2?limit=200")
            .reply(200, server.document({resource("inAppPurchases", "iap1", {{"productId", "coins"}})}));
        server.on("/v1/apps/100/subscriptionGroups?limit=200")
            .reply(200, server.document({resource("subscriptionGroups", "g1", {{"referenceName", "Pro"}}),
                                         resource("subscriptionGroups", "g2", {{"referenceName", "Empty"}})}));
        server.on("/v1/subscriptionGroups/g1/subscriptions?limit=200")
            .reply(200, server.document({resource("subscriptions", "s1", {{"productId", "pro.monthly"}})}));
        server.on("/v1/subscriptionGroups/g2/subscriptions?limit=200").reply(200, server.document({}));
        // Equal offers are folded into one row with a count, so these 175 free trials and the
        // single offer after them come out as two rows, counting 175 and 1.
        QJsonArray offers;
        for (int i = 0; i < 175; ++i)
            offers.append(resource("subscriptionIntroductoryOffers", QString("o%1").arg(i),
                                   {{"offerMode", "FREE_TRIAL"}, {"duration", "ONE_WEEK"}, {"numberOfPeriods", 1}}));
        offers.append(resource("subscriptionIntroductoryOffers", "p", {{"offerMode", "PAY_UP_FRONT"}}));
        server.on("/v1/subscriptions/s1/introductoryOffers?limit=200").reply(200, server.document(offers));
        server.on("/v1/subscriptions/s1/promotionalOffers?limit=200")
            .reply(200, server.document({resource("subscriptionPromotionalOffers", "promo", {{"name", "Back"}})}));
        // One failing offer list must not spoil its neighbours: the error appears under
        // win_back_offers while the other two lists are still reported.
        server.on("/v1/subscriptions/s1/winBackOffers?limit=200").reply(404, "");
    }

    FakeAppStoreConnect server;
};

TEST_F(LiveProductToolsTest, ProductsWithoutPrices)
{
    scriptCatalogue();
    // None of these values asks for prices, not even the string "true" or the number 2.
    // ProductsWithPrices shows that 1 does count as true.
    for (const QJsonValue& prices : {QJsonValue(QJsonValue::Undefined), QJsonValue(false), QJsonValue("true"), QJsonValue(2)}) {
        QJsonObject arguments;
        if (!prices.isUndefined())
            arguments.insert("prices", prices);
        const QJsonObject result = run(MCP::productsTool, arguments);
        EXPECT_FALSE(result.contains("price_territory"));
        EXPECT_EQ(result.value("in_app_purchases"), (QJsonArray{QJsonObject{{"id", "iap1"}, {"productId", "coins"}}}));
        const QJsonArray groups = result.value("subscription_groups").toArray();
        ASSERT_EQ(groups.size(), 2);
        EXPECT_EQ(groups[1].toObject().value("subscriptions"), QJsonArray());
        const QJsonObject subscription = groups[0].toObject().value("subscriptions").toArray().first().toObject();
        EXPECT_FALSE(subscription.contains("prices"));
        // The label joins mode, duration and number of periods with spaces, so an offer with only
        // a mode keeps two trailing spaces.
        EXPECT_EQ(subscription.value("introductory_offers"),
                  (QJsonArray{QJsonObject{{"offer", "FREE_TRIAL ONE_WEEK 1"}, {"territories", 175}},
                              QJsonObject{{"offer", "PAY_UP_FRONT  "}, {"territories", 1}}}));
        EXPECT_EQ(subscription.value("promotional_offers"), (QJsonArray{QJsonObject{{"id", "promo"}, {"name", "Back"}}}));
        EXPECT_EQ(subscription.value("win_back_offers"), (QJsonObject{{"error", "Not found."}}));
    }
    // Groups are read depth first: s1 and its three offer lists come before the subscriptions of
    // g2. The list belongs to the last of the four runs, and no price request is in it.
    EXPECT_EQ(targets(server), (QStringList{
        "/v1/apps/100/inAppPurchasesV2?limit=200", "/v1/apps/100/subscriptionGroups?limit=200",
        "/v1/subscriptionGroups/g1/subscriptions?limit=200", "/v1/subscriptions/s1/introductoryOffers?limit=200",
        "/v1/subscriptions/s1/promotionalOffers?limit=200", "/v1/subscriptions/s1/winBackOffers?limit=200",
        "/v1/subscriptionGroups/g2/subscriptions?limit=200"}));
}

TEST_F(LiveProductToolsTest, ProductsWithPrices)
{
    scriptCatalogue();
    const QString iapRelationship = "inAppPurchasePricePoint";
    const QString manual = "/v1/inAppPurchasePriceSchedules/iap1/manualPrices?include=inAppPurchasePricePoint,territory&limit=200&filter%5Bterritory%5D=";
    const QString automatic = "/v1/inAppPurchasePriceSchedules/iap1/automaticPrices?include=inAppPurchasePricePoint,territory&limit=200&filter%5Bterritory%5D=";
    const QString subscriptionPrices = "/v1/subscriptions/s1/prices?include=subscriptionPricePoint,territory&limit=200&filter%5Bterritory%5D=";
    // Two entries share the type and id of pp1; the expected price of 0.99 shows that the first
    // one is used.
    const QJsonArray included{resource("territories", "USA", {{"currency", "USD"}}),
                              resource("inAppPurchasePricePoints", "pp1", {{"customerPrice", "0.99"}, {"proceeds", "0.84"}}),
                              resource("inAppPurchasePricePoints", "pp1", {{"customerPrice", "9.99"}})};
    // An end date is the first day on which a price no longer holds. With today at 2025-03-05,
    // "ended" is dropped, "current" still has one day to run, and "next" is kept as a planned
    // price. The point of "next" is not in the included list, so its price and proceeds become
    // null.
    server.on(manual + "DEU").reply(200, server.document({
        price("ended", iapRelationship, "pp1", {{"endDate", "2025-03-05"}}),
        price("current", iapRelationship, "pp1", {{"startDate", "2024-01-01"}, {"endDate", "2025-03-06"}}),
        price("next", iapRelationship, "missing", {{"startDate", "2025-03-06"}})}, included));
    server.on(automatic + "DEU").reply(200, server.document({}));
    server.on(subscriptionPrices + "DEU").reply(403, "");

    // The code is upper-cased for both the filter and price_territory. The rows below still say
    // USA, because a row's territory comes from the price's own relationship and not from the
    // request.
    QJsonObject result = run(MCP::productsTool, {{"prices", true}, {"territory", "deu"}});
    EXPECT_EQ(result.value("price_territory"), "DEU");
    const QJsonObject iap = result.value("in_app_purchases").toArray().first().toObject();
    EXPECT_EQ(iap.value("prices"),
              (QJsonArray{QJsonObject{{"territory", "USA"}, {"currency", "USD"}, {"price", "0.99"}, {"proceeds", "0.84"},
                                      {"start_date", "2024-01-01"}, {"end_date", "2025-03-06"}},
                          QJsonObject{{"territory", "USA"}, {"currency", "USD"}, {"price", QJsonValue::Null},
                                      {"proceeds", QJsonValue::Null}, {"start_date", "2025-03-06"},
                                      {"end_date", QJsonValue::Null}}}));
    const QJsonObject subscription =
        result.value("subscription_groups").toArray().first().toObject().value("subscriptions").toArray().first().toObject();
    // Just the first 30 characters are compared, which is why the expected text stops in the
    // middle of a word.
    EXPECT_EQ(subscription.value("prices").toObject().value("error").toString().left(30), "This key's role can't read tha");

    struct Case
    {
        QJsonValue prices;
        QJsonValue territory;
        QString filter; // of the first price request
        QString echoed;
    };
    // The territory is cut down to its letters and upper-cased, so "u.s.a" gives USA and "ñu"
    // gives ÑU, which is percent-encoded in the request but echoed plainly. A string without
    // letters leaves an empty filter, whereas a value that is no string, such as 7, falls back to
    // USA.
    const Case cases[] = {{1, 7, "USA", "USA"}, {true, "123", "", ""}, {true, "u.s.a", "USA", "USA"}, {true, "ñu", "%C3%91U", "ÑU"}};
    for (const Case& c : cases) {
        result = run(MCP::productsTool, {{"prices", c.prices}, {"territory", c.territory}});
        EXPECT_EQ(result.value("price_territory"), c.echoed);
        // Position 0 is the list of purchases; the manual prices of iap1 come straight after it.
        EXPECT_EQ(targets(server).at(1), manual + c.filter);
    }

    // A failure while reading one group's subscriptions replaces the whole subscription_groups
    // section, so g1 is not reported either. A failed offer or price list, by contrast, stays
    // inside its own subscription.
    server.on("/v1/subscriptionGroups/g2/subscriptions?limit=200").reply(500, "");
    result = run(MCP::productsTool);
    EXPECT_EQ(result.value("subscription_groups"), (QJsonObject{{"error", "App Store Connect returned HTTP 500."}}));
    server.on("/v1/apps/100/inAppPurchasesV2?limit=200").reply(403, "");
    result = run(MCP::productsTool);
    EXPECT_TRUE(result.value("in_app_purchases").toObject().contains("error"));
    // The section is an object and not an array because the 500 for g2 scripted above is still in
    // force.
    EXPECT_TRUE(result.value("subscription_groups").isObject()) << "still read";
}

TEST_F(LiveProductToolsTest, PricingFiltersAndSections)
{
    const QString schedule = "/v1/apps/100/appPriceSchedule";
    // The id ps1 comes from the schedule's answer, so these targets can only be formed once that
    // has been read.
    const QString base = "/v1/appPriceSchedules/ps1/baseTerritory";
    const QString manual = "/v1/appPriceSchedules/ps1/manualPrices?include=appPricePoint,territory&limit=200";
    const QString automatic = "/v1/appPriceSchedules/ps1/automaticPrices?include=appPricePoint,territory&limit=200";
    server.on(schedule).reply(200, R"({"data":{"id":"ps1","type":"appPriceSchedules"}})");
    server.on("/v1/apps/100/appAvailabilityV2").reply(200, R"({"data":null})");
    // Answers every price target the cases produce, whatever its filter, with an empty list; the
    // loop is about the requests.
    server.setDefaultReply(Reply(200, server.document({})));

    struct Case
    {
        QString base; // "" when there is no base object
        QJsonValue territory;
        QString suffix;
    };
    // Without a usable territory the filter is the base territory and USA, sorted and without
    // duplicates: DEU gives DEU,USA, ZAF gives USA,ZAF, and USA or no base gives USA alone. The
    // word "all", in the three spellings here, drops the filter. Other strings are cut down to
    // their letters, so "DEU,USA" turns into the single code DEUUSA. "123" has no letters and 5 is
    // no string, so both take the default, unlike in the products tool, where "123" gives an empty
    // filter.
    const Case cases[] = {
        {"USA", QJsonValue::Undefined, "&filter%5Bterritory%5D=USA"}, {"DEU", QJsonValue::Undefined, "&filter%5Bterritory%5D=DEU,USA"},
        {"ZAF", QJsonValue::Undefined, "&filter%5Bterritory%5D=USA,ZAF"}, {"DEU", "all", ""}, {"DEU", "All", ""},
        {"DEU", "ALL", ""}, {"DEU", "usa", "&filter%5Bterritory%5D=USA"}, {"DEU", "123", "&filter%5Bterritory%5D=DEU,USA"},
        {"DEU", 5, "&filter%5Bterritory%5D=DEU,USA"}, {"DEU", "DEU,USA", "&filter%5Bterritory%5D=DEUUSA"},
        {"", QJsonValue::Undefined, "&filter%5Bterritory%5D=USA"},
    };
    for (const Case& c : cases) {
        server.on(base).reply(200, c.base.isEmpty() ? QByteArray(R"({"data":null})")
                                                    : QByteArray(R"({"data":{"type":"territories","id":")" + c.base.toUtf8() + "\"}}"));
        QJsonObject arguments;
        if (!c.territory.isUndefined())
            arguments.insert("territory", c.territory);
        const QJsonObject result = run(MCP::pricingTool, arguments);
        // Comparing the whole list fixes the order as well. The base territory is read even when
        // the caller names a territory, since the result reports it.
        EXPECT_EQ(targets(server), (QStringList{schedule, base, manual + c.suffix, automatic + c.suffix,
                                                "/v1/apps/100/appAvailabilityV2"}))
            << c.territory.toString().toStdString();
        EXPECT_EQ(result.value("price").toObject().value("base_territory"),
                  c.base.isEmpty() ? QJsonValue(QJsonValue::Null) : QJsonValue(c.base));
        // An answer whose data is null becomes a sentence, not an empty object or an error.
        EXPECT_EQ(result.value("availability"), "No availability set.");
    }

    server.on(base).reply(200, R"({"data":{"type":"territories","id":"USA"}})");
    // "old" ended yesterday and is dropped, while "soon" starts next month and is kept. The
    // automatic price has no dates, so nothing excludes it. That leaves two rows, manual before
    // automatic.
    server.on(manual + "&filter%5Bterritory%5D=USA").reply(200, server.document({
        price("old", "appPricePoint", "a", {{"endDate", "2025-03-04"}}),
        price("soon", "appPricePoint", "a", {{"startDate", "2025-04-05"}})}));
    server.on(automatic + "&filter%5Bterritory%5D=USA").reply(200, server.document({price("auto", "appPricePoint", "a", {})}));
    QJsonArray territories;
    // The ids count down, so the ascending order expected below has to come from the tool's
    // sorting; padding to three digits makes text order match number order. Only the JSON value
    // true counts as available: 5 to 174 make 170 territories, and 0 to 4, which carry the string
    // "true", make the 5 unavailable ones.
    for (int i = 174; i >= 0; --i)
        territories.append(resource("territoryAvailabilities", QString::number(i), {{"available", i >= 5 ? QJsonValue(true) : QJsonValue("true")}},
                                    {{"territory", link("territories", QString("T%1").arg(i, 3, 10, QChar('0')))}}));
    server.on("/v1/apps/100/appAvailabilityV2").reply(200, R"({"data":{"id":"av1","attributes":{"availableInNewTerritories":true}}})");
    // The list is addressed by the availability's id av1 from the reply above, not by the app's
    // id.
    server.on("/v2/appAvailabilities/av1/territoryAvailabilities?include=territory&limit=200").reply(200, server.document(territories));
    QJsonObject result = run(MCP::pricingTool);
    const QJsonArray prices = result.value("price").toObject().value("prices").toArray();
    ASSERT_EQ(prices.size(), 2);
    EXPECT_EQ(prices[0].toObject().value("start_date"), "2025-04-05");
    EXPECT_EQ(prices[0].toObject().value("kind"), "manual");
    EXPECT_EQ(prices[1].toObject().value("kind"), "automatic");
    const QJsonObject availability = result.value("availability").toObject();
    EXPECT_EQ(availability.value("available_count"), 170);
    EXPECT_EQ(availability.value("unavailable_count"), 5);
    EXPECT_EQ(availability.value("available_in_new_territories"), true);
    const QJsonArray available = availability.value("available").toArray();
    ASSERT_EQ(available.size(), 170);
    EXPECT_EQ(available.first(), "T005");
    EXPECT_EQ(available.last(), "T174");

    // The price and availability sections are independent: without a schedule, or with a refused
    // one as in the next step, the 170 territories are still read.
    server.on(schedule).reply(200, R"({"data":null})");
    result = run(MCP::pricingTool);
    EXPECT_EQ(result.value("price"), "No price schedule set.");
    EXPECT_EQ(result.value("availability").toObject().value("available_count"), 170);
    server.on(schedule).reply(403, FakeAppStoreConnect::errorDocument(403, "FORBIDDEN", "Needs App Manager."));
    result = run(MCP::pricingTool);
    EXPECT_EQ(result.value("price"),
              (QJsonObject{{"error", "This key's role can't read that. Quillfen's key usually has Sales and Reports + "
                                     "Developer access. Apple says: Needs App Manager."}}));
    EXPECT_TRUE(result.value("availability").isObject());
}

} // namespace
} // namespace qf
