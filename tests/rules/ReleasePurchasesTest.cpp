/*
 * Checks the rule that compares how many downloaders buy before and after a release, and suggests
 * a look at the purchase screen when the rate falls. Rows are placed by their offset from the live
 * day: negative offsets fall before it, 0 and above after it. run() sends rows, releases and
 * What's New texts through Brain::suggestReleasePurchases and returns the one app's suggestion, or
 * nullopt if there is none. The tests cover the thresholds, the edges of the two windows, the
 * naming of products and the quoted release notes.
 */
#include "rules/ReleasePurchases.h"

#include "store/DayKey.h"
#include "support/TestClock.h"

#include <gtest/gtest.h>

#include <memory>

namespace qf {
namespace {

const icu::Locale kUS("en_US");
const QString kApp = QStringLiteral("1");
const QString kLive = QStringLiteral("2025-03-10");

// afterDays says how many days since the live day have been observed, and windowDays is the full
// length of 14. By default the window is complete; the threshold test shortens it.
ReleaseEvent release(const QString& id, const QString& version, const QString& liveDay, int afterDays = 14)
{
    ReleaseEvent event;
    event.id = id;
    event.appleID = kApp;
    event.version = version;
    event.liveDay = liveDay;
    event.windowDays = 14;
    event.afterDays = afterDays;
    return event;
}

// Type "1" serves as a download, and "IA1" or "IAY" as a purchase. Offset 0 is the live day
// itself, which belongs to the time after the release.
std::shared_ptr<SalesRow> row(qint64 offset, const QString& type, qint64 units, double proceeds,
                              const QString& product = QString())
{
    auto made = std::make_shared<SalesRow>(kApp, shiftDay(kLive, offset), QStringLiteral("2.0"), type,
                                           QStringLiteral("USD"), units, proceeds);
    made->productName = product;
    // Without a product name the identifier is still "id.", not empty. Tests that need a row with
    // no identifier must clear this field themselves.
    made->product = QStringLiteral("id.") + product;
    return made;
}

// Downloads and buyers on the day before the release and on its live day.
Rows<SalesRow> sales(qint64 downloadsBefore, qint64 buyersBefore, qint64 downloadsAfter, qint64 buyersAfter)
{
    return {row(-1, "1", downloadsBefore, 0), row(-1, "IA1", buyersBefore, 10, "Pro"),
            row(0, "1", downloadsAfter, 0), row(0, "IA1", buyersAfter, 10, "Pro")};
}

// The map has no entry for an app without advice, so looking for the key first keeps that apart
// from a default-built Suggestion.
std::optional<Suggestion> run(const Rows<SalesRow>& rows, const QList<ReleaseEvent>& events = {release("v2", "2.0", kLive)},
                              const Rows<VersionLocalization>& localizations = {})
{
    const QMap<QString, Suggestion> result = Brain::suggestReleasePurchases(events, rows, localizations, kUS);
    if (!result.contains(kApp))
        return std::nullopt;
    return result.value(kApp);
}

TEST(ReleasePurchasesTest, FewerBuyersSinceTheRelease)
{
    // Read in the fixture's own year, the dates need none.
    const test::TestClock clock(QDateTime(QDate(2025, 12, 20), QTime(20, 0), Qt::UTC));
    const auto suggestion = run(sales(100, 20, 100, 5));
    ASSERT_TRUE(suggestion);
    EXPECT_EQ(suggestion->key, QStringLiteral("monetize.releasePurchases"));
    EXPECT_EQ(suggestion->kind, Suggestion::Kind::monetize);
    EXPECT_EQ(suggestion->title, QStringLiteral("Fewer downloaders buy since 2.0"));
    EXPECT_EQ(suggestion->detail,
              QStringLiteral("Before 2.0, 20 of every 100 people who downloaded bought something; since it went live on "
                             "Mar 10, 5. That's at the same time as the release; it may also be who downloads now "
                             "(another country or source)."));
    // The rate falls from 0.2 to 0.05, a quarter of what it was: 0.75 × 3 + 2 is 4.25.
    EXPECT_DOUBLE_EQ(suggestion->score, (1 - 0.05 / 0.2) * 3 + 2);
    EXPECT_EQ(suggestion->steps->at(0), QStringLiteral("Open 2.0 as a new user and go to where people buy (the "
                                                        "purchase screen, or wherever Pro is offered)."));
    // With a single release in the list there is no earlier version to name, so the text says "the
    // version before".
    EXPECT_EQ(suggestion->steps->at(1), QStringLiteral("Compare it with the version before: the price shown, what's "
                                                        "included, when the offer appears, how many steps it takes."));
    // Pro is the only product, so its own line would repeat the overall rate and is left out.
    ASSERT_EQ(suggestion->comparison->metrics.size(), 1);
    EXPECT_EQ(suggestion->comparison->beforeLabel, QStringLiteral("Before 2.0"));
    EXPECT_EQ(suggestion->comparison->afterLabel, QStringLiteral("Since 2.0"));
}

// Each failing row misses one condition in data that otherwise looks like a clear fall. Seven
// observed days are enough and six are not, and 29 downloads on either side are too few, as are 4
// buyers before the release.
TEST(ReleasePurchasesTest, Thresholds)
{
    const struct {
        const char* name;
        Rows<SalesRow> rows;
        int afterDays;
        bool fires;
    } cases[] = {
        {"six days observed", sales(100, 20, 100, 5), 6, false},
        {"seven days observed", sales(100, 20, 100, 5), 7, true},
        {"29 downloads before", sales(29, 20, 100, 0), 14, false},
        {"29 downloads after", sales(100, 20, 29, 0), 14, false},
        {"4 buyers before", sales(100, 4, 1000, 0), 14, false},
        // 1/2 then 3/8 are exact in binary: exactly three quarters passes the ratio test.
        {"falls to 75%", sales(800, 400, 800, 300), 14, true},
        {"falls to 76%", sales(800, 400, 800, 304), 14, false},
        {"not clear enough", sales(40, 10, 40, 5), 14, false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // In the last case the rate halves, from 10 of 40 to 5 of 40, which passes the ratio test,
        // but such small numbers can differ by chance. At 800 downloads, 300 buyers after 400 fire
        // and 304, a ratio of 0.76, do not.
        EXPECT_EQ(run(c.rows, {release("v2", "2.0", kLive, c.afterDays)}).has_value(), c.fires);
    }
}

// Both windows hold 14 days: offsets -14 to -1 before the release and 0 to 13 from the live day
// on. The added rows sit on either side of the two outer edges, with amounts large enough to shift
// the rates if one were placed wrongly.
TEST(ReleasePurchasesTest, WindowEdges)
{
    Rows<SalesRow> rows = sales(1000, 200, 1000, 40);
    rows.push_back(row(-14, "1", 1000, 0)); // first day of the before window
    rows.push_back(row(-15, "1", 5000, 0)); // before it
    rows.push_back(row(13, "IA1", 5, 10, "Pro"));  // last day observed
    rows.push_back(row(14, "IA1", 900, 10, "Pro")); // the day after
    const auto suggestion = run(rows);
    ASSERT_TRUE(suggestion);
    // Downloads are 1,000 on the day before plus 1,000 at offset -14. The 5,000 at offset -15
    // would push the rate from 0.1 down to 200 / 7000.
    EXPECT_DOUBLE_EQ(suggestion->comparison->metrics[0].before, 200.0 / 2000);
    // The 40 buyers of the live day and the 5 at offset 13 count; the 900 at offset 14 do not.
    EXPECT_DOUBLE_EQ(suggestion->comparison->metrics[0].after, 45.0 / 1000);
}

TEST(ReleasePurchasesTest, TheThreeBestSellingProductsFollowTheRate)
{
    // 200 downloads on either side make the product figures easy to follow: units halved are
    // buyers per 100 downloads.
    Rows<SalesRow> rows{row(-1, "1", 200, 0), row(0, "1", 200, 0)};
    for (const auto& [product, before, after] : std::initializer_list<std::tuple<const char*, int, int>>{
             {"Tips", 2, 1}, {"Pro", 20, 4}, {"Themes", 8, 2}, {"Plus", 10, 1}}) {
        rows.push_back(row(-2, "IA1", before, 1, product));
        rows.push_back(row(1, "IAY", after, 1, product));
    }
    const auto suggestion = run(rows, {release("v1", "1.9", "2024-12-01"), release("v2", "2.0", kLive)});
    ASSERT_TRUE(suggestion);
    QStringList labels;
    for (const auto& metric : suggestion->comparison->metrics)
        labels.append(metric.label);
    // Tips, the smallest seller with 2 and then 1, drops out after three products. Plus (10, then
    // 1) stays ahead of Themes (8, then 2), so sales after the release alone do not set the order.
    EXPECT_EQ(labels, (QStringList{"Downloads that bought something", "Pro: buyers per 100 downloads",
                                   "Plus: buyers per 100 downloads", "Themes: buyers per 100 downloads"}));
    // These lines are per 100 downloads, unlike the first metric, which is a fraction: 20 of 200
    // gives 10, and 4 of 200 gives 2.
    EXPECT_DOUBLE_EQ(suggestion->comparison->metrics[1].before, 10);
    EXPECT_DOUBLE_EQ(suggestion->comparison->metrics[1].after, 2);
    // The release list now holds an earlier version, so the step can name 1.9.
    EXPECT_TRUE(suggestion->steps->at(1).startsWith(QStringLiteral("Compare it with 1.9:")));
}

TEST(ReleasePurchasesTest, RowsWithoutANameOrIdentifierNameNoProduct)
{
    // Clears the "id." that row() leaves behind, so neither field can name a product.
    const auto unnamed = [](qint64 offset, qint64 units) {
        auto made = row(offset, "IA1", units, 10);
        made->product = InternedText();
        return made;
    };
    // Keeps the identifier, to show that a name of nothing but whitespace is skipped and "id." is
    // used in its place.
    const auto blank = [](qint64 offset, qint64 units) {
        auto made = row(offset, "IA1", units, 10);
        made->productName = QStringLiteral(" \t ");
        return made;
    };
    const struct {
        const char* name;
        Rows<SalesRow> purchases;
        const char* product;
        qsizetype metrics;
    } cases[] = {
        {"only unnamed rows", {unnamed(-1, 20), unnamed(0, 5)}, "your purchase", 1},
        {"identifier only", {row(-1, "IA1", 20, 10), row(0, "IA1", 5, 10)}, "id.", 1},
        {"a blank name", {blank(-1, 20), blank(0, 5)}, "id.", 1},
        {"unnamed beside named",
         {unnamed(-1, 15), unnamed(0, 3), row(-1, "IA1", 5, 10, "Pro"), row(0, "IA1", 2, 10, "Pro")}, "Pro", 1},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        Rows<SalesRow> rows = c.purchases;
        rows.push_back(row(-1, "1", 100, 0));
        rows.push_back(row(0, "1", 100, 0));
        const auto suggestion = run(rows);
        ASSERT_TRUE(suggestion);
        // In the last case the nameless rows sell more, 15 and 3 against Pro's 5 and 2, yet the
        // text names Pro. With nothing to name at all it says "your purchase".
        EXPECT_EQ(suggestion->steps->at(0), QStringLiteral("Open 2.0 as a new user and go to where people buy (the "
                                                            "purchase screen, or wherever %1 is offered).")
                                                 .arg(QLatin1String(c.product)));
        EXPECT_EQ(suggestion->comparison->metrics.size(), c.metrics);
    }
}

TEST(ReleasePurchasesTest, QuotesWhatsNew)
{
    const auto localization = [](const char* locale, const QString& text, const QString& version = "v2") {
        return std::make_shared<VersionLocalization>(QStringLiteral("l"), version, locale, QString(), text, QString(),
                                                     QString());
    };
    // Reads the detail without testing the optional first. That relies on these sales, 20 buyers
    // per 100 falling to 5, always firing.
    const auto detailWith = [&](const Rows<VersionLocalization>& localizations) {
        return run(sales(100, 20, 100, 5), {release("v2", "2.0", kLive)}, localizations)->detail;
    };
    // A text that belongs to another version id, or is blank once trimmed, adds no quote, so the
    // detail ends with its usual last words.
    EXPECT_TRUE(detailWith({localization("de-DE", "Neu", "v1")}).endsWith(QStringLiteral("source).")));
    EXPECT_TRUE(detailWith({localization("de-DE", " \n ")}).endsWith(QStringLiteral("source).")));
    // With no English text, the first in the list is taken, and the line breaks around it are
    // trimmed.
    EXPECT_TRUE(detailWith({localization("fr-FR", "\nNouveau\n"), localization("de-DE", "Neu")})
                    .endsWith(QStringLiteral("source). Its What's New says: “Nouveau”")));
    // The en-US text wins here although the German one is listed first.
    EXPECT_TRUE(detailWith({localization("de-DE", "Neu"), localization("en-US", "New")})
                    .endsWith(QStringLiteral(" Its What's New says: “New”")));
}

TEST(ReleasePurchasesTest, LongWhatsNewIsCutOnACharacterBoundary)
{
    const QString exact(120, QLatin1Char('a'));
    // The limit of 120 applies after trimming, so the surrounding spaces and line break do not
    // cause a cut.
    EXPECT_EQ(whatsNewQuote(QStringLiteral("  ") + exact + QStringLiteral("\n")), exact);
    // 121 characters, the 117th an emoji of two code points.
    const QString emoji = QStringLiteral("\U0001F44D\U0001F3FD");
    // The emoji takes four UTF-16 units, so this string has 124 of them but 121 visible
    // characters. Cutting by units at 117 would split the emoji.
    const QString longer = QString(116, QLatin1Char('a')) + emoji + QString(4, QLatin1Char('b'));
    // The first 117 characters stay, and the last of them is the whole emoji with its skin tone.
    EXPECT_EQ(whatsNewQuote(longer), QString(116, QLatin1Char('a')) + emoji + QStringLiteral("…"));
    EXPECT_EQ(whatsNewQuote(QString(121, QLatin1Char('a'))), QString(117, QLatin1Char('a')) + QStringLiteral("…"));
}

} // namespace
} // namespace qf
