/*
 * Tests the calculations behind the subscriptions section without building a widget. Rows are
 * sorted into a column layout per group, then into funnel steps or a split of cancellation
 * reasons, and those into bar widths; subscriber counts become a series, a scale and a spoken
 * label. Many expectations sit on edges: zero, empty or infinite input, tiny values that must stay
 * visible, and days outside the release's windows.
 */
#include "SubscriptionFixtures.h"
#include "dashboard/release/SubscriptionModel.h"
#include "support/TestClock.h"

#include <QCoreApplication>

#include <gtest/gtest.h>

#include <cmath>
#include <limits>

namespace qf {
namespace {

using test::Format;
using test::Group;
using test::reasonRow;
using test::subRow;

// A fixed locale keeps the expected number, money and date texts the same on every machine.
const icu::Locale kUS("en_US");

TEST(SubscriptionModelTest, EachGroupGetsItsColumn)
{
    const SubscriptionRow downloads = subRow(Group::get, QStringLiteral("Downloads a day"), 10, 12);
    const SubscriptionRow trials = subRow(Group::get, QStringLiteral("Trial starts a day"), 2, 3);
    const SubscriptionRow rate = subRow(Group::get, QStringLiteral("Trial starts per download"), 0.2, 0.25, Format::percent);
    const SubscriptionRow cancels = subRow(Group::keep, QStringLiteral("Cancellations a day"), 2, 3);
    const SubscriptionRow reason = reasonRow(QStringLiteral("Billing issue"), 1, 2);
    const SubscriptionRow paying = subRow(Group::result, QStringLiteral("Paying subscribers at the end"), 400, 420);
    struct Case
    {
        const char* name;
        Group group;
        QList<SubscriptionRow> rows;
        // The number of days with a subscriber count. It matters for the result group only; the
        // keep case with 5 points still gives no column.
        qsizetype payingPoints;
        SubscriptionColumn expected;
    };
    // A funnel needs two count rows, and a percent row doesn't count as one. The keep column needs
    // at least one reason. The result column needs two points to draw a line, and with them it
    // appears even when the group has no rows.
    const Case cases[] = {
        {"one count row", Group::get, {downloads, rate}, 0, SubscriptionColumn::plain},
        {"two count rows", Group::get, {downloads, trials}, 0, SubscriptionColumn::funnel},
        {"keep without reasons", Group::keep, {cancels}, 0, SubscriptionColumn::plain},
        {"keep with a reason", Group::keep, {cancels, reason}, 0, SubscriptionColumn::keep},
        {"result with one point", Group::result, {paying}, 1, SubscriptionColumn::plain},
        {"result with two points", Group::result, {paying}, 2, SubscriptionColumn::result},
        {"result with points but no rows", Group::result, {downloads}, 2, SubscriptionColumn::result},
        {"no rows of the group", Group::keep, {downloads, paying}, 5, SubscriptionColumn::none},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(subscriptionColumn(c.group, c.rows, c.payingPoints), c.expected);
    }
}

TEST(SubscriptionModelTest, ValueTextsFollowTheFormat)
{
    const MoneyFormat money = moneyFormatter(QStringLiteral("USD"), kUS);
    EXPECT_EQ(subscriptionValueText(Format::money, 12.5, money, kUS), QStringLiteral("$12.50"));
    // Percent values are fractions, so 0.257 is shown as 26%.
    EXPECT_EQ(subscriptionValueText(Format::percent, 0.257, money, kUS), QStringLiteral("26%"));
    EXPECT_EQ(subscriptionValueText(Format::number, 2.5, money, kUS), QStringLiteral("2.5"));
    // A whole number shows no decimals, while 2.5 keeps its one.
    EXPECT_EQ(subscriptionValueText(Format::number, 3, money, kUS), QStringLiteral("3"));
}

TEST(SubscriptionModelTest, FunnelStepsCarryTheirRateRows)
{
    // Four rows make three steps: the percent row is no step of its own but becomes the rate of
    // the paid step after it.
    const QList<SubscriptionRow> rows{
        subRow(Group::get, QStringLiteral("Downloads a day"), 100, 120),
        subRow(Group::get, QStringLiteral("Trial starts a day"), 10, 12),
        subRow(Group::get, QStringLiteral("Trial \u2192 paid"), 0.25, 0.3, Format::percent),
        subRow(Group::get, QStringLiteral("New paid subscriptions a day"), 3, 4),
    };
    const QList<SubscriptionFunnelStep> steps = funnelSteps(rows);
    ASSERT_EQ(steps.size(), 3);
    EXPECT_EQ(steps[0].label, QStringLiteral("Downloads a day"));
    EXPECT_FALSE(steps[0].rate);
    // "Trial starts per download" is missing: the step stands without a rate line.
    EXPECT_EQ(steps[1].label, QStringLiteral("Trial starts a day"));
    EXPECT_FALSE(steps[1].rate);
    // The step's label differs from its row's name, so a lookup by label would not find the row.
    EXPECT_EQ(steps[2].label, QStringLiteral("New paid a day (incl. without trial)"));
    ASSERT_TRUE(steps[2].rate);
    EXPECT_EQ(steps[2].rate->before, 0.25);
    EXPECT_EQ(steps[2].rateCaption, QStringLiteral("of trials pay"));
    // The largest value on either side of any step, here the 120 downloads after the release, so
    // both sides share one scale.
    EXPECT_EQ(funnelScale(steps), 120);
}

TEST(SubscriptionModelTest, BarWidths)
{
    // A small value stays visible; nothing, or a width that is no number, draws nothing.
    EXPECT_EQ(funnelBarWidth(300, 0.01, 100), 2);
    // Half of the scale gives half of the width: 300 * 50 / 100 = 150.
    EXPECT_EQ(funnelBarWidth(300, 50, 100), 150);
    EXPECT_EQ(funnelBarWidth(300, 0, 100), 0);
    EXPECT_EQ(funnelBarWidth(-10, 0, 100), 0);
    // Infinity times 0 is no number, which must end as 0 and not reach the painting code.
    EXPECT_EQ(funnelBarWidth(std::numeric_limits<double>::infinity(), 0, 100), 0);

    // With nothing but zeros the largest value is 0. The floor keeps the scale above 0, so the bar
    // width doesn't divide 0 by 0. No steps at all give a scale of 1.
    const QList<SubscriptionRow> zeros{subRow(Group::get, QStringLiteral("Downloads a day"), 0, 0),
                                       subRow(Group::get, QStringLiteral("Trial starts a day"), 0, 0)};
    const double scale = funnelScale(funnelSteps(zeros));
    EXPECT_EQ(scale, kSubscriptionScaleFloor);
    EXPECT_EQ(funnelBarWidth(300, 0, scale), 0);
    EXPECT_EQ(funnelScale({}), 1);
}

TEST(SubscriptionModelTest, KeepSplitTotalsTheReasons)
{
    // Cancellations are 9 here although the reasons add up to 4, which shows that the sums come
    // from the reasons and not from that row.
    const QList<SubscriptionRow> rows{
        subRow(Group::keep, QStringLiteral("Cancellations a day"), 9, 9),
        reasonRow(QStringLiteral("Billing issue"), 1.5, 0.01),
        reasonRow(QStringLiteral("Price increase"), 2.5, 0),
        subRow(Group::keep, QStringLiteral("Monthly churn"), 0.05, 0.06, Format::percent),
        subRow(Group::keep, QStringLiteral("Refunds a day"), 0.3, 0.2),
    };
    const KeepSplit split = keepSplit(rows);
    ASSERT_EQ(split.reasons.size(), 2);
    EXPECT_DOUBLE_EQ(split.sumBefore, 4);
    EXPECT_DOUBLE_EQ(split.sumAfter, 0.01);
    // The larger of the two sums, 4 against 0.01, so the before and after bars can be compared by
    // length.
    EXPECT_DOUBLE_EQ(split.scale, 4);
    ASSERT_TRUE(split.churn);
    // Only the refunds remain: the cancellations row, the reasons and the churn are each taken out
    // of the rest.
    ASSERT_EQ(split.others.size(), 1);
    EXPECT_EQ(split.others[0].name, QStringLiteral("Refunds a day"));

    // Before: 1.5 and 2.5 of 4 over 201 points, less the point between them.
    const std::vector<ReasonSegment> before = reasonSegments(split.reasons, false, split.scale, 201);
    ASSERT_EQ(before.size(), 2u);
    EXPECT_DOUBLE_EQ(before[0].x, 0);
    EXPECT_DOUBLE_EQ(before[0].width, 1.5 * 201 / 4 - 1);
    EXPECT_DOUBLE_EQ(before[1].x, before[0].width + 1);
    EXPECT_EQ(before[1].index, 1);
    // After: the tiny reason keeps 2 points, the one at 0 has no segment.
    const std::vector<ReasonSegment> after = reasonSegments(split.reasons, true, split.scale, 201);
    ASSERT_EQ(after.size(), 1u);
    // The index is the reason's place in the split's list, not in the segments, so it still points
    // at the right reason when others are skipped.
    EXPECT_EQ(after[0].index, 0);
    // 0.01 * 201 / 4 is about half a point, so the minimum of 2 applies.
    EXPECT_EQ(after[0].width, 2);

    // An infinite width gives segments of width 0. They are still listed, because a reason is
    // skipped for its value and not for its width.
    const std::vector<ReasonSegment> unbounded =
        reasonSegments(split.reasons, false, split.scale, std::numeric_limits<double>::infinity());
    ASSERT_EQ(unbounded.size(), 2u);
    EXPECT_EQ(unbounded[0].width, 0);
}

TEST(SubscriptionModelTest, ReasonColoursCycleAfterFive)
{
    // Five colours are in use, so the sixth reason takes the first one's colour again.
    EXPECT_EQ(reasonColor(5).resolve(), reasonColor(0).resolve());
    EXPECT_EQ(reasonColor(0).resolve(), Palette::coral());
    EXPECT_EQ(reasonColor(1).resolve(), Palette::inkSecondary());
    EXPECT_EQ(reasonColor(4).resolve(), Palette::hairline());
    EXPECT_NE(reasonColor(3).resolve(), reasonColor(0).resolve());
}

TEST(SubscriptionModelTest, PayingSeriesCoversBothWindows)
{
    // A count every day from 2025-04-10 to 2025-05-20: 41 days.
    QList<qint64> counts;
    for (int i = 0; i < 41; ++i)
        counts.append(400 + i);
    // The counts reach beyond both windows on each side, so the series has to be cut to fit them.
    const Derived d = test::subscriptionDerived(test::payingCounts(QStringLiteral("2025-04-10"), counts));

    ReleaseEvent event = test::subscriptionRelease();
    QList<PayingPoint> series = payingSeries(d, event);
    // 14 days before the live day and 14 from it on, the live day being the first of the after
    // window.
    ASSERT_EQ(series.size(), 28);
    EXPECT_EQ(dayFormatter().format(series.first().day), QStringLiteral("2025-04-17"));
    EXPECT_EQ(dayFormatter().format(series.last().day), QStringLiteral("2025-05-14"));

    // Without a before window the series starts on the live day itself.
    event.windowDays = 0;
    series = payingSeries(d, event);
    ASSERT_FALSE(series.isEmpty());
    EXPECT_EQ(dayFormatter().format(series.first().day), QStringLiteral("2025-05-01"));

    // The derived value holds no lifetime for this app, so the series is empty.
    event.appleID = QStringLiteral("202");
    EXPECT_TRUE(payingSeries(d, event).isEmpty());
}

TEST(SubscriptionModelTest, PayingScaleLeavesOutZero)
{
    QList<PayingPoint> series;
    const Derived d = test::subscriptionDerived(test::payingCounts(QStringLiteral("2025-04-17"), {480, 492, 500}));
    series = payingSeries(d, test::subscriptionRelease());
    // The scale fits 480 to 500 and doesn't start at 0, where a change of 20 would look flat.
    const LinearScale scale = payingScale(series);
    const std::vector<double> values = scale.ticks(3);
    ASSERT_FALSE(values.empty());
    EXPECT_GT(values.front(), 0);
    EXPECT_LE(scale.domainStart(), 480);
    EXPECT_GE(scale.domainEnd(), 500);

    // A flat series sits in the middle and still has a value beside it.
    const Derived flat = test::subscriptionDerived(test::payingCounts(QStringLiteral("2025-04-17"), {500, 500}));
    const LinearScale even = payingScale(payingSeries(flat, test::subscriptionRelease()));
    EXPECT_LT(even.domainStart(), 500);
    // Equal distances on both sides put the flat line in the middle. A scale from 500 to 500 would
    // have no height to place it on.
    EXPECT_DOUBLE_EQ(even.domainEnd() - 500, 500 - even.domainStart());
    EXPECT_EQ(payingAxisValues(even), (std::vector<double>{499, 500, 501}));
}

TEST(SubscriptionModelTest, ChartLabelNamesTheFirstAndLastCounts)
{
    // Read in the fixture's own year, the dates need none.
    const test::TestClock clock(QDateTime(QDate(2025, 12, 20), QTime(20, 0), Qt::UTC));
    // The lowest and highest counts, 470 and 510, lie between the ends, so the label can only
    // match by using the first and last days.
    const Derived d = test::subscriptionDerived(test::payingCounts(QStringLiteral("2025-04-20"), {480, 470, 510, 500}));
    const ReleaseEvent event = test::subscriptionRelease();
    EXPECT_EQ(payingChartLabel(payingSeries(d, event), event, kUS),
              QStringLiteral("Paying subscribers per day, from 480 to 500, 2.4 live on May 1"));
}

} // namespace
} // namespace qf
