/*
 * Covers the way from an app's product list on the server to its stored row. fetchCatalog reads
 * purchases, then subscription groups, then the subscriptions of each group; applyCatalog combines
 * that list with the price flag of the public lookup and the row stored before; makeTrackedApp
 * turns the resulting decision into a new row. Each step is tested on its own with hand-made
 * input, so only the fetch tests use the fake server.
 */
#include "sync/ProductCatalog.h"

#include "connect/ASCClient.h"
#include "store/Entities.h"
#include "store/StoreTestSupport.h"
#include "support/FakeAppStoreConnect.h"
#include "support/FakeLookupService.h"

#include <QJsonArray>

#include <gtest/gtest.h>

namespace qf {
namespace {

using test::FakeLookupService;

// The app id 9 is part of both addresses, so the fetch tests have to ask for that app. Purchases
// and subscriptions are filtered by state, groups are not.
const QString kPurchases = QStringLiteral("/v1/apps/9/inAppPurchasesV2?filter%5Bstate%5D=APPROVED&limit=200");
const QString kGroups = QStringLiteral("/v1/apps/9/subscriptionGroups?limit=200");

QString subscriptionsOf(const QString& group)
{
    return "/v1/subscriptionGroups/" + group + "/subscriptions?filter%5Bstate%5D=APPROVED&limit=200";
}

// Without a name the attribute is left out altogether, which the catalog turns into an empty name.
QJsonObject product(const QString& type, const QString& id, const std::optional<QString>& name)
{
    QJsonObject attributes;
    if (name)
        attributes.insert("name", *name);
    return QJsonObject{{"type", type}, {"id", id}, {"attributes", attributes}};
}

class ProductCatalogTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        ASCClient::setSleeperForTesting([](std::chrono::milliseconds, std::stop_token) {});
    }
    void TearDown() override { ASCClient::setSleeperForTesting({}); }

    ASCClient client() const { return ASCClient::fromCredentials(server.credentials()); }

    // Sets up two pages of purchases and two groups with one and two subscriptions. The first page
    // names the second through its next link, so product B is found only if paging is followed.
    // Calling this again restores every answer, including one a test has overridden.
    void serveFullCatalog()
    {
        const QString nextPurchases = kPurchases + "&cursor=2";
        server.on(kPurchases).reply(200, server.document({product("inAppPurchases", "A", QString("Coins"))}, {},
                                                         nextPurchases));
        server.on(nextPurchases).reply(200, server.document({product("inAppPurchases", "B", std::nullopt)}));
        server.on(kGroups).reply(200, server.document({product("subscriptionGroups", "G1", QString("Group one")),
                                                      product("subscriptionGroups", "G2", QString("Group two"))}));
        server.on(subscriptionsOf("G1")).reply(200, server.document({product("subscriptions", "S1", QString("Monthly"))}));
        server.on(subscriptionsOf("G2")).reply(200, server.document({product("subscriptions", "S2", QString("Yearly")),
                                                                    product("subscriptions", "S3", QString("Weekly"))}));
    }

    test::FakeAppStoreConnect server;
};

TEST_F(ProductCatalogTest, PurchasesThenEachGroupsSubscriptionsInOrder)
{
    serveFullCatalog();
    const std::optional<QList<CatalogProduct>> catalog = fetchCatalog("9", client());
    ASSERT_TRUE(catalog);
    // The order is that of the requests: both purchase pages, then G1 with S1, then G2 with S2 and
    // S3. The flag is true for what came from a subscription group.
    const QList<CatalogProduct> expected{
        {"A", "Coins", false}, {"B", "", false}, {"S1", "Monthly", true}, {"S2", "Yearly", true}, {"S3", "Weekly", true},
    };
    EXPECT_EQ(*catalog, expected);
}

TEST_F(ProductCatalogTest, AnyFailedRequestLosesTheWholeCatalog)
{
    // The failing request is in turn the first one, the one between purchases and subscriptions,
    // and the very last, when four products have already been read.
    for (const QString& failing : {kPurchases, kGroups, subscriptionsOf("G2")}) {
        SCOPED_TRACE(failing.toStdString());
        // This has to come before the override, as it also repairs the address that failed in the
        // round before.
        serveFullCatalog();
        server.on(failing).reply(403, test::FakeAppStoreConnect::errorDocument(403, "FORBIDDEN_ERROR", "No access"));
        server.clearRequests();
        EXPECT_FALSE(fetchCatalog("9", client()));
        // The failing request is the last one sent, so nothing more is asked for once the catalog
        // is lost. Clearing the requests above keeps earlier rounds out of this.
        EXPECT_EQ(server.requests().last().target, failing);
    }
    serveFullCatalog();
    server.on(kGroups).reply(500, "{}");
    EXPECT_FALSE(fetchCatalog("9", client()));
}

TEST_F(ProductCatalogTest, MonetizedFromCatalogPriceAndStoredRow)
{
    const CatalogProduct purchase{"A", "Coins", false};
    const CatalogProduct subscription{"S", "Monthly", true};
    TrackedApp storedTrue("9", "com.example", "Nine");
    storedTrue.monetized = true;
    storedTrue.catalog = {purchase};
    using Catalog = std::optional<QList<CatalogProduct>>;
    // In read, no value means the catalog could not be fetched, while an empty list means the app
    // has no products. In priceFlag, no value means the price is unknown. The last two members are
    // the expected decision.
    const struct
    {
        const char* name;
        Catalog read;
        std::optional<bool> priceFlag;
        const TrackedApp* stored;
        QList<CatalogProduct> catalog;
        std::optional<bool> monetized;
    } cases[] = {
        {"free app without products", QList<CatalogProduct>{}, false, nullptr, {}, false},
        {"paid app without products", QList<CatalogProduct>{}, true, nullptr, {}, true},
        {"subscription whatever the price", QList<CatalogProduct>{subscription}, false, nullptr, {subscription}, true},
        {"no price keeps the stored flag", QList<CatalogProduct>{}, std::nullopt, &storedTrue, {}, true},
        {"no price for a new app", QList<CatalogProduct>{}, std::nullopt, nullptr, {}, std::nullopt},
        {"unread keeps the stored list and flag", std::nullopt, false, &storedTrue, {purchase}, true},
        {"unread new app", std::nullopt, true, nullptr, {}, std::nullopt},
    };
    // With a catalog that was read, a subscription or a paid price gives true, and an unknown
    // price falls back on the stored flag. With an unread one the price is ignored: a stored flag
    // of true survives a free price, and a new paid app stays undecided.
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const CatalogDecision decision = applyCatalog(c.read, c.priceFlag, c.stored);
        EXPECT_EQ(decision.catalog, c.catalog);
        EXPECT_EQ(decision.monetized, c.monetized);
    }
}

TEST_F(ProductCatalogTest, PriceFlagFromTheLookup)
{
    // Only a numeric price gives a flag, true above zero. App 3 has no price, app 4 has it as
    // text, and app 5 isn't in the results; all three give no value, which is different from free.
    LookupResults lookup{
        {"1", FakeLookupService::app(1, "com.example.free", std::nullopt, 0.0)},
        {"2", FakeLookupService::app(2, "com.example.paid", std::nullopt, 0.99)},
        {"3", FakeLookupService::app(3, "com.example.none")},
        {"4", QJsonObject{{"trackId", 4}, {"price", "0.99"}}},
    };
    EXPECT_EQ(lookupPriceFlag(lookup, "1"), false);
    EXPECT_EQ(lookupPriceFlag(lookup, "2"), true);
    EXPECT_EQ(lookupPriceFlag(lookup, "3"), std::nullopt);
    EXPECT_EQ(lookupPriceFlag(lookup, "4"), std::nullopt);
    EXPECT_EQ(lookupPriceFlag(lookup, "5"), std::nullopt);
}

class TrackedAppRowTest : public test::StoreTest
{
};

TEST_F(TrackedAppRowTest, NewRowReplacesEveryFieldOfTheStoredOne)
{
    // The old row is saved first with the same Apple ID as the new one, so the second insert meets
    // a stored row and must replace it, not add another.
    auto stored = std::make_shared<TrackedApp>("9", "com.example.old", "Old name");
    stored->iconURL = "https://example.com/old.png";
    stored->iconData = QByteArray("old");
    stored->monetized = false;
    context->insert(stored);
    context->save();

    // The attributes carry no bundle id on purpose.
    const QJsonObject app{{"type", "apps"}, {"id", "9"}, {"attributes", QJsonObject{{"name", "New name"}, {"sku", "SKU9"}}}};
    const IconResult icon{QString("https://example.com/new.png"), QByteArray("new")};
    const CatalogDecision catalog{{CatalogProduct{"A", "Coins", false}}, true};
    context->insert(makeTrackedApp(app, icon, catalog));
    context->save();

    const auto rows = context->fetch(Query<TrackedApp>());
    ASSERT_EQ(rows.size(), 1);
    EXPECT_EQ(rows.front()->appleID, "9");
    // The old bundle id is not carried over: what the new data lacks becomes empty.
    EXPECT_EQ(rows.front()->bundleID, QString());
    EXPECT_EQ(rows.front()->name, "New name");
    EXPECT_EQ(rows.front()->iconURL, icon.iconURL);
    EXPECT_EQ(rows.front()->iconData, icon.iconData);
    EXPECT_EQ(rows.front()->monetized, true);
    EXPECT_EQ(rows.front()->catalog, catalog.catalog);
}

} // namespace
} // namespace qf
