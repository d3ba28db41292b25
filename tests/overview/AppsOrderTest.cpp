/*
 * Checks how rows of the apps table are ranked and how single texts around that table are worded.
 * The helpers build rows with few fields, sort a copy and reduce it to names, so an expected
 * ranking reads as a plain list. Orders come either from literals or from replaying head clicks,
 * where the result of one click is the input of the next. Several expectations rest on the sort
 * being stable, so the order in which a test lists its rows matters.
 */
#include "OverviewFixtures.h"

#include "overview/AppsOrder.h"

#include <gtest/gtest.h>

namespace qf {
namespace {

using Row = PortfolioOverview::AppRow;

Row row(const QString& name, double proceeds = 0, std::optional<double> rating = std::nullopt)
{
    // The name doubles as the id, and fields not set here keep their defaults: a test that needs
    // downloads or unconverted currencies adds them to the returned row.
    Row r;
    r.id = name;
    r.name = name;
    r.proceeds = proceeds;
    r.rating = rating;
    return r;
}

QStringList names(const QList<Row>& rows)
{
    QStringList out;
    for (const Row& r : rows)
        out.append(r.name);
    return out;
}

// Takes the rows by value, so the caller's list keeps its starting order and can be ranked again
// with another order.
QStringList ranked(QList<Row> rows, const PortfolioOrder& order)
{
    sortRows(rows, order);
    return names(rows);
}

// The order after clicking the heads of these columns one after another, from the default.
PortfolioOrder clicks(std::initializer_list<AppRowKey> keys)
{
    // The default already ranks by proceeds, largest first. One click on proceeds therefore turns
    // it to smallest first, while a first click on name starts in the direction that
    // firstDirection gives.
    PortfolioOrder order = defaultPortfolioOrder();
    for (const AppRowKey key : keys)
        order = sortBy(order, key, firstDirection(key));
    return order;
}

TEST(AppsOrderTest, ClickingHeadsRanksAndTurnsTheOrder)
{
    // Proceeds are 10, 5 and 30, so the default gives Gamma, Beta, Alpha. In the fourth case the
    // two name clicks have replaced proceeds as the active column, so clicking proceeds starts
    // again at largest first instead of turning it.
    const QList<Row> rows = {row("Beta", 10), row("Alpha", 5), row("Gamma", 30)};
    const struct
    {
        std::initializer_list<AppRowKey> clicked;
        QStringList expected;
    } cases[] = {
        {{}, {"Gamma", "Beta", "Alpha"}},
        {{AppRowKey::name}, {"Alpha", "Beta", "Gamma"}},
        {{AppRowKey::name, AppRowKey::name}, {"Gamma", "Beta", "Alpha"}},
        {{AppRowKey::name, AppRowKey::name, AppRowKey::proceeds}, {"Gamma", "Beta", "Alpha"}},
        {{AppRowKey::proceeds}, {"Alpha", "Beta", "Gamma"}},
    };
    for (const auto& c : cases)
        EXPECT_EQ(ranked(rows, clicks(c.clicked)), c.expected) << c.expected.join(u',').toStdString();

    // A click on another column drops any tie-breakers.
    const PortfolioOrder two = {{AppRowKey::refunds, Qt::AscendingOrder}, {AppRowKey::name, Qt::AscendingOrder}};
    EXPECT_EQ(sortBy(two, AppRowKey::refunds, Qt::DescendingOrder),
              (PortfolioOrder{{AppRowKey::refunds, Qt::DescendingOrder}}));
    // A column that is not leading takes the direction passed in, and so does the first column of
    // an empty order below.
    EXPECT_EQ(sortBy(two, AppRowKey::downloads, Qt::DescendingOrder),
              (PortfolioOrder{{AppRowKey::downloads, Qt::DescendingOrder}}));
    EXPECT_EQ(sortBy({}, AppRowKey::name, Qt::AscendingOrder), (PortfolioOrder{{AppRowKey::name, Qt::AscendingOrder}}));
}

TEST(AppsOrderTest, MissingRatingsSortBelowEveryRealOne)
{
    // The two unrated rows tie and keep their listed order in both directions. The ascending
    // result is therefore not the descending one read backwards: "None" stays ahead of "Also
    // none".
    const QList<Row> rows = {row("None"), row("Low", 0, 1.0), row("Also none"), row("High", 0, 4.8)};
    EXPECT_EQ(ranked(rows, clicks({AppRowKey::ratingSortValue})), (QStringList{"High", "Low", "None", "Also none"}));
    EXPECT_EQ(ranked(rows, clicks({AppRowKey::ratingSortValue, AppRowKey::ratingSortValue})),
              (QStringList{"None", "Also none", "Low", "High"}));
}

TEST(AppsOrderTest, ProceedsThatLeaveSalesOutRankByTheirConvertedPart)
{
    // With 10 downloads each, revenue per download is 50, 0, -0.5 and 4 for Partial, None, Low and
    // High. That ranks them just as proceeds of 500, 0, -5 and 40 do, so one expected list serves
    // both keys. "None" counts as 0 and so stays above the negative row.
    Row partial = row("Partial", 500);
    partial.downloads = 10;
    partial.unconverted = {QStringLiteral("EUR")};
    Row none = row("None", 0);
    none.downloads = 10;
    none.unconverted = {QStringLiteral("TRY")};
    Row low = row("Low", -5);
    low.downloads = 10;
    Row high = row("High", 40);
    high.downloads = 10;
    const QList<Row> rows = {partial, none, low, high};
    for (const AppRowKey key : {AppRowKey::proceeds, AppRowKey::revenuePerDownload}) {
        EXPECT_EQ(ranked(rows, {{key, Qt::DescendingOrder}}), (QStringList{"Partial", "High", "None", "Low"}));
        EXPECT_EQ(ranked(rows, {{key, Qt::AscendingOrder}}), (QStringList{"Low", "None", "High", "Partial"}));
    }
    QList<Row> rolled = rows;
    // Sorts in place, hence the copy. It has to agree with the descending proceeds column above.
    PortfolioOverview::sortByProceeds(rolled);
    EXPECT_EQ(names(rolled), (QStringList{"Partial", "High", "None", "Low"})) << "the roll-up's order too";
}

TEST(AppsOrderTest, TiesAndAnEmptyOrderKeepTheRollUpsOrder)
{
    const QList<Row> rows = {row("Second", 10), row("First", 10), row("Top", 20)};
    // Second and First tie at 10 and stay as listed; the names are chosen so that an alphabetical
    // tie-break would show.
    EXPECT_EQ(ranked(rows, defaultPortfolioOrder()), (QStringList{"Top", "Second", "First"}));
    EXPECT_EQ(ranked(rows, {}), (QStringList{"Second", "First", "Top"}));
    // A later key breaks ties of the first.
    EXPECT_EQ(ranked(rows, {{AppRowKey::proceeds, Qt::DescendingOrder}, {AppRowKey::name, Qt::AscendingOrder}}),
              (QStringList{"Top", "First", "Second"}));

    // With no downloads revenue per download is 0.
    Row none = row("No downloads", 50);
    // 1 over 10 downloads is 0.1, which beats the 0 of a row with 50 in proceeds but no downloads.
    Row some = row("Some", 1);
    some.downloads = 10;
    EXPECT_EQ(none.revenuePerDownload(), 0);
    EXPECT_EQ(ranked({none, some}, {{AppRowKey::revenuePerDownload, Qt::DescendingOrder}}),
              (QStringList{"Some", "No downloads"}));
}

TEST(AppsOrderTest, NamesCompareByCodePoint)
{
    // Ä is U+00C4 and Z is U+005A, so Zeta comes first. A locale-aware comparison would put Ä next
    // to A.
    EXPECT_EQ(ranked({row(QString::fromUtf8("Äpfel")), row("Zeta")}, clicks({AppRowKey::name})),
              (QStringList{"Zeta", QString::fromUtf8("Äpfel")}));
    // U+1D49C is above U+FFDA, though its first UTF-16 unit (U+D835) is below.
    const QString script = QString::fromUcs4(U"\U0001D49Cpp");
    const QString halfwidth = QString::fromUcs4(U"\uFFDAx");
    EXPECT_EQ(ranked({row(script), row(halfwidth)}, clicks({AppRowKey::name})), (QStringList{halfwidth, script}));
}

TEST(AppsOrderTest, CellTexts)
{
    // The locale sets both the decimal mark and the digit grouping. Without a rating the text is a
    // lone dash, with no count.
    Row rated = row("A", 0, 4.6);
    rated.ratingCount = 1204;
    EXPECT_EQ(ratingText(rated, test::kUS), QString::fromUtf8("4.6★ (1,204)"));
    EXPECT_EQ(ratingText(rated, icu::Locale("de_DE")), QString::fromUtf8("4,6★ (1.204)"));
    EXPECT_EQ(ratingText(row("B"), test::kUS), QString::fromUtf8("–"));

    const QString us = QString::fromUcs4(U"\U0001F1FA\U0001F1F8");
    EXPECT_EQ(marketFlag(QStringLiteral("us")), us);
    // U+FFFFF shifts past U+10FFFF and is dropped; U+F0000 still lands on a character (U+10F1A5).
    EXPECT_EQ(marketFlag(QString::fromUcs4(U"U\U000FFFFFS")), us);
    // The shift is 0x1F1A5, the distance from U (U+0055) to U+1F1FA, and it is applied to
    // characters other than letters too: 0xF0000 + 0x1F1A5 = 0x10F1A5, while 0xFFFFF + 0x1F1A5 =
    // 0x11F1A4 is out of range. Lower-case codes are accepted here.
    EXPECT_EQ(marketFlag(QString::fromUcs4(U"U\U000F0000S")), QString::fromUcs4(U"\U0001F1FA\U0010F1A5\U0001F1F8"));

    // 12.5 rounds up to 13, where rounding half to even would give 12; 5.49 rounds down to 5. The
    // flag picks the wording, proceeds or first-time downloads.
    EXPECT_EQ(marketShareText(0.125, true), QStringLiteral("13% of proceeds"));
    EXPECT_EQ(marketShareText(0.0549, true), QStringLiteral("5% of proceeds"));
    EXPECT_EQ(marketShareText(0.4, false), QStringLiteral("40% of first-time downloads"));

    // Without a previous period there is nothing to compare with, so the sentence about changes is
    // left out.
    PortfolioOverview overview;
    EXPECT_EQ(appsSubtitle(overview), QStringLiteral("Click a column to rank by it, a row to open the app"));
    overview.previous = PortfolioOverview::Previous{QStringLiteral("Jan 31 – Mar 1"), 0, 0, {}};
    EXPECT_EQ(appsSubtitle(overview), QStringLiteral("Changes under each number are vs Jan 31 – Mar 1. Click a "
                                                     "column to rank by it, a row to open the app"));
}

} // namespace
} // namespace qf
