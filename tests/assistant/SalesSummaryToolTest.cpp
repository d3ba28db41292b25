/*
 * Checks the figures of the sales summary tool: the window and the period before it, the grouping,
 * the currency conversion and the limits on groups. sale() stores one row, whose pointer a test
 * may use to set further fields before it calls summary(), and summary() runs the tool. sum()
 * builds the expected figures, which are compared as whole objects. The dates are fixed, and the
 * window ends on the newest day stored, so one more row can move both periods.
 */
#include "StoreToolHarness.h"

namespace qf {
namespace {

using namespace test;

class SalesSummaryToolTest : public StoreToolFixture
{
protected:
    // The rows are version 1.0, in dollars and for app 100 unless a test says otherwise.
    std::shared_ptr<SalesRow> sale(const QString& day, const QString& productType, qint64 units, double proceeds = 0,
                                   const QString& currency = "USD", const QString& appleID = "100")
    {
        return add<SalesRow>(appleID, day, "1.0", productType, currency, units, proceeds);
    }
    StoreToolOutcome summary(const QJsonObject& arguments = {}, const std::optional<QString>& app = std::nullopt)
    {
        return run(MCP::salesSummaryTool, arguments, app);
    }
    static QJsonObject sum(qint64 first, qint64 other, qint64 refunds, double proceeds)
    {
        return QJsonObject{{"first_downloads", first}, {"other_units", other}, {"refunded_units", refunds},
                           {"proceeds", proceeds}};
    }
};

TEST_F(SalesSummaryToolTest, ChecksGroupByAndSaysWhenThereIsNoData)
{
    // The store is still empty here, so a wrong group_by is reported ahead of missing data. The
    // word is matched with its case.
    const StoreToolOutcome wrong = summary({{"group_by", "Country"}});
    EXPECT_TRUE(wrong.error);
    EXPECT_EQ(wrong.text, "group_by is app, country, product, version or day.");
    EXPECT_EQ(summary().object, (QJsonObject{{"note", "No sales data yet."}}));
    sale("2024-03-31", "1", 1, 0, "USD", "200");
    // The store has a row now, but for app 200: asked about app 100, the tool still has no data.
    EXPECT_EQ(summary({}, "100").object, (QJsonObject{{"note", "No sales data yet."}}));
}

TEST_F(SalesSummaryToolTest, SumsTheWindowBesideThePeriodBefore)
{
    addApp("100", "Quill");
    // The newest row sets the end of the window. Without a days argument it spans 30 days, 2 to 31
    // March, and the period before spans the 30 days from 1 February to 1 March.
    sale("2024-03-31", "1F", 5, 10);
    sale("2024-03-30", "F1", 3);
    sale("2024-03-02", "IA1", 2, 4.5);
    sale("2024-03-02", "3", 1);
    sale("2024-03-02", "7", 1);
    // Units are stored after refunds: 10 units and 2 refunded count as 12 first downloads and 2
    // refunds. With the rows of 5 and 3 that makes 20.
    auto refunded = sale("2024-03-10", "1", 10, 20);
    refunded->refundUnits = 2;
    sale("2024-03-01", "1", 100, 50);   // the period before only
    sale("2024-02-01", "IA1", 7, 1);    // its first day
    sale("2024-01-31", "1", 1000, 999); // older: nowhere

    const QJsonObject result = summary().object;
    EXPECT_EQ(result.value("currency"), "USD");
    EXPECT_EQ(result.value("period").toObject(), (QJsonObject{{"from", "2024-03-02"}, {"to", "2024-03-31"}}));
    EXPECT_EQ(result.value("previous_period").toObject(), (QJsonObject{{"from", "2024-02-01"}, {"to", "2024-03-01"}}));
    // The types 1F, F1 and 1 count as first downloads; IA1, 3 and 7 are the other units, 2 + 1 + 1
    // = 4. Proceeds are 10 + 4.5 + 20.
    EXPECT_EQ(result.value("total").toObject(), sum(5 + 3 + 12, 4, 2, 34.5));
    EXPECT_EQ(result.value("previous_total").toObject(), sum(100, 7, 0, 51));
    QJsonObject group = sum(20, 4, 2, 34.5);
    group.insert("app", "Quill");
    EXPECT_EQ(result.value("groups").toArray(), QJsonArray({group})) << "by app when not told";
    EXPECT_EQ(result.value("group_count"), 1);
    EXPECT_EQ(result.value("unconverted").toArray(), QJsonArray());
}

TEST_F(SalesSummaryToolTest, GroupsByEachWordInTheirOrder)
{
    addApp("100", "Quill");
    addApp("200", "Quill"); // one name: one "app" group
    auto a = sale("2024-03-31", "1", 1, 5);
    a->country = "DE";
    a->product = "com.example.pro";
    auto b = sale("2024-03-30", "1", 4, 5, "USD", "200");
    b->productName = "Pro";
    b->version = "2.0";
    auto c = sale("2024-03-29", "1", 2, 9);
    c->country = "FR";
    c->productName = "Pro";

    // Each group carries its label under the same word that group_by was given, so one word serves
    // for both asking and reading.
    const auto groups = [&](const QString& word, const QJsonObject& more = {}) {
        QJsonObject arguments = more;
        arguments.insert("group_by", word);
        return fieldsOf(summary(arguments).object.value("groups"), word);
    };
    EXPECT_EQ(groups("app"), QStringList({"Quill"}));
    // FR leads with proceeds of 9. The other two have 5 each, so the row without a country, with 4
    // downloads, goes before DE with 1.
    EXPECT_EQ(groups("country"), QStringList({"FR", "unknown", "DE"})) << "proceeds, then first downloads, then key";
    // The rows of both apps fall into "Quill › Pro", as app and product are joined by name. A
    // product without a name shows its ID.
    EXPECT_EQ(groups("product"), QStringList({"Quill › Pro", "Quill › com.example.pro"}));
    EXPECT_EQ(groups("version"), QStringList({"Quill 1.0", "Quill 2.0"}));
    EXPECT_EQ(groups("day"), QStringList({"2024-03-29", "2024-03-30", "2024-03-31"}));

    // A top_n of 0 is raised to 1. group_count still tells how many groups there were before the
    // cut.
    const QJsonObject one = summary({{"group_by", "country"}, {"top_n", 0}}).object;
    EXPECT_EQ(fieldsOf(one.value("groups"), "country"), QStringList({"FR"}));
    EXPECT_EQ(one.value("group_count"), 3);
    EXPECT_EQ(groups("country", {{"top_n", "1"}}).size(), 3) << "a top_n that is not an integer counts as absent";
}

TEST_F(SalesSummaryToolTest, CurrenciesWithoutARateAreCountedButNotConverted)
{
    // The rate is euros for one dollar, so proceeds are divided by it: 10 EUR / 0.5 = 20 USD.
    add<FXRate>("USD", "EUR", "2024-03-20", 0.5);
    add<FXRate>("EUR", "JPY", "2024-03-31", 100.0); // another base: not used
    sale("2024-03-31", "1", 1, 10, "EUR"); // the rate of eleven days before is too old
    sale("2024-03-25", "1", 1, 10, "EUR"); // converts with the rate of 20 March
    sale("2024-03-25", "1", 2, 300, "JPY");
    sale("2024-03-25", "1", 3, 0, "GBP"); // nothing to convert
    const QJsonObject result = summary().object;
    // The units of all four rows count, 1 + 1 + 2 + 3, whether converted or not. EUR is listed as
    // unconverted although one of its rows was converted.
    EXPECT_EQ(result.value("total").toObject(), sum(7, 0, 0, 20));
    EXPECT_EQ(result.value("unconverted").toArray(), QJsonArray({"EUR", "JPY"}));
}

TEST_F(SalesSummaryToolTest, DaysKeepTheOldestFourHundredUnlessTopNIsRaised)
{
    for (int i = 0; i < 500; ++i)
        sale(dayAfter("2023-01-01", i), "1", 1);
    // days has to be raised as well, or the window would hold just 30 of the 500 days.
    const QJsonObject result = summary({{"group_by", "day"}, {"days", 500}}).object;
    const QStringList days = fieldsOf(result.value("groups"), "day");
    ASSERT_EQ(days.size(), 400);
    EXPECT_EQ(days.first(), "2023-01-01");
    EXPECT_EQ(days.last(), dayAfter("2023-01-01", 399));
    EXPECT_EQ(result.value("group_count"), 500);
    EXPECT_EQ(summary({{"group_by", "day"}, {"days", 500}, {"top_n", 1000}}).object.value("groups").toArray().size(), 500);
}

} // namespace
} // namespace qf
