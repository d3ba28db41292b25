/*
 * Runs fetchIAPPrices against a fake App Store Connect server and checks what it leaves in the
 * settings: a price history by region under kIAPPricesKey and the coming change by region under
 * kIAPPricesNextKey. A test registers the manual and automatic schedules of a product with
 * serve(), fixes the current day through the clock hook, fetches, and then reads the result
 * through a fresh Settings object. Both schedules need an answer before the fetch, since one
 * failed read makes the whole fetch fail. The last test calls appendPriceChanges directly, without
 * server or clock.
 */
#include "sync/PricesByCountry.h"

#include "connect/ASCClient.h"
#include "platform/Clock.h"
#include "platform/Settings.h"
#include "support/FakeAppStoreConnect.h"
#include "support/TempHome.h"

#include <QJsonArray>

#include <gtest/gtest.h>

namespace qf {
namespace {

// The product goes into the path as it stands, so a test whose id needs escaping passes the
// escaped form, such as a%2Fb for a/b.
QString schedulePath(const QString& product, const QString& kind)
{
    return "/v1/inAppPurchasePriceSchedules/" + product + "/" + kind
        + "?include=inAppPurchasePricePoint,territory&fields%5BinAppPurchasePricePoints%5D=customerPrice,proceeds"
          "&fields%5Bterritories%5D=currency&limit=200";
}

// One row of a schedule. The territory is the three-letter code used in kTerritories, while the
// stored results use two letters, so USA comes back as US. The point is the id of a price point
// that has to be among the included resources for the row to count.
struct Price
{
    QString territory;
    QString point;
    std::optional<QString> start;
    std::optional<QString> end;
};

// The resource holds no amount or currency itself. Both are reached through the relationships, by
// matching type and id against the included resources. The index only keeps ids distinct within
// one document.
QJsonObject priceResource(int index, const Price& price)
{
    QJsonObject attributes;
    // An open start or end is sent as an explicit JSON null, not as a missing key.
    attributes.insert("startDate", price.start ? QJsonValue(*price.start) : QJsonValue(QJsonValue::Null));
    attributes.insert("endDate", price.end ? QJsonValue(*price.end) : QJsonValue(QJsonValue::Null));
    const auto link = [](const QString& type, const QString& id) {
        return QJsonObject{{"data", QJsonObject{{"type", type}, {"id", id}}}};
    };
    return QJsonObject{{"type", "inAppPurchasePrices"},
                       {"id", "price" + QString::number(index)},
                       {"attributes", attributes},
                       {"relationships", QJsonObject{{"inAppPurchasePricePoint", link("inAppPurchasePricePoints", price.point)},
                                                     {"territory", link("territories", price.territory)}}}};
}

QJsonObject pricePoint(const QString& id, const QString& customerPrice, const QString& proceeds)
{
    return QJsonObject{{"type", "inAppPurchasePricePoints"},
                       {"id", id},
                       {"attributes", QJsonObject{{"customerPrice", customerPrice}, {"proceeds", proceeds}}}};
}

QJsonObject territory(const QString& id, const QString& currency)
{
    return QJsonObject{{"type", "territories"}, {"id", id}, {"attributes", QJsonObject{{"currency", currency}}}};
}

// The Japanese currency is deliberately untidy: the tests expect it stored as JPY, which covers
// both the trimming and the change to upper case.
const QJsonArray kTerritories{territory("USA", "USD"), territory("DEU", "EUR"), territory("FRA", "EUR"),
                              territory("JPN", " jpy\n")};

class PricesByCountryTest : public ::testing::Test
{
protected:
    // The sleeper that does nothing lets any wait the client asks for return at once, so the test
    // of a failing server doesn't slow the run.
    void SetUp() override
    {
        ASCClient::setSleeperForTesting([](std::chrono::milliseconds, std::stop_token) {});
        setDay(QDate(2024, 6, 1));
    }
    // Both hooks are set outside the fixture object and would outlive it, so they are put back for
    // the tests that follow.
    void TearDown() override
    {
        ASCClient::setSleeperForTesting({});
        setClockForTesting({});
    }

    // Noon in the Pacific zone on that day.
    static void setDay(QDate day)
    {
        // In June the Pacific zone is seven hours behind UTC, so 19:00 becomes 12:00 of the same
        // date. Being far from midnight, the day is the same in both zones.
        setClockForTesting([day] { return QDateTime(day, QTime(19, 0), Qt::UTC); });
    }

    // Calling this again for the same product and kind replaces the earlier answer, which is how a
    // test plays a later sync. All territories are included each time, so a price can only lack
    // its price point, by leaving that out of the points argument.
    void serve(const QString& product, const QString& kind, const QList<Price>& prices, const QJsonArray& points)
    {
        QJsonArray data;
        for (qsizetype i = 0; i < prices.size(); ++i)
            data.append(priceResource(static_cast<int>(i), prices[i]));
        QJsonArray included = points;
        for (const QJsonValue& t : kTerritories)
            included.append(t);
        server.on(schedulePath(product, kind)).reply(200, server.document(data, included));
    }

    ASCClient client() const { return ASCClient::fromCredentials(server.credentials()); }

    // The order of the four values is the stored format itself: start day, customer price,
    // currency, proceeds. The values have no keys, so a change of order here has to match the code
    // that reads them.
    static QVariantList entry(const QString& day, const QString& price, const QString& currency, const QString& proceeds)
    {
        return QVariantList{day, price, currency, proceeds};
    }

    test::TempHome home;
    test::FakeAppStoreConnect server;
    Settings settings;
};

TEST_F(PricesByCountryTest, HistoryGrowsOnlyWhenAPriceChanges)
{
    // Today is 2024-06-01. The two US prices have both started, and the one listed first is taken.
    // The French prices with a price point all start later, so they can only supply the next
    // change and leave France without a current manual price.
    serve("P1", "manualPrices",
          {
              {"USA", "us099", QString("2024-01-01"), std::nullopt},
              {"USA", "us149", QString("2023-01-01"), std::nullopt}, // a later manual price of a country loses
              {"FRA", "fr159", QString("2024-06-20"), std::nullopt}, // same start as the next: the first wins
              {"FRA", "fr139", QString("2024-06-20"), std::nullopt},
              {"FRA", "fr129", QString("2024-07-01"), std::nullopt},
              {"FRA", "missing", QString("2024-01-01"), std::nullopt}, // no price point: skipped
          },
          {pricePoint("us099", "0.99", "0.70"), pricePoint("us149", "1.49", "1.05"), pricePoint("fr159", "1.59", "1.27"),
           pricePoint("fr139", "1.39", "1.10"), pricePoint("fr129", "1.29", "1.02")});
    // The rule is the reverse of the manual one: for Germany both prices have started and the
    // later listed de119 is taken. The French end date equals today and is exclusive, so France
    // has no current price here either.
    serve("P1", "automaticPrices",
          {
              {"USA", "us129", QString("2024-01-01"), std::nullopt}, // manual wins
              {"DEU", "de109", QString("2024-01-01"), std::nullopt},
              {"DEU", "de119", QString("2024-03-01"), std::nullopt}, // the last automatic price wins
              {"FRA", "fr099", QString("2024-01-01"), QString("2024-06-01")}, // ends today: not current
              {"JPN", "jp160", std::nullopt, std::nullopt},
          },
          {pricePoint("us129", "1.29", "0.90"), pricePoint("de109", "1.09", "0.85"), pricePoint("de119", "1.19", "0.95"),
           pricePoint("fr099", "0.99", "0.80"), pricePoint("jp160", "160", "110")});
    // Another product's entry is stored first, to show that a fetch for P1 rewrites only its own
    // part of the dictionary.
    settings.setValue(kIAPPricesNextKey, QVariantMap{{"P0", QVariantMap{{"US", entry("2025-01-01", "2", "USD", "1")}}}});

    ASSERT_TRUE(fetchIAPPrices("P1", client(), settings));
    {
        Settings reread;
        // France is absent, as neither schedule gives it a current price. Japan's price has no
        // start date, so its entry is dated with the day of the fetch, 2024-06-01.
        const QVariantMap expected{
            {"US", QVariantList{entry("2024-01-01", "0.99", "USD", "0.70")}},
            {"DE", QVariantList{entry("2024-03-01", "1.19", "EUR", "0.95")}},
            {"JP", QVariantList{entry("2024-06-01", "160", "JPY", "110")}},
        };
        EXPECT_EQ(reread.dictionary(kIAPPricesKey), (QVariantMap{{"P1", expected}}));
        // Of the future French starts, 2024-06-20 comes before 2024-07-01, and fr159 is the first
        // of the two on that day. This value is a single entry, not a list of entries as in the
        // history.
        const QVariantMap next{{"FR", entry("2024-06-20", "1.59", "EUR", "1.27")}};
        EXPECT_EQ(reread.dictionary(kIAPPricesNextKey)->value("P1"), next);
        EXPECT_TRUE(reread.dictionary(kIAPPricesNextKey)->contains("P0"));
    }

    // Twelve days later: the same US price with new proceeds, a new German price, no future change.
    setDay(QDate(2024, 6, 12));
    serve("P1", "manualPrices", {{"USA", "us099", QString("2024-01-01"), std::nullopt}},
          {pricePoint("us099", "0.99", "0.72")});
    // The end of de119 and the start of de129 are the same day. As the end is exclusive, only
    // de129 is current on 2024-06-12.
    serve("P1", "automaticPrices",
          {{"DEU", "de119", QString("2024-03-01"), QString("2024-06-10")},
           {"DEU", "de129", QString("2024-06-10"), std::nullopt}},
          {pricePoint("de119", "1.19", "0.95"), pricePoint("de129", "1.29", "1.03")});
    ASSERT_TRUE(fetchIAPPrices("P1", client(), settings));

    Settings reread;
    // The US price and currency are unchanged, so its entry keeps its day and only the proceeds go
    // from 0.70 to 0.72. Germany gains a second entry. Japan is no longer in either schedule, yet
    // its history stays.
    const QVariantMap expected{
        {"US", QVariantList{entry("2024-01-01", "0.99", "USD", "0.72")}},
        {"DE", QVariantList{entry("2024-03-01", "1.19", "EUR", "0.95"), entry("2024-06-10", "1.29", "EUR", "1.03")}},
        {"JP", QVariantList{entry("2024-06-01", "160", "JPY", "110")}},
    };
    EXPECT_EQ(reread.dictionary(kIAPPricesKey), (QVariantMap{{"P1", expected}}));
    // Without a future change the product's key is removed, not left with an empty map.
    EXPECT_FALSE(reread.dictionary(kIAPPricesNextKey)->contains("P1"));
    EXPECT_TRUE(reread.dictionary(kIAPPricesNextKey)->contains("P0"));
}

TEST_F(PricesByCountryTest, FailedReadWritesNothing)
{
    const QVariantMap history{{"P1", QVariantMap{{"US", QVariantList{entry("2024-01-01", "0.99", "USD", "0.70")}}}}};
    const QVariantMap next{{"P1", QVariantMap{{"US", entry("2024-07-01", "1.99", "USD", "1.40")}}}};
    settings.setValue(kIAPPricesKey, history);
    settings.setValue(kIAPPricesNextKey, next);
    settings.sync();

    // The manual half succeeds with a price that differs from the history, 1.49 against 0.99.
    // Anything written before the automatic half had been read would therefore show up below.
    serve("P1", "manualPrices", {{"USA", "us149", QString("2024-01-01"), std::nullopt}},
          {pricePoint("us149", "1.49", "1.05")});
    server.on(schedulePath("P1", "automaticPrices")).reply(500, "{}");

    EXPECT_FALSE(fetchIAPPrices("P1", client(), settings));
    Settings reread;
    EXPECT_EQ(reread.dictionary(kIAPPricesKey), history);
    EXPECT_EQ(reread.dictionary(kIAPPricesNextKey), next);
}

TEST_F(PricesByCountryTest, StoredValueOfAnotherShapeIsReplaced)
{
    // The inner list holds two numbers where an entry of four texts belongs. One such value
    // discards the whole stored dictionary, so P0 is gone from the result too.
    settings.setValue(kIAPPricesKey, QVariantMap{{"P0", QVariantMap{{"US", QVariantList{1, 2}}}}});
    settings.setValue(kIAPPricesNextKey, QStringLiteral("not a dictionary"));
    serve("P1", "manualPrices", {{"USA", "us099", QString("2024-01-01"), std::nullopt}},
          {pricePoint("us099", "0.99", "0.70")});
    serve("P1", "automaticPrices", {}, {});

    ASSERT_TRUE(fetchIAPPrices("P1", client(), settings));
    Settings reread;
    EXPECT_EQ(reread.dictionary(kIAPPricesKey),
              (QVariantMap{{"P1", QVariantMap{{"US", QVariantList{entry("2024-01-01", "0.99", "USD", "0.70")}}}}}));
    // A dictionary has to be present for this to hold: the text is replaced by an empty map, not
    // just removed.
    EXPECT_EQ(reread.dictionary(kIAPPricesNextKey), QVariantMap{});
}

TEST_F(PricesByCountryTest, ProductIDIsEncodedIntoThePath)
{
    // An empty schedule is a valid answer, so the fetch succeeds with nothing to record. The slash
    // has to travel as %2F, or the id would become two path segments.
    serve("a%2Fb", "manualPrices", {}, {});
    serve("a%2Fb", "automaticPrices", {}, {});
    EXPECT_TRUE(fetchIAPPrices("a/b", client(), settings));
    EXPECT_EQ(server.requests().size(), 2);
}

TEST(AppendPriceChangesTest, ComparesPriceAndCurrencyOfTheLastEntry)
{
    const RegionPriceHistory history{
        {"US", {{"2024-01-01", "0.99", "USD", "0.70"}}},
        {"GB", {{"2024-01-01", "0.99", "GBP", "0.70"}}},
        {"CA", {{"2024-01-01", "1.29"}}}, // too short to compare: a new entry follows
        {"MX", {{"2024-01-01", "19", "MXN", "13"}}},
    };
    // The fields are price, currency, proceeds and optional start day. The US start differs from
    // the stored day on purpose: a start date alone makes no new entry.
    const QMap<QString, TerritoryPrice> current{
        {"US", {"0.99", "USD", "0.69", QString("2024-05-01")}},
        {"GB", {"0.99", "EUR", "0.70", std::nullopt}},
        {"CA", {"1.29", "CAD", "0.90", std::nullopt}},
        {"JP", {"160", "JPY", "110", QString("2024-02-02")}},
    };
    const RegionPriceHistory result = appendPriceChanges(history, current, "2024-06-01");
    // US matches in price and currency, so only its proceeds change, to 0.69. GB differs in
    // currency and gets an entry dated with the given day, having no start of its own. MX has no
    // current price and is kept as it was. JP is new and takes its own start, 2024-02-02.
    const RegionPriceHistory expected{
        {"US", {{"2024-01-01", "0.99", "USD", "0.69"}}},
        {"GB", {{"2024-01-01", "0.99", "GBP", "0.70"}, {"2024-06-01", "0.99", "EUR", "0.70"}}},
        {"CA", {{"2024-01-01", "1.29"}, {"2024-06-01", "1.29", "CAD", "0.90"}}},
        {"MX", {{"2024-01-01", "19", "MXN", "13"}}},
        {"JP", {{"2024-02-02", "160", "JPY", "110"}}},
    };
    EXPECT_EQ(result, expected);
}

} // namespace
} // namespace qf
