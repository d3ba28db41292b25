/*
 * Checks how before and after values become bars, and how stores with copied keywords become rows.
 * The free functions for scale, width, colour, share and text are tested first with tables of edge
 * cases. Then the widgets are built from the shared fixtures, laid out without being shown, and
 * their children are looked up by object name and measured. Those object names and the fixtures'
 * figures are therefore part of what these tests rely on.
 */
#include "EvidenceFixtures.h"

#include "dashboard/suggestions/ComparisonView.h"
#include "dashboard/suggestions/EvidenceBars.h"
#include "dashboard/suggestions/OverlapView.h"
#include "insight/Formatters.h"
#include "ui/widgets/PlainLabel.h"
#include "ui/widgets/PlainText.h"

#include <QLayout>

#include <gtest/gtest.h>

#include <cmath>
#include <limits>

namespace qf {
namespace {

const icu::Locale kUS("en_US");
const icu::Locale kDE("de_DE");

// The label and the number format are fixed, since the callers look just at the two values and the
// direction.
Brain::Comparison::Metric metric(double before, double after, bool higherIsBetter)
{
    return {QStringLiteral("Downloads"), before, after, [](double v) { return QString::number(v); }, higherIsBetter};
}

// Pins the limits of the bar arithmetic for an area 200 wide. A bar never gets thinner than 2 in
// these cases: 0.1 against 1000 would be 0.02 wide and is raised to 2. A NaN value must not spoil
// its partner, so 10 beside NaN still fills all 200. As soon as one side is infinite, both bars
// fall back to 2.
TEST(ComparisonViewTest, BarWidthsAgainstTheScale)
{
    constexpr double inf = std::numeric_limits<double>::infinity();
    constexpr double nan = std::numeric_limits<double>::quiet_NaN();
    const struct
    {
        const char* name;
        double before;
        double after;
        qreal beforeWidth;
        qreal afterWidth;
    } cases[] = {
        {"both zero", 0, 0, 2, 2},
        {"half", 50, 100, 100, 200},
        {"tiny against large", 0.1, 1000, 2, 200},
        {"negative", -5, 10, 2, 200},
        {"NaN", nan, 10, 2, 200},
        {"infinite after", 10, inf, 2, 2},
        {"infinite before", inf, 10, 2, 2},
        {"both infinite", inf, inf, 2, 2},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const Brain::Comparison::Metric m = metric(c.before, c.after, true);
        const double scale = comparisonScale(m);
        EXPECT_FALSE(std::isnan(scale));
        EXPECT_DOUBLE_EQ(comparisonBarWidth(200, c.before, scale), c.beforeWidth);
        EXPECT_DOUBLE_EQ(comparisonBarWidth(200, c.after, scale), c.afterWidth);
    }
    // Two zeros still give a positive scale, which keeps the width calculation from dividing zero
    // by zero.
    EXPECT_DOUBLE_EQ(comparisonScale(metric(0, 0, true)), 0.001);
}

// The rows amount to one rule: teal when (after >= before) equals higherIsBetter, coral otherwise.
// No change therefore counts as a rise: 5 to 5 is teal where higher is better and coral where
// lower is better.
TEST(ComparisonViewTest, AfterBarColourFollowsTheGoodDirection)
{
    const struct
    {
        double before;
        double after;
        bool higherIsBetter;
        PaletteColor color;
    } cases[] = {
        {5, 5, true, PaletteColor::teal},  {5, 6, true, PaletteColor::teal},   {5, 4, true, PaletteColor::coral},
        {5, 5, false, PaletteColor::coral}, {5, 4, false, PaletteColor::teal}, {5, 6, false, PaletteColor::coral},
    };
    for (const auto& c : cases)
        EXPECT_EQ(afterBarColor(metric(c.before, c.after, c.higherIsBetter)), c.color)
            << c.before << " → " << c.after << (c.higherIsBetter ? " higher" : " lower") << " is better";
}

TEST(ComparisonViewTest, EachMetricIsOneElementWithItsBars)
{
    ComparisonView view(test::threeMetrics());
    view.resize(600, 300);
    // The view is never shown, so the layout has to be run by hand; without this the children
    // would not yet have the geometry measured below.
    view.layout()->activate();
    for (int i = 0; i < 3; ++i) {
        auto* block = view.findChild<QWidget*>(QStringLiteral("metric%1").arg(i));
        ASSERT_NE(block, nullptr);
        EXPECT_LE(block->width(), 520);
        // No accessible children means a screen reader meets the block once, as the single
        // sentence checked below, and not label by label.
        EXPECT_EQ(test::accessibleChildCount(block), 0);
    }
    auto* first = view.findChild<QWidget*>(QStringLiteral("metric0"));
    EXPECT_EQ(test::accessibleName(first),
              QStringLiteral("Search impressions, 4 weeks before, 1840, Last 4 weeks, 2310"));

    // Both bars of a block share one area, so their widths compare.
    auto* before = first->findChild<ValueBar*>(QStringLiteral("before"));
    auto* after = first->findChild<ValueBar*>(QStringLiteral("after"));
    ASSERT_TRUE(before && after);
    EXPECT_EQ(before->width(), after->width());
    // 2310 is the larger value and sets the scale, so its bar fills the area; 1840 gets about
    // 0.797 of it.
    EXPECT_DOUBLE_EQ(after->barWidth(), after->width());
    EXPECT_NEAR(before->barWidth(), after->width() * 1840.0 / 2310.0, 1e-9);
    EXPECT_EQ(after->color().resolve(), Palette::teal());
    EXPECT_EQ(before->color().resolve(), ColorRef(PaletteColor::inkSecondary, 0.55).resolve());

    // The refund rate goes from 0.031 to 0.042 where lower is better, so the rise has to be coral.
    auto* refunds = view.findChild<QWidget*>(QStringLiteral("metric1"));
    EXPECT_EQ(refunds->findChild<ValueBar*>(QStringLiteral("after"))->color().resolve(), Palette::coral());
}

// Makes numbered words, so the expected texts are easy to derive: store(2, 1) shares s0 and s1 and
// has o0 of its own.
Brain::KeywordOverlap::Store store(int shared, int own, qint64 downloads = 10)
{
    Brain::KeywordOverlap::Store s;
    s.name = QStringLiteral("Spanish (Mexico)");
    s.downloads = downloads;
    s.twin = QStringLiteral("Spanish (Spain)");
    for (int i = 0; i < shared; ++i)
        s.shared.append(QStringLiteral("s%1").arg(i));
    for (int i = 0; i < own; ++i)
        s.own.append(QStringLiteral("o%1").arg(i));
    return s;
}

// The share is shared / (shared + own), and 0 when there are no words at all. The wording depends
// on the own words and not on the share: both rows with share 0 differ, as the store without words
// reads as the same while the one with two own words gets a percentage. The own words also decide
// whether the tooltip has a second line.
TEST(OverlapViewTest, ShareTextsAndToolTips)
{
    const struct
    {
        const char* name;
        int shared;
        int own;
        double share;
        QString text;
        int toolTipLines;
    } cases[] = {
        {"no own words", 3, 0, 1.0, QStringLiteral("Same as Spanish (Spain)"), 1},
        {"no words", 0, 0, 0.0, QStringLiteral("Same as Spanish (Spain)"), 1},
        {"two of five", 2, 3, 0.4, QStringLiteral("%1 same as Spanish (Spain)"), 2},
        {"only own words", 0, 2, 0.0, QStringLiteral("%1 same as Spanish (Spain)"), 2},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const Brain::KeywordOverlap::Store s = store(c.shared, c.own);
        EXPECT_DOUBLE_EQ(overlapShare(s), c.share);
        for (const icu::Locale& locale : {kUS, kDE}) {
            // The percentage is formatted per locale, so it is put in here; rows without a
            // placeholder are compared as they stand.
            const QString expected = c.text.contains(QStringLiteral("%1")) ? c.text.arg(wholePercent(c.share, locale))
                                                                         : c.text;
            EXPECT_EQ(overlapShareText(s, locale), expected);
        }
        EXPECT_EQ(overlapToolTip(s).split(QLatin1Char('\n')).size(), c.toolTipLines);
    }
    // Spelled out in full, so an error in wholePercent, which the table uses for its expected
    // texts, cannot hide itself.
    EXPECT_EQ(overlapShareText(store(2, 3), kUS), QStringLiteral("40% same as Spanish (Spain)"));
    EXPECT_EQ(overlapToolTip(store(2, 1)), QStringLiteral("Shared: s0, s1\nIts own: o0"));
}

TEST(OverlapViewTest, StoreRowsShowDownloadsBarAndLiteralToolTip)
{
    QList<Brain::KeywordOverlap> overlaps = test::twoOverlaps();
    // A keyword that looks like markup, with no own words beside it, to show that the tooltip
    // treats it as plain text.
    overlaps[1].stores[0].shared = {QStringLiteral("<b>x</b>")};
    overlaps[1].stores[0].own = {};
    OverlapView view(overlaps, kUS);
    view.resize(700, 400);
    view.layout()->activate();

    // Store names start again at store0 in each group, so the group must be found first or the
    // lookup could land in another one.
    auto* group = view.findChild<QWidget*>(QStringLiteral("group0"));
    auto* mexico = group->findChild<QWidget*>(QStringLiteral("store0"));
    auto* spain = group->findChild<QWidget*>(QStringLiteral("store1"));
    // The three stores cover the three wordings: a count with the locale's separator, the
    // singular, and a sentence for zero.
    EXPECT_EQ(mexico->findChild<PlainLabel*>(QStringLiteral("downloads"))->text(), QStringLiteral("1,234 downloads"));
    EXPECT_EQ(spain->findChild<PlainLabel*>(QStringLiteral("downloads"))->text(), QStringLiteral("1 download"));
    EXPECT_EQ(view.findChild<QWidget*>(QStringLiteral("group1"))
                  ->findChild<PlainLabel*>(QStringLiteral("downloads"))
                  ->text(),
              QStringLiteral("No downloads in 90 days"));
    EXPECT_EQ(test::accessibleChildCount(mexico), 0);

    // 2 shared of 5 words: coral over 40 % of the bar, grey for the rest.
    auto* bar = mexico->findChild<BarRun*>(QStringLiteral("bar"));
    ASSERT_NE(bar, nullptr);
    EXPECT_GE(bar->width(), 80);
    EXPECT_LE(bar->width(), 240);
    const QList<QRectF> pieces = bar->pieceRects();
    ASSERT_EQ(pieces.size(), 2);
    EXPECT_NEAR(pieces[0].width(), 0.4 * bar->width(), 1e-9);
    EXPECT_NEAR(pieces[1].width(), 0.6 * bar->width(), 1e-9);
    // Spain has no words of its own; its second piece stays in the list with width 0.
    EXPECT_DOUBLE_EQ(spain->findChild<BarRun*>(QStringLiteral("bar"))->pieceRects().last().width(), 0);

    auto* markup = view.findChild<QWidget*>(QStringLiteral("group1"))->findChild<QWidget*>(QStringLiteral("store0"));
    // The tags come back as text after the tooltip was read as rich text, which happens only if
    // they were escaped.
    EXPECT_EQ(test::shownToolTip(markup->toolTip()), QStringLiteral("Shared: <b>x</b>"));
    EXPECT_EQ(test::shownToolTip(mexico->toolTip()),
              QStringLiteral("Shared: propina, cuenta\nIts own: cena, amigos, viaje"));

    // The legend closes the view.
    QLayout* column = view.layout();
    EXPECT_EQ(column->itemAt(column->count() - 1)->widget()->objectName(), QStringLiteral("legend"));
}

} // namespace
} // namespace qf
