/*
 * Tests the conversion funnel tool on stored engagement and breakdown rows. Engagement rows supply
 * the impressions and page views of the totals and also set the window; breakdown rows supply the
 * downloads and the split by source or territory. The two kinds are summed separately, so a total
 * and its parts needn't agree. Most tests store rows through the fixture's helpers and read one
 * part of the answer, while the last test calls MCP::metricTotals on rows built in memory, without
 * a store.
 */
#include "StoreToolHarness.h"

namespace qf {
namespace {

using namespace test;

class ConversionFunnelToolTest : public StoreToolFixture
{
protected:
    void engagement(const QString& day, qint64 impressions, qint64 search, qint64 pageViews,
                    const QString& appleID = "100")
    {
        add<DailyEngagement>(appleID, day, impressions, search, pageViews);
    }
    // The meaning of key depends on the metric: a source, a territory or, for
    // "downloads.productPage", a value the tool doesn't show.
    void breakdown(const QString& day, const QString& metric, const QString& key, qint64 count,
                   const QString& appleID = "100")
    {
        add<DailyBreakdown>(appleID, day, metric, key, count);
    }
    StoreToolOutcome funnel(const QJsonObject& arguments = {}, const std::optional<QString>& app = "100")
    {
        return run(MCP::conversionFunnelTool, arguments, app);
    }
    // An error or a bare note has no total, so this then returns an empty object, and value() on
    // it gives Undefined, which is not equal to null.
    QJsonObject total(const QJsonObject& arguments = {}, const std::optional<QString>& app = "100")
    {
        return funnel(arguments, app).object.value("total").toObject();
    }
};

TEST_F(ConversionFunnelToolTest, GroupByIsCheckedAndNoneGivesOnlyTheTotals)
{
    engagement("2024-05-31", 1000, 400, 200);
    breakdown("2024-05-31", "downloads.source", "App Store search", 30);
    // Product page downloads are added up over their keys, x and y: 12 + 8 = 20. The y row lies on
    // a day without engagement and still counts, because it is inside the window.
    breakdown("2024-05-31", "downloads.productPage", "x", 12);
    breakdown("2024-05-30", "downloads.productPage", "y", 8);

    const StoreToolOutcome wrong = funnel({{"group_by", "country"}});
    EXPECT_TRUE(wrong.error);
    EXPECT_EQ(wrong.text, "group_by is source, territory or none.");

    const QJsonObject none = funnel({{"group_by", "none"}}).object;
    // Comparing the full key list shows that "none" leaves out the split and the note as well.
    EXPECT_EQ(none.keys(), (QStringList{"period", "total"}));
    EXPECT_EQ(none.value("period").toObject(), (QJsonObject{{"from", "2024-05-02"}, {"to", "2024-05-31"}}));
    // The downloads of the first ratio come from the sources, 30 of 1000 impressions, or 3%. The
    // second takes the product page downloads, 20 of 200 views, or 10%.
    EXPECT_EQ(none.value("total").toObject(), (QJsonObject{
                                                   {"impressions", 1000},
                                                   {"search_impressions", 400},
                                                   {"product_page_views", 200},
                                                   {"first_downloads", 30},
                                                   {"downloads_from_product_page", 20},
                                                   {"impression_to_download_pct", 3},
                                                   {"page_view_to_download_pct", 10},
                                               }));
    // A group_by of another JSON type counts as absent: by source.
    EXPECT_TRUE(funnel({{"group_by", 3}}).object.contains("by_source"));
}

TEST_F(ConversionFunnelToolTest, ZeroDenominatorsGiveNull)
{
    // A row of zeros still counts as engagement: it sets the window, so the 7 downloads are found,
    // but both ratios would divide by zero and are null.
    engagement("2024-05-31", 0, 0, 0);
    breakdown("2024-05-31", "downloads.source", "Web referrer", 7);
    const QJsonObject sums = total();
    EXPECT_EQ(sums.value("first_downloads"), 7);
    EXPECT_EQ(sums.value("impression_to_download_pct"), QJsonValue::Null);
    EXPECT_EQ(sums.value("page_view_to_download_pct"), QJsonValue::Null);
}

TEST_F(ConversionFunnelToolTest, SourcesByImpressionsWithTheirOwnCounts)
{
    // The sources below add up to 1500 impressions, yet the total must show the 10000 of this row.
    // Downloads have no such row, so their total is the sum over the sources: 45 + 2 + 5 = 52.
    engagement("2024-05-31", 10000, 0, 100); // the total need not be the sources' sum
    breakdown("2024-05-31", "impressions.source", "App Store browse", 300);
    breakdown("2024-05-31", "impressions.source", "App Store search", 900);
    breakdown("2024-05-31", "impressions.source", "App referrer", 300); // ties with browse: by key
    breakdown("2024-05-31", "impressions.source", "Unavailable", 0);
    breakdown("2024-05-31", "downloads.source", "App Store search", 45);
    breakdown("2024-05-31", "downloads.source", "Unavailable", 2);
    breakdown("2024-05-31", "downloads.source", "Web referrer", 5); // no impressions entry

    const QJsonObject result = funnel().object;
    EXPECT_EQ(result.value("total").toObject().value("impressions"), 10000);
    EXPECT_EQ(result.value("total").toObject().value("first_downloads"), 52);
    const QJsonArray sources = result.value("by_source").toArray();
    // Ordered by impressions, highest first, then by key. "App Store browse" comes before "App
    // referrer" because 'S' sorts before 'r'. The last two both have 0 impressions, and the Web
    // referrer appears although it has a downloads row alone.
    EXPECT_EQ(fieldsOf(sources, "source"),
              (QStringList{"App Store search", "App Store browse", "App referrer", "Unavailable", "Web referrer"}));
    EXPECT_EQ(sources[0].toObject(), (QJsonObject{{"source", "App Store search"}, {"impressions", 900},
                                                  {"first_downloads", 45}, {"conversion_pct", 5}}));
    // No downloads against 300 impressions is a real 0%, unlike the null for a source without
    // impressions.
    EXPECT_EQ(sources[1].toObject().value("first_downloads"), 0);
    EXPECT_EQ(sources[1].toObject().value("conversion_pct"), 0);
    EXPECT_EQ(sources[3].toObject().value("conversion_pct"), QJsonValue::Null); // impressions 0
    EXPECT_EQ(sources[4].toObject(), (QJsonObject{{"source", "Web referrer"}, {"impressions", 0},
                                                  {"first_downloads", 5}, {"conversion_pct", QJsonValue::Null}}));
    EXPECT_FALSE(result.contains("note"));
}

TEST_F(ConversionFunnelToolTest, TheFortyTerritoriesWithTheMostDownloads)
{
    engagement("2024-05-31", 100, 0, 100);
    // The codes run from AA (i = 0) over AZ (25) and BA (26) to BO (40), with 100 to 140
    // downloads. None of them is US or ZZ, so 43 territories compete for 40 places, and ZZ, AA and
    // AB, the ones with the fewest downloads, drop out.
    for (int i = 0; i < 41; ++i) {
        const QString code = QString(QChar('A' + i / 26)) + QChar('A' + i % 26);
        breakdown("2024-05-31", "downloads.territory", code, 100 + i);
        breakdown("2024-05-31", "pageViews.territory", code, 200);
    }
    breakdown("2024-05-31", "downloads.territory", "US", 500); // more downloads than page views
    breakdown("2024-05-31", "pageViews.territory", "US", 40);
    // The highest number of page views must not help: the ranking goes by downloads.
    breakdown("2024-05-31", "pageViews.territory", "ZZ", 1000); // views only: 0 downloads, last

    const QJsonObject result = funnel({{"group_by", "territory"}}).object;
    const QJsonArray territories = result.value("by_territory").toArray();
    ASSERT_EQ(territories.size(), 40);
    // The rate isn't capped at 100%: 500 downloads on 40 views give 1250%.
    EXPECT_EQ(territories[0].toObject(), (QJsonObject{{"territory", "US"}, {"product_page_views", 40},
                                                      {"first_downloads", 500}, {"downloads_per_page_view_pct", 1250}}));
    EXPECT_EQ(territories[1].toObject().value("territory"), "BO"); // 140 downloads
    // BO has 140 downloads on 200 views, which makes 70%.
    EXPECT_EQ(territories[1].toObject().value("downloads_per_page_view_pct"), 70);
    const QStringList codes = fieldsOf(territories, "territory");
    EXPECT_FALSE(codes.contains("AB")) << "101 downloads: out with the two fewest";
    EXPECT_FALSE(codes.contains("AA"));
    EXPECT_FALSE(codes.contains("ZZ"));
    EXPECT_FALSE(result.contains("by_source"));
    // This note belongs to the split by territory; the test by source above checks that it is
    // absent there.
    EXPECT_EQ(result.value("note").toString(),
              "Downloads by territory include ones without a product page view (straight from search results), so "
              "downloads per page view can pass 100%.");
}

TEST_F(ConversionFunnelToolTest, TheWindowFollowsTheEngagementRows)
{
    // The newest engagement day, 05-31, ends the window, and 7 days back from it, both ends
    // included, is 05-25. The breakdown rows of 06-01 are newer but don't move the end. Rows
    // outside carry 1000 downloads, so a single one let in would show clearly against the expected
    // 4.
    engagement("2024-05-20", 100, 0, 10);
    engagement("2024-05-24", 50, 0, 10); // before the 7-day window
    engagement("2024-05-31", 200, 0, 10);
    breakdown("2024-05-25", "downloads.source", "App Store search", 4);
    breakdown("2024-05-24", "downloads.source", "App Store search", 1000);
    breakdown("2024-06-01", "downloads.source", "App Store search", 1000); // after the newest engagement day
    // An empty key is summed like any other, so the 0 expected below is due to the day alone.
    breakdown("2024-06-01", "downloads.productPage", "", 1000);
    const QJsonObject result = funnel({{"days", 7}}).object;
    EXPECT_EQ(result.value("period").toObject(), (QJsonObject{{"from", "2024-05-25"}, {"to", "2024-05-31"}}));
    EXPECT_EQ(result.value("total").toObject().value("impressions"), 200);
    EXPECT_EQ(result.value("total").toObject().value("first_downloads"), 4);
    EXPECT_EQ(result.value("total").toObject().value("downloads_from_product_page"), 0);
}

TEST_F(ConversionFunnelToolTest, WithoutAnAppEveryAppAddsUp)
{
    engagement("2024-05-31", 100, 10, 20, "100");
    engagement("2024-05-30", 300, 30, 40, "200");
    breakdown("2024-05-31", "downloads.source", "App Store search", 5, "100");
    breakdown("2024-05-31", "downloads.source", "App Store search", 7, "200");
    // This app has no engagement row but still adds its 50 impressions to the source. With the
    // other two apps' 5 + 7 = 12 downloads that makes 24%, while the total's 400 impressions come
    // from the engagement rows alone.
    breakdown("2024-05-31", "impressions.source", "App Store search", 50, "300"); // an app without engagement
    const QJsonObject all = funnel({}, std::nullopt).object;
    EXPECT_EQ(all.value("total").toObject().value("impressions"), 400);
    EXPECT_EQ(all.value("total").toObject().value("search_impressions"), 40);
    EXPECT_EQ(all.value("total").toObject().value("product_page_views"), 60);
    EXPECT_EQ(all.value("by_source").toArray(), (QJsonArray{QJsonObject{{"source", "App Store search"},
                                                                        {"impressions", 50},
                                                                        {"first_downloads", 12},
                                                                        {"conversion_pct", 24}}}));
    // Choosing one app narrows the sums to its own rows, even where its newest day, 05-30, differs
    // from the other app's.
    EXPECT_EQ(total({}, "200").value("impressions"), 300);
}

TEST_F(ConversionFunnelToolTest, BreakdownRowsAloneGiveTheNote)
{
    breakdown("2024-05-31", "downloads.source", "App Store search", 5);
    // Engagement of app 200 must not open a window for app 100, so the first call still gives the
    // note.
    engagement("2024-05-31", 100, 10, 20, "200"); // another app's
    const QJsonObject note{{"note", "No App Store analytics yet. Apple starts the reports a day or two after Quillfen "
                                    "turns analytics on; the apps tool shows its state."}};
    EXPECT_EQ(funnel().object, note);
    // The call for all apps would find app 200's row, so the engagement rows have to go before it
    // can give the note too.
    context->deleteAll(Query<DailyEngagement>());
    EXPECT_EQ(funnel({}, std::nullopt).object, note);
}

TEST(MetricTotalsTest, SumsByMetricAndKeyWithinTheDays)
{
    const auto row = [](const QString& appleID, const QString& day, const QString& metric, const QString& key,
                        qint64 count) { return std::make_shared<DailyBreakdown>(appleID, day, metric, key, count); };
    // The rows of 05-01 and 05-03 lie exactly on the bounds asked for below, and both count: 3 + 4
    // + 5 = 12 iPhones over the two apps. Letting in either outer row would add 1000.
    const std::vector<std::shared_ptr<const DailyBreakdown>> rows{
        row("100", "2024-05-01", "downloads.device", "iPhone", 3),
        row("100", "2024-05-03", "downloads.device", "iPhone", 4),
        row("200", "2024-05-02", "downloads.device", "iPhone", 5),
        row("100", "2024-05-02", "installs.version", "1.0", 6),
        row("100", "2024-04-30", "downloads.device", "iPhone", 1000), // before the first day
        row("100", "2024-05-04", "downloads.device", "iPhone", 1000), // after the last
    };
    EXPECT_EQ(MCP::metricTotals(rows, "2024-05-01", "2024-05-03"),
              (MCP::MetricTotals{{"downloads.device", {{"iPhone", 12}}}, {"installs.version", {{"1.0", 6}}}}));
    // Given names, the function puts the app's label before the key, so apps are kept apart: 3 + 4
    // = 7 for Notes and 5 for app 200, which isn't in the map and goes by its ID. The prefix is
    // added for both metrics, devices included.
    const QMap<QString, QString> names{{"100", "Notes"}};
    EXPECT_EQ(MCP::metricTotals(rows, "2024-05-01", "2024-05-03", &names),
              (MCP::MetricTotals{{"downloads.device", {{"Notes iPhone", 7}, {"200 iPhone", 5}}},
                                 {"installs.version", {{"Notes 1.0", 6}}}}));
    // Days without rows give an empty map, not metrics with zero counts.
    EXPECT_TRUE(MCP::metricTotals(rows, "2024-06-01", "2024-06-30").isEmpty());
}

} // namespace
} // namespace qf
