/*
 * Checks how a release's revenue per kind becomes the two bars and the legend of the revenue
 * sources view. Each test builds a ReleaseEvent with release(), passes it through model() and
 * compares flattened lists taken from the result by amounts(), shares() and values(). The cases
 * cover the choice between period totals and daily averages, the shares when a side earned
 * nothing, and refunds. A last test feeds segments straight to revenueSegmentWidths() to pin its
 * gap, minimum width and handling of values that are no number.
 */
#include "MonetizationFixtures.h"

#include "dashboard/release/RevenueSourcesModel.h"

#include <gtest/gtest.h>

#include <limits>

namespace qf {
namespace {

using test::kMoneyLocale;

const QString kDash = QStringLiteral("\u2013");

// Sets only the fields these tests vary; the rest of the event keeps its defaults. Unequal
// windowDays and afterDays are what switch the model to daily averages.
ReleaseEvent release(int windowDays, int afterDays, const QList<RevenueTotals>& revenue,
                     const QStringList& unconverted = {})
{
    ReleaseEvent event;
    event.windowDays = windowDays;
    event.afterDays = afterDays;
    event.revenue = revenue;
    event.unconverted = unconverted;
    return event;
}

RevenueSourcesModel model(const ReleaseEvent& event)
{
    // Currency and locale are fixed, so the expected amounts don't depend on the machine's
    // settings.
    return revenueSourcesModel(event, QStringLiteral("USD"), kMoneyLocale);
}

QStringList amounts(const RevenueSourcesModel& m)
{
    QStringList out;
    for (const RevenueLegendRow& row : m.legend)
        out.append(row.amounts);
    return out;
}

// A row without shares becomes "none", which keeps the list as long as the legend and tells a
// missing share from an empty text.
QStringList shares(const RevenueSourcesModel& m)
{
    QStringList out;
    for (const RevenueLegendRow& row : m.legend)
        out.append(row.shares.value_or(QStringLiteral("none")));
    return out;
}

// Gives the amounts the bar draws. These can differ from the legend's amounts, since a negative
// amount is drawn as 0.
QList<double> values(const RevenueBarModel& bar)
{
    QList<double> out;
    for (const RevenueSegment& segment : bar.segments)
        out.append(segment.value);
    return out;
}

// The amounts divide evenly: over 28 days before and 10 after, one-time sales give 2 and 3 a day
// and subscriptions 1 and 1.
const QList<RevenueTotals> kTwoKinds{{RevenueSource::oneTime, 56.0, 30.0}, {RevenueSource::subscriptions, 28.0, 10.0}};

TEST(RevenueSourcesModelTest, EqualWindowsCompareTotalsAndAShorterAfterWindowComparesDays)
{
    // Equal windows keep the plain sums: 56 + 28 = 84 before and 30 + 10 = 40 after. The first
    // share goes from 56 / 84 = 67% to 30 / 40 = 75%.
    const RevenueSourcesModel totals = model(release(28, 28, kTwoKinds));
    EXPECT_FALSE(totals.dailyAverages);
    EXPECT_EQ(totals.subtitle, QStringLiteral("Period totals, before \u2192 after"));
    EXPECT_EQ(totals.info, QStringLiteral("Money earned over each whole period, split by what was sold, with each sale "
                                          "counted in one place only."));
    EXPECT_EQ(amounts(totals),
              (QStringList{QStringLiteral("$56.00 \u2192 $30.00"), QStringLiteral("$28.00 \u2192 $10.00")}));
    EXPECT_EQ(totals.before.totalText, QStringLiteral("$84.00"));
    EXPECT_EQ(totals.after.totalText, QStringLiteral("$40.00"));
    EXPECT_EQ(shares(totals), (QStringList{QStringLiteral("67% \u2192 75% of proceeds"),
                                           QStringLiteral("33% \u2192 25% of proceeds")}));

    // With 28 days against 10, totals would favour the longer side, so each side is divided by its
    // own number of days. The after total becomes 30 / 10 + 10 / 10 = $4.00.
    const RevenueSourcesModel perDay = model(release(28, 10, kTwoKinds));
    EXPECT_TRUE(perDay.dailyAverages);
    EXPECT_EQ(perDay.subtitle, QStringLiteral("Daily averages, before \u2192 after"));
    EXPECT_EQ(perDay.info, QStringLiteral("The periods have different lengths, so this is money earned per day, split "
                                          "by what was sold, with each sale counted in one place only."));
    EXPECT_EQ(amounts(perDay),
              (QStringList{QStringLiteral("$2.00 \u2192 $3.00"), QStringLiteral("$1.00 \u2192 $1.00")}));
    EXPECT_EQ(values(perDay.before), (QList<double>{2.0, 1.0}));
    EXPECT_EQ(values(perDay.after), (QList<double>{3.0, 1.0}));
    EXPECT_EQ(perDay.after.totalText, QStringLiteral("$4.00"));
    EXPECT_EQ(perDay.before.label, QStringLiteral("Before"));
    EXPECT_EQ(perDay.after.label, QStringLiteral("After"));
}

TEST(RevenueSourcesModelTest, EdgesOfTheWindowsAndAmounts)
{
    struct Case
    {
        // Shown through SCOPED_TRACE, so a failure in the shared loop names its case.
        const char* name;
        ReleaseEvent event;
        // What the bars draw, which is never below 0 in these cases even where the legend shows a
        // negative amount.
        QList<double> before;
        QList<double> after;
        QString beforeTotal;
        QString afterTotal;
        QStringList amounts;
        QStringList shares;
    };
    // An after window of 0 days gives amounts of 0 instead of a division by zero. A side whose
    // total is 0 shows a dash for its shares, while a kind with 0 on a side that did earn shows
    // 0%. In the refund case the bar draws -5 as 0 and the total is $20.00, not $15.00, so the
    // shares are 0% and 100%; only the legend's amount keeps the -$5.00.
    const Case cases[] = {
        {"live today: an after window of no days",
         release(28, 0, kTwoKinds),
         {2.0, 1.0},
         {0.0, 0.0},
         QStringLiteral("$3.00"),
         QStringLiteral("$0.00"),
         {QStringLiteral("$2.00 \u2192 $0.00"), QStringLiteral("$1.00 \u2192 $0.00")},
         {QStringLiteral("67% \u2192 \u2013 of proceeds"), QStringLiteral("33% \u2192 \u2013 of proceeds")}},
        {"a kind new after the release",
         release(28, 28, {{RevenueSource::oneTime, 0, 12.0}, {RevenueSource::subscriptions, 40.0, 12.0}}),
         {0.0, 40.0},
         {12.0, 12.0},
         QStringLiteral("$40.00"),
         QStringLiteral("$24.00"),
         {QStringLiteral("$0.00 \u2192 $12.00"), QStringLiteral("$40.00 \u2192 $12.00")},
         {QStringLiteral("0% \u2192 50% of proceeds"), QStringLiteral("100% \u2192 50% of proceeds")}},
        {"nothing earned before",
         release(28, 28, {{RevenueSource::oneTime, 0, 12.0}, {RevenueSource::paidApp, 0, 4.0}}),
         {0.0, 0.0},
         {12.0, 4.0},
         QStringLiteral("$0.00"),
         QStringLiteral("$16.00"),
         {QStringLiteral("$0.00 \u2192 $12.00"), QStringLiteral("$0.00 \u2192 $4.00")},
         {QStringLiteral("\u2013 \u2192 75% of proceeds"), QStringLiteral("\u2013 \u2192 25% of proceeds")}},
        {"refunds above sales",
         release(28, 28, {{RevenueSource::oneTime, 10.0, -5.0}, {RevenueSource::subscriptions, 10.0, 20.0}}),
         {10.0, 10.0},
         {0.0, 20.0},
         QStringLiteral("$20.00"),
         QStringLiteral("$20.00"),
         {QStringLiteral("$10.00 \u2192 -$5.00"), QStringLiteral("$10.00 \u2192 $20.00")},
         {QStringLiteral("50% \u2192 0% of proceeds"), QStringLiteral("50% \u2192 100% of proceeds")}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const RevenueSourcesModel m = model(c.event);
        EXPECT_EQ(values(m.before), c.before);
        EXPECT_EQ(values(m.after), c.after);
        EXPECT_EQ(m.before.totalText, c.beforeTotal);
        EXPECT_EQ(m.after.totalText, c.afterTotal);
        EXPECT_EQ(amounts(m), c.amounts);
        EXPECT_EQ(shares(m), c.shares);
        // No case lists an unconverted currency, so the note about sales left out must be absent.
        EXPECT_FALSE(m.leftOut);
    }
}

TEST(RevenueSourcesModelTest, OneKindWithCurrenciesLeftOut)
{
    const RevenueSourcesModel m = model(release(
        28, 28, {{RevenueSource::subscriptions, 40.0, 60.0}}, {QStringLiteral("EUR"), QStringLiteral("JPY")}));
    // Stops the test here if the legend is empty, as the lines below index its first row.
    ASSERT_EQ(m.legend.size(), 1);
    EXPECT_EQ(m.legend[0].title, QStringLiteral("Subscriptions"));
    EXPECT_EQ(m.legend[0].colour, PaletteColor::coral);
    // A single kind would always be 100%, so its row carries no shares.
    EXPECT_FALSE(m.legend[0].shares);
    // The note names the currencies in the order the event lists them.
    EXPECT_EQ(m.leftOut, QStringLiteral("Leaves out sales in EUR, JPY: no exchange rate"));
    // The single segment fills each bar, whatever its amount.
    EXPECT_EQ(revenueSegmentWidths(m.before.segments, m.before.total, 300), QList<double>{298});
    EXPECT_EQ(revenueSegmentWidths(m.after.segments, m.after.total, 300), QList<double>{298});
}

TEST(RevenueSourcesModelTest, KindsKeepTheirTitlesAndColours)
{
    // Equal amounts, because only the titles, the colours and the order of the kinds matter here.
    const RevenueSourcesModel m = model(release(28, 28,
                                                {{RevenueSource::oneTime, 1, 1},
                                                 {RevenueSource::subscriptions, 1, 1},
                                                 {RevenueSource::paidApp, 1, 1}}));
    QStringList titles;
    QList<PaletteColor> colours;
    for (const RevenueLegendRow& row : m.legend) {
        titles.append(row.title);
        colours.append(row.colour);
    }
    EXPECT_EQ(titles, (QStringList{QStringLiteral("One-time purchases"), QStringLiteral("Subscriptions"),
                                   QStringLiteral("Paid app")}));
    EXPECT_EQ(colours, (QList<PaletteColor>{PaletteColor::teal, PaletteColor::coral, PaletteColor::slate}));
}

TEST(RevenueSourcesModelTest, SegmentWidthsShareTheBarLessTheGap)
{
    // The widths don't depend on the colour, so each segment gets the same one.
    const auto segments = [](const QList<double>& values) {
        QList<RevenueSegment> out;
        for (const double value : values)
            out.append({PaletteColor::teal, value});
        return out;
    };
    const double inf = std::numeric_limits<double>::infinity();
    struct Case
    {
        const char* name;
        QList<double> values;
        double total;
        double width;
        QList<double> expected;
    };
    // A width is the value's share of the bar less a gap of 2: 30 / 40 * 200 - 2 = 148. The
    // minimum of 2 applies after the gap is taken off, so a bar of width 0 still gives 2 for each
    // positive value. Infinity over infinity is no number and gives 0, while 1 over infinity is 0
    // and gets the minimum. Values of 0 or less get 0.
    const Case cases[] = {
        {"shares less the gap", {30, 10}, 40, 200, {148, 48}},
        {"a tiny amount keeps 2 points", {0.01, 1000}, 1000.01, 200, {2, 198}},
        {"nothing or less draws nothing", {0, -5, 20}, 20, 100, {0, 0, 98}},
        {"a width that is no number", {inf, 1}, inf, 100, {0, 2}},
        {"no bar width yet", {5, 5}, 10, 0, {2, 2}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const QList<double> widths = revenueSegmentWidths(segments(c.values), c.total, c.width);
        // Each segment gets a width, even one that draws nothing, so positions in the two lists
        // match. The assertion also keeps the loop below inside both lists.
        ASSERT_EQ(widths.size(), c.expected.size());
        // The tolerance covers the tiny-amount case, where the large segment comes to about
        // 197.998 and not exactly 198.
        for (int i = 0; i < widths.size(); ++i)
            EXPECT_NEAR(widths[i], c.expected[i], 0.01);
    }
}

} // namespace
} // namespace qf
