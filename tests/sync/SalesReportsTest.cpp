/*
 * These tests cover the way from a daily sales report to stored rows. The first fixture hands
 * report text straight to parseSalesReport and reads back the groups of one day; the second runs
 * fetchSalesReports against the fake server and looks at the days asked for, the saved rows, the
 * progress and the remembered app ids. The days asked for depend on three things the tests set
 * beforehand: the clock, the latest stored day and the "salesAppIDs" setting. Parsing leaves its
 * rows unsaved in the context, while fetching saves them day by day.
 */
#include "sync/SalesReports.h"

#include "ReportTestSupport.h"
#include "connect/ASCError.h"
#include "store/ReportEntities.h"
#include "sync/SyncText.h"

#include <gtest/gtest.h>

#include <cmath>
#include <tuple>

namespace qf {
namespace {

// The order matters to the lines written out by hand below, and
// SkipsLinesTooShortForTheColumnsRead needs "Parent Identifier" to come last.
const QStringList kColumns = {"Provider",   "Title",          "Version",          "Product Type Identifier",
                              "Units",      "Developer Proceeds", "Country Code", "Currency of Proceeds",
                              "Apple Identifier", "Customer Price", "Parent Identifier"};

// Numbers are kept as text so that a case can carry malformed ones such as "many" or "0,7".
struct Line
{
    QString title, version, type, units, proceeds, country, currency, appleID, parent;
};

// Builds header and lines from the same column list, so leaving out a column removes its name and
// its fields together and the others stay aligned.
QString report(const QList<Line>& lines, const QStringList& columns = kColumns)
{
    QString text = columns.join('\t') + '\n';
    for (const Line& l : lines) {
        const QHash<QString, QString> values = {
            {"Provider", "APPLE"},         {"Title", l.title},
            {"Version", l.version},        {"Product Type Identifier", l.type},
            {"Units", l.units},            {"Developer Proceeds", l.proceeds},
            {"Country Code", l.country},   {"Currency of Proceeds", l.currency},
            {"Apple Identifier", l.appleID}, {"Customer Price", "0.99"},
            {"Parent Identifier", l.parent}};
        QStringList fields;
        // A column name without a value here gives an empty field, not a shorter line.
        for (const QString& column : columns)
            fields.append(values.value(column));
        text += fields.join('\t') + '\n';
    }
    return text;
}

QStringList without(const QString& column)
{
    QStringList columns = kColumns;
    columns.removeAll(column);
    return columns;
}

// The account owns one app. Another product gets in when its parent SKU leads to that app.
const QSet<QString> kAppIDs = {"100"};
const QHash<QString, QString> kSkuToApp = {{"quill.sku", "100"}};

class ParseSalesReportTest : public test::ReportTest
{
protected:
    // The order by product and then country lets tests address rows by index. The query goes
    // through the context that parsed, so it also finds rows not saved yet.
    std::vector<std::shared_ptr<SalesRow>> rows(const QString& day = "2025-01-10")
    {
        return context->fetch(Query<SalesRow>().where(&SalesRow::day, day).orderBy(&SalesRow::product).orderBy(
            &SalesRow::country));
    }
    // Doesn't save; a test that needs stored rows calls save() itself.
    void parse(const QString& text, const QString& day = "2025-01-10")
    {
        parseSalesReport(text, day, kAppIDs, kSkuToApp, *context);
    }
};

TEST_F(ParseSalesReportTest, NetsRefundsAndKeepsThemBeside)
{
    struct Case
    {
        const char* name;
        QList<Line> lines;
        qint64 units;
        double proceeds;
        qint64 refundUnits;
        double refundProceeds;
    };
    // Proceeds are per unit and get multiplied: 3 units at 0.7 make 2.1, the refund of 1 takes off
    // 0.7, and 1.4 remains for 2 units. Beside that, the refund is kept as a positive count, 1,
    // with negative proceeds, -0.7. An unreadable number counts as zero and its line still makes a
    // row, so "0,7" leaves 2 units with no proceeds.
    const Case cases[] = {
        {"a refund alone", {{"Quill", "1.0", "1", "-1", "0.7", "US", "USD", "100", ""}}, -1, -0.7, 1, -0.7},
        {"a sale and a refund",
         {{"Quill", "1.0", "1", "3", "0.7", "US", "USD", "100", ""},
          {"Quill", "1.0", "1", "-1", "0.7", "US", "USD", "100", ""}},
         2, 1.4, 1, -0.7},
        {"units made of letters",
         {{"Quill", "1.0", "1", "many", "0.7", "US", "USD", "100", ""}}, 0, 0, 0, 0},
        {"proceeds that aren't a number", {{"Quill", "1.0", "1", "2", "0,7", "US", "USD", "100", ""}}, 2, 0, 0, 0},
    };
    for (const Case& c : cases) {
        // Each case gets a day of its own, from 10 January on, because they share one store and
        // rows of the same day would mix. The position comes from the element's address, so the
        // loop has to bind by reference.
        const QString day = QString("2025-01-%1").arg(&c - cases + 10, 2, 10, QChar('0'));
        parse(report(c.lines), day);
        const auto found = rows(day);
        ASSERT_EQ(found.size(), 1u) << c.name;
        const SalesRow& row = *found[0];
        EXPECT_EQ(row.units, c.units) << c.name;
        // Sums of 0.7 aren't exact in binary, hence the tolerance.
        EXPECT_NEAR(row.proceeds, c.proceeds, 1e-9) << c.name;
        EXPECT_EQ(row.refundUnits, c.refundUnits) << c.name;
        EXPECT_NEAR(row.refundProceeds, c.refundProceeds, 1e-9) << c.name;
        EXPECT_EQ(row.productName, "Quill") << c.name;
    }
}

TEST_F(ParseSalesReportTest, FindsTheAppDirectlyOrThroughTheParentSKU)
{
    // "900" is not an app of the account, but its parent SKU maps to "100", so the row belongs to
    // app 100 and keeps 900 as its product. The two foreign lines match neither way and leave no
    // row.
    parse(report({
        {"Quill", "1.0", "1", "2", "0.7", "US", "USD", "100", ""},
        {"Quill Pro", "", "IA1", "1", "2.1", "US", "USD", "900", "quill.sku"},
        {"Foreign", "1.0", "1", "5", "0.7", "US", "USD", "555", ""},
        {"Foreign IAP", "", "IA1", "5", "0.7", "US", "USD", "556", "other.sku"},
    }));
    const auto found = rows();
    ASSERT_EQ(found.size(), 2u);
    EXPECT_EQ(std::tie(found[0]->appleID, found[0]->product, found[0]->productType),
              std::make_tuple(QString("100"), QString("100"), QString("1")));
    EXPECT_EQ(std::tie(found[1]->appleID, found[1]->product, found[1]->productName),
              std::make_tuple(QString("100"), QString("900"), QString("Quill Pro")));

    // Without the parent column, a line of an app outside the account has no way in.
    parse(report({{"Quill Pro", "", "IA1", "1", "2.1", "US", "USD", "900", "quill.sku"}}, without("Parent Identifier")),
          "2025-01-11");
    EXPECT_TRUE(rows("2025-01-11").empty());
}

TEST_F(ParseSalesReportTest, NormalisesCurrencyAndCountryIntoOneGroup)
{
    // "us" and " usd " are brought to "US" and "USD" before grouping, so the first two lines add
    // up to 3 units. DE comes first in the result because the product is the same and country
    // decides the order.
    parse(report({
        {"Quill", "1.0", "1", "1", "0.7", "us", " usd ", "100", ""},
        {"Quill", "1.0", "1", "2", "0.7", "US", "USD", "100", ""},
        {"Quill", "1.0", "1", "4", "0.5", "DE", "EUR", "100", ""},
    }));
    const auto found = rows();
    ASSERT_EQ(found.size(), 2u);
    EXPECT_EQ(std::tie(found[0]->country, found[0]->currency, found[0]->units),
              std::make_tuple(QString("DE"), QString("EUR"), qint64(4)));
    EXPECT_EQ(std::tie(found[1]->country, found[1]->currency, found[1]->units),
              std::make_tuple(QString("US"), QString("USD"), qint64(3)));

    // The country column may be missing: the row is still made, with an empty country.
    parse(report({{"Quill", "1.0", "1", "1", "0.7", "US", "USD", "100", ""}}, without("Country Code")), "2025-01-11");
    const auto noCountry = rows("2025-01-11");
    ASSERT_EQ(noCountry.size(), 1u);
    EXPECT_EQ(noCountry[0]->country, "");
}

TEST_F(ParseSalesReportTest, NamesComeFromTheLastLineOfTheProduct)
{
    // The version is part of the group but not of the name. The lines form two rows, and the later
    // title reaches the earlier version as well.
    parse(report({
        {"Quill", "1.0", "1", "1", "0.7", "US", "USD", "100", ""},
        {"Quill Renamed", "1.1", "1", "1", "0.7", "US", "USD", "100", ""},
    }));
    const auto found = rows();
    ASSERT_EQ(found.size(), 2u); // two versions, two groups
    EXPECT_EQ(found[0]->productName, "Quill Renamed");
    EXPECT_EQ(found[1]->productName, "Quill Renamed");

    // A report without titles still gives its row, with an empty name.
    parse(report({{"Quill", "1.0", "1", "1", "0.7", "US", "USD", "100", ""}}, without("Title")), "2025-01-11");
    ASSERT_EQ(rows("2025-01-11").size(), 1u);
    EXPECT_EQ(rows("2025-01-11")[0]->productName, "");
}

TEST_F(ParseSalesReportTest, NeedsEveryRequiredColumn)
{
    const QStringList required = {"Apple Identifier", "Units", "Product Type Identifier", "Version",
                                  "Developer Proceeds", "Currency of Proceeds"};
    for (const QString& column : required) {
        // The loop can reuse one day because a report lacking a required column must leave nothing
        // behind.
        parse(report({{"Quill", "1.0", "1", "1", "0.7", "US", "USD", "100", ""}}, without(column)));
        EXPECT_TRUE(rows().empty()) << column.toStdString();
    }
}

TEST_F(ParseSalesReportTest, SkipsLinesTooShortForTheColumnsRead)
{
    // "Parent Identifier" is the last column: a line that stops before it is skipped, one that
    // reaches it (even empty) is used.
    QString text = report({{"Quill", "1.0", "1", "2", "0.7", "US", "USD", "100", ""}});
    // This line has 10 of the 11 fields, with no closing tab. If it were used, the units would
    // come to 7 instead of 2.
    text += "APPLE\tQuill\t1.0\t1\t5\t0.7\tUS\tUSD\t100\t0.99\n";
    parse(text);
    const auto found = rows();
    ASSERT_EQ(found.size(), 1u);
    EXPECT_EQ(found[0]->units, 2);
}

TEST_F(ParseSalesReportTest, ReadsCRLFReportsLikeLFOnes)
{
    QString text = report({{"Quill", "1.0", "1", "2", "0.7", "US", "USD", "100", ""}});
    // The CR lands behind the last column, so it would stick to "Parent Identifier" and its field
    // if it weren't taken as part of the line break.
    text.replace("\n", "\r\n");
    parse(text);
    const auto found = rows();
    ASSERT_EQ(found.size(), 1u);
    EXPECT_EQ(found[0]->units, 2);
}

// Enough distinct apps, products and countries that every table inside grows many times.
TEST_F(ParseSalesReportTest, KeepsEveryGroupOfALargeReport)
{
    QSet<QString> apps;
    QList<Line> lines;
    for (int app = 0; app < 300; ++app) {
        const QString id = QString::number(5000 + app);
        apps.insert(id);
        // Each app and country gets two lines that differ in the case of the currency and must
        // merge: 300 apps times 3 countries make 900 groups from 1800 lines, with 1 + 2 = 3 units
        // in each. "de" must come out in capitals too.
        for (const char* country : {"US", "de", "JP"}) {
            lines.append({"App " + id, "1." + id, "1", "1", "0.5", country, "usd", id, ""});
            lines.append({"App " + id, "1." + id, "1", "2", "0.5", country, "USD", id, ""});
        }
    }
    // Calls the parser directly, because the helper would pass the one-app account.
    parseSalesReport(report(lines), "2025-01-10", apps, kSkuToApp, *context);
    const auto found = rows();
    ASSERT_EQ(found.size(), 900u);
    for (const auto& row : found) {
        ASSERT_EQ(row->units, 3);
        ASSERT_EQ(row->appleID, row->product);
        ASSERT_EQ(row->version, "1." + row->product);
        ASSERT_EQ(row->productName, "App " + row->product);
        ASSERT_EQ(row->currency, "USD");
    }
    // Index 0 is DE of the first product, so JP and US follow at 1 and 2.
    EXPECT_EQ(found[1]->country, "JP");
    EXPECT_EQ(found[2]->country, "US");
}

TEST_F(ParseSalesReportTest, ARereadDayReplacesItsGroupsAndKeepsTheOthers)
{
    parse(report({
        {"Quill", "1.0", "1", "2", "0.7", "US", "USD", "100", ""},
        {"Quill", "1.0", "1", "1", "0.7", "DE", "EUR", "100", ""},
    }));
    // Saving in between makes the second reading meet rows that are already stored.
    context->save();
    parse(report({{"Quill", "1.0", "1", "5", "0.7", "US", "USD", "100", ""}}));
    context->save();

    const auto found = rows();
    // US shows 5 units and not 7, so a reread group is replaced and not added to. DE is missing
    // from the second report and stays as it was.
    ASSERT_EQ(found.size(), 2u);
    EXPECT_EQ(found[0]->country, "DE");
    EXPECT_EQ(found[0]->units, 1);
    EXPECT_EQ(found[1]->units, 5);
}

// The report as downloaded and the report as decoded text must make the same rows, whatever
// the bytes: multibyte text, broken sequences, byte-order marks and CR LF.
TEST_F(ParseSalesReportTest, BytesAndDecodedTextMakeTheSameRows)
{
    const QByteArray bytes = "\xef\xbb\xbf" + kColumns.join('\t').toUtf8() + "\r\n"
        // Provider, Title, Version, Product Type Identifier, Units, Developer Proceeds, Country Code,
        // Currency of Proceeds, Apple Identifier, Customer Price, Parent Identifier
        "APPLE\tQu\xc3\xadll \xe2\x9c\x93\t1.0\t1\t3\t0.7\tUS\tUSD\t100\t0.99\t\r\n"
        "APPLE\tQuill\xff\t1.0\t1\t2\t0.7\tus\t usd \t100\t0.99\t\n"
        "APPLE\tQuill\t\xef\xbb\xbf" "2.0\t1\t1\t1.5\td\xc3\xa9\t\xc3\xa9ur\t100\t0.99\t\n"
        "APPLE\tPack\xf0\x9f\x98\t\tIA1\t4\t2.1\tUS\tUSD\t9\xff\t0.99\tquill.sk\xc3\xbc\n"
        "APPLE\tPack \xf0\x9f\x98\x80\t\tIA1\t1\t2.1\tUS\tUSD\t9\xfe\t0.99\tquill.sk\xc3\xbc\n"
        "APPLE\tOther\t1.0\t1\t7\t0.7\tUS\tUSD\t100\xe2\x82\t0.99\t\n"
        "APPLE\tQuill\xe2\x82\t1.0\t1\t\xd9\xa3\t0.7\tJP\tJPY\t100\t0.99\t\n";
    // The line with app "100\xe2\x82" decodes to an id outside this set and has no parent, so it
    // leaves no row. The remaining six lines make the four groups checked at the end.
    const QSet<QString> appIDs = {"100"};
    const QHash<QString, QString> skuToApp = {{QString::fromUtf8("quill.sk\xc3\xbc"), "100"}};
    // The view selects the overload for bytes. The decoded text goes to another day so that both
    // results can lie in one store and be compared.
    parseSalesReport(QByteArrayView(bytes), "2025-01-10", appIDs, skuToApp, *context);
    parseSalesReport(QString::fromUtf8(bytes), "2025-01-11", appIDs, skuToApp, *context);

    const auto fromBytes = rows("2025-01-10");
    const auto fromText = rows("2025-01-11");
    ASSERT_EQ(fromBytes.size(), fromText.size());
    for (size_t i = 0; i < fromBytes.size(); ++i) {
        const SalesRow& a = *fromBytes[i];
        const SalesRow& b = *fromText[i];
        EXPECT_EQ(std::tie(a.appleID, a.version, a.productType, a.currency, a.product, a.productName, a.country),
                  std::tie(b.appleID, b.version, b.productType, b.currency, b.product, b.productName, b.country))
            << i;
        // Proceeds are compared exactly here, since both ways must read the same numbers and add
        // them in the same order.
        EXPECT_EQ(std::tie(a.units, a.proceeds, a.refundUnits, a.refundProceeds),
                  std::tie(b.units, b.proceeds, b.refundUnits, b.refundProceeds))
            << i;
    }

    // Ordered by product, then country; the product's name comes from its last line.
    const QString replacement(QChar(0xfffd));
    // The last line of product 100 has the title "Quill\xe2\x82"; the cut sequence decodes to two
    // replacement characters, one for each byte. That name also shows on the rows made from
    // earlier lines.
    const QString lastName = "Quill" + replacement + replacement;
    ASSERT_EQ(fromBytes.size(), 4u);
    EXPECT_EQ(std::tie(fromBytes[0]->country, fromBytes[0]->currency, fromBytes[0]->version, fromBytes[0]->productName),
              std::make_tuple(QString::fromUtf8("D\xc3\x89"), QString::fromUtf8("\xc3\x89UR"),
                              QChar(0xfeff) + QString("2.0"), lastName));
    // The units of this line are an Arabic-Indic digit, which isn't read as a number, so the row
    // exists with 0.
    EXPECT_EQ(std::tie(fromBytes[1]->country, fromBytes[1]->units), std::make_tuple(QString("JP"), qint64(0)));
    EXPECT_EQ(std::tie(fromBytes[2]->country, fromBytes[2]->units, fromBytes[2]->productName),
              std::make_tuple(QString("US"), qint64(5), lastName));
    // "9\xff" and "9\xfe" decode to the same product.
    EXPECT_EQ(std::tie(fromBytes[3]->appleID, fromBytes[3]->product, fromBytes[3]->units, fromBytes[3]->productName),
              std::make_tuple(QString("100"), "9" + replacement, qint64(5), QString::fromUtf8("Pack \xf0\x9f\x98\x80")));
}

class FetchSalesReportsTest : public test::ReportTest
{
protected:
    // Plants a saved row so that the day counts as stored when the window is worked out.
    void storeSalesDay(const QString& day)
    {
        context->insert(std::make_shared<SalesRow>("100", day, "1.0", "1", "USD", 1, 0.7));
        context->save();
    }
    void setSalesAppIDs(const QStringList& ids)
    {
        settings->setValue("salesAppIDs", QVariantList(ids.begin(), ids.end()));
        // Written out at once, so that other Settings objects, such as the one salesAppIDs()
        // creates, can read it.
        settings->sync();
    }
    QSet<QString> salesAppIDs() const
    {
        // A fresh Settings object shows what was really stored. A missing list reads as an empty
        // set, so tests that must tell the two apart use contains().
        QSet<QString> ids;
        for (const QVariant& id : Settings().list("salesAppIDs").value_or(QVariantList()))
            ids.insert(id.toString());
        return ids;
    }
    QString salesTarget(const QString& day) const { return test::reportTarget("SALES", std::nullopt, vendor(), day); }
    void fetch(const QSet<QString>& appIDs = kAppIDs, const ProgressCallback& progress = {})
    {
        fetchSalesReports(appIDs, kSkuToApp, client(), *context, *settings, progress);
    }
};

// No latest day stands for a first sync. A first day after the last means that no request is
// expected.
struct WindowCase
{
    const char* name;
    QDateTime now;
    std::optional<QString> latestStored;
    QString first;
    QString last;
};

class SalesWindowTest : public FetchSalesReportsTest, public ::testing::WithParamInterface<WindowCase>
{
};

// Days are walked as keys: no clock change skips or repeats one.
TEST_P(SalesWindowTest, AsksForEachDayOfTheWindowOnce)
{
    const WindowCase& c = GetParam();
    setNow(c.now);
    if (c.latestStored) {
        storeSalesDay(*c.latestStored);
        // The app has to be on the list as well: an app that isn't listed counts as new and widens
        // the window to the full length, whatever is stored.
        setSalesAppIDs({"100"});
    }
    fetch();
    const QStringList expected = c.first <= c.last ? test::consecutiveDays(c.first, c.last) : QStringList();
    EXPECT_EQ(requestedDays("SALES"), expected);
    // The list is written even when the window was empty and nothing was asked for.
    EXPECT_EQ(salesAppIDs(), QSet<QString>({"100"}));
}

// A first sync goes back 364 days and ends yesterday: on 15 June 2025 that is 2024-06-16 to
// 2025-06-14. A later one starts three days before the latest stored day, so 2024-03-12 gives
// 2024-03-09. Three days ahead of today puts the start after the end, and an unreadable day falls
// back to the full window. At 23:30 on 15 January it is already the 16th in UTC, yet the window
// ends on the 14th, so Pacific time decides.
INSTANTIATE_TEST_SUITE_P(
    Windows, SalesWindowTest,
    ::testing::Values(
        WindowCase{"FirstSync", test::pacificTime(2025, 6, 15, 12), std::nullopt, "2024-06-16", "2025-06-14"},
        WindowCase{"FirstSyncLateEveningOverTheSpringChange", test::pacificTime(2025, 1, 15, 23, 30), std::nullopt,
                   "2024-01-17", "2025-01-14"},
        WindowCase{"LaterSyncOverTheSpringChange", test::pacificTime(2024, 3, 20, 12), QString("2024-03-12"),
                   "2024-03-09", "2024-03-19"},
        WindowCase{"LaterSyncOverTheAutumnChange", test::pacificTime(2024, 11, 10, 12), QString("2024-11-05"),
                   "2024-11-02", "2024-11-09"},
        WindowCase{"LatestIsToday", test::pacificTime(2025, 6, 15, 12), QString("2025-06-15"), "2025-06-12",
                   "2025-06-14"},
        WindowCase{"LatestThreeDaysAhead", test::pacificTime(2025, 6, 15, 12), QString("2025-06-18"), "2025-06-15",
                   "2025-06-14"},
        WindowCase{"LatestDoesNotParse", test::pacificTime(2025, 6, 15, 12), QString("2025/06/10"), "2024-06-16",
                   "2025-06-14"}),
    [](const ::testing::TestParamInfo<WindowCase>& info) { return std::string(info.param.name); });

TEST_F(FetchSalesReportsTest, ANewAppWidensTheWindowAndJoinsTheList)
{
    setNow(test::pacificTime(2025, 6, 15, 12));
    storeSalesDay("2025-06-10");
    setSalesAppIDs({"100"});

    // App 200 isn't on the list, so the days are asked for as on a first sync although app 100 has
    // recent rows.
    fetch({"100", "200"});
    EXPECT_EQ(requestedDays("SALES"), test::consecutiveDays("2024-06-16", "2025-06-14"));
    EXPECT_EQ(salesAppIDs(), QSet<QString>({"100", "200"}));

    server.clearRequests();
    // Both apps are listed now, so the window shrinks to three days before the stored 10 June.
    fetch({"100", "200"});
    EXPECT_EQ(requestedDays("SALES"), test::consecutiveDays("2025-06-07", "2025-06-14"));
}

TEST_F(FetchSalesReportsTest, SavesEachDayAndSkipsDaysWithoutAReport)
{
    setNow(test::pacificTime(2025, 6, 15, 12));
    storeSalesDay("2025-06-10");
    setSalesAppIDs({"100"});
    server.on(salesTarget("2025-06-12"))
        .reply(test::Reply::gzip(test::gzip(report({{"Quill", "1.0", "1", "3", "0.7", "US", "USD", "100", ""}}).toUtf8())));
    // A 410 means that there is no report for the day, and the loop moves on.
    server.on(salesTarget("2025-06-13")).reply(410);

    fetch();
    // A second context sees just what was saved, not what the first one still holds in memory.
    const auto other = container->makeContext();
    const auto saved = other->fetch(Query<SalesRow>().where(&SalesRow::day, QString("2025-06-12")));
    ASSERT_EQ(saved.size(), 1u);
    EXPECT_EQ(saved[0]->units, 3);
    // The planted row of 10 June and the new one of 12 June: asking again for a day that has no
    // report removes nothing.
    EXPECT_EQ(other->count(Query<SalesRow>()), 2);
}

TEST_F(FetchSalesReportsTest, AFailedRequestEndsTheStepKeepingTheDaysBefore)
{
    setNow(test::pacificTime(2025, 6, 15, 12));
    server.on(salesTarget("2024-06-16"))
        .reply(test::Reply::gzip(test::gzip(report({{"Quill", "1.0", "1", "3", "0.7", "US", "USD", "100", ""}}).toUtf8())));
    // The second day of the window fails, so one day has been saved by then and the rest are still
    // to come.
    server.on(salesTarget("2024-06-17")).reply(403, test::FakeAppStoreConnect::errorDocument(403, "FORBIDDEN", "No."));

    try {
        fetch();
        FAIL() << "the step went on";
    } catch (const ASCError& error) {
        EXPECT_EQ(error.code, 403);
    }
    // The failing day was requested once and nothing after it.
    EXPECT_EQ(requestedDays("SALES"), QStringList({"2024-06-16", "2024-06-17"}));
    EXPECT_EQ(container->makeContext()->count(Query<SalesRow>()), 1);
    // The list is written after the whole window has succeeded. Without it the app counts as new
    // next time, so the full window is asked for again and the days missed here are included.
    EXPECT_FALSE(Settings().contains("salesAppIDs"));
}

TEST_F(FetchSalesReportsTest, ReportsOneProgressValuePerDay)
{
    const QDateTime now = test::pacificTime(2025, 6, 15, 12);
    setNow(now);
    storeSalesDay("2025-06-10");
    setSalesAppIDs({"100"});

    QList<SyncProgress> seen;
    // The callback only records its arguments; text and fractions are compared after the fetch has
    // returned.
    fetch(kAppIDs, [&](int phase, const QString& text, double fraction) { seen.append({phase, text, fraction}); });

    // From midnight on 7 June to noon on 14 June is 7.5 days.
    QList<SyncProgress> expected;
    const QStringList days = test::consecutiveDays("2025-06-07", "2025-06-14");
    // The divisor is those 7.5 days plus one. The values start at 0 and end at 7 / 8.5, about
    // 0.82, so progress is reported before 1 is reached. The label must use the same time as the
    // clock, because it depends on it.
    for (qsizetype i = 0; i < days.size(); ++i)
        expected.append({1, "Sales · " + dayLabel(days[i], userLocale(), now), i / 8.5});
    // Stops here on a different count, since the loop below indexes both lists.
    ASSERT_EQ(seen.size(), expected.size());
    for (qsizetype i = 0; i < seen.size(); ++i) {
        EXPECT_EQ(seen[i].phase, expected[i].phase);
        EXPECT_EQ(seen[i].text, expected[i].text);
        EXPECT_DOUBLE_EQ(seen[i].fraction, expected[i].fraction);
    }
}

} // namespace
} // namespace qf
