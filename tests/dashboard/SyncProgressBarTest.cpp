/*
 * Checks how wide the bar's fill is for a fraction, what a screen reader gets, and how the fill
 * moves. Widths are tested both through the static function and on a real bar. The sliding test
 * alone shows its bar, as it watches the fill over time.
 */
#include "dashboard/SyncProgressBar.h"
#include "ui/theme/Motion.h"

#include <QAccessible>
#include <QElapsedTimer>
#include <QTest>

#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <optional>

namespace qf {
namespace {

class SyncProgressBarTest : public ::testing::Test
{
protected:
    // Runs even after a failed ASSERT, so reduced motion doesn't reach later tests.
    void TearDown() override { Motion::setReduced(false); }
};

TEST_F(SyncProgressBarTest, FillOfATwoHundredPointBar)
{
    // The fill is at least 4 wide: 0.01 of 200 would be 2. NaN and positive infinity give 0
    // instead.
    const struct
    {
        std::optional<double> percent;
        qreal fill;
    } cases[] = {
        {0.0, 4},
        {0.01, 4},
        {std::nullopt, 4},
        {0.5, 100},
        {1.0, 200},
        {std::numeric_limits<double>::quiet_NaN(), 0},
        {-std::numeric_limits<double>::infinity(), 4},
        {std::numeric_limits<double>::infinity(), 0},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.percent ? *c.percent : -1.0);
        EXPECT_DOUBLE_EQ(SyncProgressBar::fillWidth(c.percent, 200), c.fill);
        SyncProgressBar bar(c.percent, 4);
        bar.resize(200, 4);
        EXPECT_DOUBLE_EQ(bar.shownFillWidth(), c.fill);
        EXPECT_EQ(bar.height(), 4);
    }
    EXPECT_DOUBLE_EQ(SyncProgressBar::fillWidth(0.5, std::numeric_limits<double>::infinity()), 0);
}

TEST_F(SyncProgressBarTest, IsOneAccessibleElementWithTheTruncatedPercentage)
{
    SyncProgressBar bar(0.499, 8);
    QAccessibleInterface* accessible = QAccessible::queryAccessibleInterface(&bar);
    ASSERT_NE(accessible, nullptr);
    EXPECT_EQ(accessible->text(QAccessible::Name), QStringLiteral("Sync progress"));
    // Cut off, since rounding 0.499 would give 50.
    EXPECT_EQ(accessible->text(QAccessible::Value), QStringLiteral("49 percent"));
    EXPECT_EQ(accessible->childCount(), 0);
    bar.setPercent(std::nullopt);
    EXPECT_EQ(accessible->text(QAccessible::Value), QStringLiteral("0 percent"));
    EXPECT_EQ(SyncProgressBar::accessibleValue(1.0), QStringLiteral("100 percent"));
    EXPECT_EQ(SyncProgressBar::accessibleValue(std::numeric_limits<double>::quiet_NaN()), QStringLiteral("0 percent"));
}

TEST_F(SyncProgressBarTest, SlidesToANewFractionUnlessMotionIsReduced)
{
    SyncProgressBar bar(0.1, 4);
    bar.resize(200, 4);
    bar.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&bar));

    bar.setPercent(0.9);
    // Read at once, while the fill is still on its way from 20 to 180.
    EXPECT_LT(bar.shownFillWidth(), 180);
    QElapsedTimer timer;
    timer.start();
    while (bar.shownFillWidth() < 180 && timer.elapsed() < 3000)
        QTest::qWait(10);
    EXPECT_DOUBLE_EQ(bar.shownFillWidth(), 180);
    EXPECT_GE(timer.elapsed(), 200);

    Motion::setReduced(true);
    bar.setPercent(0.3);
    // 0.3 × 200, reached without any wait.
    EXPECT_DOUBLE_EQ(bar.shownFillWidth(), 60);
}

} // namespace
} // namespace qf
