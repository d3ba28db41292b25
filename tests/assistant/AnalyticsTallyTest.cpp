/*
 * Feeds small tab-separated tables to AnalyticsTally and checks which rows count, which columns
 * are summed, and how groups are ordered and cut. Rows may come in several addRows() calls with
 * different columns; finish() then gives the result for all of them.
 */
#include "assistant/AnalyticsTally.h"

#include <QJsonDocument>
#include <QJsonObject>

#include <gtest/gtest.h>

namespace qf {
namespace {

using MCP::AnalyticsTally;

QList<TSVRow> rows(const QString& text)
{
    return parseTSV(text);
}

QString json(const QJsonArray& array)
{
    return QString::fromUtf8(QJsonDocument(array).toJson(QJsonDocument::Compact));
}

TEST(AnalyticsTallyTest, SumsNumericColumnsPerGroup)
{
    AnalyticsTally tally("2026-11-01", "2026-11-30", {"Source Type", "Platform"}, {});
    // Platform is in neither table, so its value is empty in each group. Identifier columns,
    // columns holding a word and empty columns aren't summed, while a single empty cell, as in
    // Crashes, adds nothing.
    tally.addRows(rows("Date\tSource Type\tCounts\tCrashes\tApp Apple Identifier\tCrash ID\tNote\tEmpty\n"
                       "2026-11-01\tSearch\t5\t1\t123\t9\t12\t\n"
                       "2026-11-02\tSearch\t2\t\t123\t9\twords\t\n"
                       "2026-10-31\tSearch\t100\t0\t123\t9\t1\t\n"
                       "someday\tBrowse\t7\t2.5\t123\t9\t3\t\n"));
    // Four rows match: two for Search, the one dated someday, which isn't dropped, and 2026-11-30,
    // the window's last day. Browse is 7 + 1 = 8 and so comes before Search with 5 + 2 = 7.
    tally.addRows(rows("Date\tSource Type\tCounts\n2026-11-30\tBrowse\t+1\n2026-12-01\tBrowse\t1\n"));
    EXPECT_EQ(tally.rowsMatched(), 4);
    const AnalyticsTally::Result result = tally.finish(std::nullopt);
    EXPECT_EQ(result.summedColumns, (QStringList{"Counts", "Crashes"}));
    EXPECT_EQ(result.groupCount, 2);
    EXPECT_EQ(json(result.groups), R"([{"Counts":8,"Crashes":2.5,"Platform":"","Source Type":"Browse"},)"
                                   R"({"Counts":7,"Crashes":1,"Platform":"","Source Type":"Search"}])");
}

TEST(AnalyticsTallyTest, NumbersAndTheirSums)
{
    struct Case
    {
        const char* cell;
        bool number;
    };
    // The whole cell must be a plain finite number; 1e400 is written like one but is too large for
    // a double.
    const Case cases[] = {{"+5", true}, {".5", true}, {"5.", true}, {"-2e3", true}, {"inf", false}, {"nan", false},
                          {"0x10", false}, {" 5", false}, {"1,000", false}, {"5e", false}, {"1e400", false}};
    for (const Case& c : cases) {
        AnalyticsTally tally("2026-11-01", "2026-11-30", {}, {});
        tally.addRows(rows(QString("Value\tOther\n%1\t1\n").arg(c.cell)));
        EXPECT_EQ(tally.finish(std::nullopt).summedColumns.contains("Value"), c.number) << c.cell;
    }

    AnalyticsTally huge("2026-11-01", "2026-11-30", {}, {});
    // Each cell is finite, but 2e308 exceeds the largest double, so the whole column is left out.
    huge.addRows(rows("Big\tSmall\n1e308\t1\n1e308\t2\n"));
    EXPECT_EQ(huge.finish(std::nullopt).summedColumns, QStringList{"Small"}) << "a sum beyond every finite number";

    AnalyticsTally sums("2026-11-01", "2026-11-30", {"K"}, {});
    // Rows without a Date column all count. Sums are rounded to two decimals, so 3.333 becomes
    // 3.33.
    sums.addRows(rows("K\tV\na\t7\nb\t12.5\nc\t3.333\n"));
    EXPECT_EQ(json(sums.finish(std::nullopt).groups), R"([{"K":"b","V":12.5},{"K":"a","V":7},{"K":"c","V":3.33}])");
}

TEST(AnalyticsTallyTest, OrderCutAndEmptyCases)
{
    AnalyticsTally byCrashes("2026-11-01", "2026-11-30", {"K"}, {});
    // Crashes decides the order, not the proceeds, so a comes last despite its 100.
    byCrashes.addRows(rows("K\tProceeds in USD\tCrashes\na\t100\t1\nb\t1\t5\nc\t1\t5\n"));
    AnalyticsTally::Result result = byCrashes.finish(0);
    EXPECT_EQ(result.groupCount, 3);
    EXPECT_EQ(json(result.groups), R"([{"Crashes":5,"K":"b","Proceeds in USD":1}])") << "equal sums by key";
    // A limit below 1 still gives one group.
    EXPECT_EQ(byCrashes.finish(-3).groups.size(), 1);

    // The repeated K counts once, and the filter drops the FR row. Counts decides the order
    // although Crashes stands first, so b with 2 precedes a with 1.
    AnalyticsTally byCounts("2026-11-01", "2026-11-30", {"K", "K"}, {{"Territory", "DE"}});
    byCounts.addRows(rows("K\tCrashes\tCounts\tTerritory\na\t9\t1\tDE\nb\t1\t2\tDE\nc\t100\t100\tFR\n"));
    EXPECT_EQ(json(byCounts.finish(std::nullopt).groups), R"([{"Counts":2,"Crashes":1,"K":"b"},{"Counts":1,"Crashes":9,"K":"a"}])");

    // A filter on a column the table lacks matches no row.
    AnalyticsTally none("2026-11-01", "2026-11-30", {}, {{"Missing", "x"}});
    none.addRows(rows("Counts\n1\n2\n"));
    result = none.finish(std::nullopt);
    EXPECT_EQ(none.rowsMatched(), 0);
    EXPECT_EQ(result.groupCount, 0);
    EXPECT_TRUE(result.summedColumns.isEmpty());
    EXPECT_TRUE(result.groups.isEmpty());
}

} // namespace
} // namespace qf
