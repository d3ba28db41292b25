/*
 * Stores daily breakdown rows and checks what the app usage tool makes of them. The newest usage
 * day sets the end of the window, the rows inside it are summed per version and per device, and
 * the ratios come from those sums. Without a chosen app the version labels also carry the app's
 * label, and the list is ordered and capped by label. The order itself is tested apart from the
 * store, through MCP::compareVersionLabels and MCP::versionLabelOrder.
 */
#include "StoreToolHarness.h"

namespace qf {
namespace {

using namespace test;

class AppUsageToolTest : public StoreToolFixture
{
protected:
    // The third argument lands in the row's key, so for "downloads.device" it holds a device and
    // not a version. Mind the order: the app ID comes last here but first in the row.
    void usage(const QString& day, const QString& metric, const QString& version, qint64 count,
               const QString& appleID = "100")
    {
        add<DailyBreakdown>(appleID, day, metric, version, count);
    }
    // Passing std::nullopt as the app asks about all apps at once.
    QJsonObject appUsage(const QJsonObject& arguments = {}, const std::optional<QString>& app = "100")
    {
        return run(MCP::appUsageTool, arguments, app).object;
    }
};

TEST_F(AppUsageToolTest, TheWindowEndsOnTheNewestUsageDay)
{
    usage("2024-05-31", "sessions.version", "1.0", 10);
    usage("2024-06-20", "ratings.territory", "US", 10); // not a usage metric
    usage("2024-07-01", "sessions.version", "1.0", 10, "200"); // another app
    // Both ends of the window count: 7 days ending on 05-31 begin on 05-25. Zero and negative
    // values are raised to 1 day, and 5000 is cut to 3650, which begins on 2014-06-04. A missing
    // value or one of another type, such as the text "7", gives the default of 30 days.
    const struct
    {
        QJsonValue days;
        const char* from;
    } cases[] = {
        {7, "2024-05-25"}, {0, "2024-05-31"}, {-3, "2024-05-31"}, {1, "2024-05-31"},
        {5000, "2014-06-04"}, {QJsonValue::Null, "2024-05-02"}, {"7", "2024-05-02"},
    };
    for (const auto& c : cases) {
        QJsonObject arguments;
        // Null in the table stands for leaving the argument out.
        if (!c.days.isNull())
            arguments.insert("days", c.days);
        EXPECT_EQ(appUsage(arguments).value("period").toObject(), (QJsonObject{{"from", c.from}, {"to", "2024-05-31"}}))
            << QJsonDocument(arguments).toJson().toStdString();
    }
}

TEST_F(AppUsageToolTest, SumsEachVersionOverTheWindow)
{
    // With two days asked for, both session rows count: 300 + 100 = 400. The average is 20001 /
    // 400 = 50.0025, shown as 50, and the crash rate is 7 / 400 * 1000 = 17.5. The 1000 old
    // crashes would spoil that rate at once if the window let them in.
    usage("2024-05-30", "sessions.version", "2.0", 300);
    usage("2024-05-31", "sessions.version", "2.0", 100);
    usage("2024-05-31", "sessionSeconds.version", "2.0", 20001);
    usage("2024-05-31", "installs.version", "2.0", 12);
    usage("2024-05-31", "deletions.version", "2.0", 3);
    usage("2024-05-31", "crashes.version", "2.0", 7);
    usage("2024-04-01", "crashes.version", "2.0", 1000); // before the window
    // Without sessions both ratios have a zero denominator and must be null, while the plain
    // counts are 0.
    usage("2024-05-31", "installs.version", "1.9", 4); // installs without sessions
    usage("2024-05-31", "downloads.device", "iPhone", 30);
    usage("2024-05-30", "downloads.device", "iPhone", 5);
    usage("2024-05-31", "downloads.device", "iPad", 2);

    const QJsonObject result = appUsage({{"days", 2}});
    EXPECT_EQ(result.value("versions").toArray(),
              (QJsonArray{QJsonObject{{"version", "1.9"},
                                      {"sessions", 0},
                                      {"avg_session_seconds", QJsonValue::Null},
                                      {"installs", 4},
                                      {"deletions", 0},
                                      {"crashes", 0},
                                      {"crashes_per_1000_sessions", QJsonValue::Null}},
                          QJsonObject{{"version", "2.0"},
                                      {"sessions", 400},
                                      {"avg_session_seconds", 50},
                                      {"installs", 12},
                                      {"deletions", 3},
                                      {"crashes", 7},
                                      {"crashes_per_1000_sessions", 17.5}}}));
    EXPECT_EQ(result.value("first_downloads_by_device").toObject(), (QJsonObject{{"iPhone", 35}, {"iPad", 2}}));
    EXPECT_EQ(result.value("note").toString(),
              "Apple counts only people who share analytics with developers, so these are a sample, not totals.");
}

TEST_F(AppUsageToolTest, WithoutAnAppVersionsCarryTheAppLabel)
{
    addApp("100", "Beta");
    addApp("200", "Alpha");
    usage("2024-05-31", "sessions.version", "1.0", 10, "100");
    usage("2024-05-31", "sessions.version", "1.0", 20, "200");
    usage("2024-05-31", "sessions.version", "1.0", 5, "300"); // no name: its ID
    usage("2024-05-31", "downloads.device", "iPhone", 1, "100");
    usage("2024-05-31", "downloads.device", "iPhone", 2, "200");
    const QJsonObject result = appUsage({}, std::nullopt);
    // Sorting goes by the whole label, so "300 1.0" comes before the names and Alpha before Beta
    // although its ID is higher. The sessions, compared in the same order, prove that three apps
    // with the same version text aren't merged.
    EXPECT_EQ(fieldsOf(result.value("versions"), "version"), (QStringList{"300 1.0", "Alpha 1.0", "Beta 1.0"}));
    EXPECT_EQ(fieldsOf(result.value("versions"), "sessions"), (QStringList{"5", "20", "10"}));
    // Devices get no app label, so the two apps' iPhone rows add up to 3.
    EXPECT_EQ(result.value("first_downloads_by_device").toObject(), (QJsonObject{{"iPhone", 3}}));
}

TEST_F(AppUsageToolTest, DeviceRowsAloneAndNoRowsAtAll)
{
    // The note is the whole answer: comparing the full object also rules out an empty period or
    // version list beside it.
    const QJsonObject note{{"note", "No usage analytics yet. Apple starts the reports a day or two after Quillfen turns "
                                    "analytics on; the apps tool shows its state."}};
    EXPECT_EQ(appUsage({}, std::nullopt), note);
    // Download sources are analytics too, but this tool doesn't use them, so such a row leaves the
    // answer unchanged.
    usage("2024-05-31", "downloads.source", "App Store search", 10);
    EXPECT_EQ(appUsage(), note);

    // A single device row is enough for a real answer; versions is then an empty array, not a
    // missing field.
    usage("2024-05-31", "downloads.device", "Mac", 4);
    const QJsonObject result = appUsage();
    EXPECT_EQ(result.value("versions").toArray(), QJsonArray());
    EXPECT_EQ(result.value("first_downloads_by_device").toObject(), (QJsonObject{{"Mac", 4}}));
}

TEST_F(AppUsageToolTest, KeepsTheFirstThirtyLabelsInNumericOrder)
{
    // Makes 31 versions, 1.0 to 1.30, one more than the list keeps. All have the same count, so
    // the label alone decides that 1.30 drops out. Plain text order would put 1.10 right after
    // 1.1.
    for (int minor = 0; minor <= 30; ++minor)
        usage("2024-05-31", "installs.version", QString("1.%1").arg(minor), 1);
    const QStringList versions = fieldsOf(appUsage().value("versions"), "version");
    ASSERT_EQ(versions.size(), 30);
    EXPECT_EQ(versions.mid(0, 3), (QStringList{"1.0", "1.1", "1.2"}));
    EXPECT_EQ(versions.mid(8, 3), (QStringList{"1.8", "1.9", "1.10"}));
    EXPECT_EQ(versions.last(), "1.29");
}

TEST(VersionLabelOrderTest, DigitRunsCompareByValue)
{
    // The order is the sign expected for a against b. Digit runs compare as numbers of any length,
    // even beyond 64 bits; everything else compares by code unit, so 'a' (97) comes after '.' (46)
    // and 'B' (66) before 'a'.
    const struct
    {
        const char* a;
        const char* b;
        int order;
    } cases[] = {
        {"1.2", "1.10", -1},
        {"1.9", "1.10", -1},
        {"1.10", "1.10", 0},
        {"2", "10", -1},
        {"1.01", "1.1", 0},       // leading zeros: equal here
        {"1.0", "1.0.1", -1},     // a prefix first
        {"1.0a", "1.0.1", 1},     // 'a' after '.' by code unit
        {"B 1.0", "a 1.0", -1},   // letters by code unit, not by alphabet
        {"v2", "2", 1},           // a letter after a digit
        {"99999999999999999999999999", "100000000000000000000000000", -1}, // no overflow
        {"00000000000000000000000000000007", "8", -1},
        {"", "1", -1},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(MCP::compareVersionLabels(QString(c.a), QString(c.b)), c.order) << c.a << " vs " << c.b;
        // Swapping the two sides must flip the sign, which sorting depends on.
        EXPECT_EQ(MCP::compareVersionLabels(QString(c.b), QString(c.a)), -c.order) << c.b << " vs " << c.a;
    }

    // 1.001, 1.01 and 1.1 compare as equal above, and std::sort doesn't keep equal items in place.
    // versionLabelOrder therefore has to break the tie itself; the expected result agrees with
    // plain text order.
    QStringList labels{"1.10", "1.9", "1.01", "1.2", "1.1", "1.001"};
    std::sort(labels.begin(), labels.end(), MCP::versionLabelOrder);
    EXPECT_EQ(labels, (QStringList{"1.001", "1.01", "1.1", "1.2", "1.9", "1.10"}));
}

} // namespace
} // namespace qf
