/*
 * Checks the chart's geometry helpers on plain numbers, then the chart widget itself. The widget
 * tests set heights, axes and scales first, because the plot frame is what remains after the axes
 * took their room, and pointer positions are reported relative to that frame. Further tests read
 * the chart through Qt's accessibility interface and paint it straight into an image.
 */
#include "ui/chart/ChartGeometry.h"
#include "ui/chart/ChartView.h"

#include <QAccessible>
#include <QImage>
#include <QPainter>
#include <QTest>

#include <gtest/gtest.h>

#include <numbers>

namespace qf {
namespace {

constexpr double kPi = std::numbers::pi;

TEST(ChartViewTest, AnnotationsMoveBackInsideTheChart)
{
    const QRectF bounds(0, 0, 400, 200);
    const struct
    {
        const char* name;
        QPointF anchor;
        ChartAlignment alignment;
        QRectF expected;
    } cases[] = {
        {"leading at the right edge", {400, 100}, ChartAlignment::leading, {340, 80, 60, 20}},
        {"trailing at the left edge", {0, 100}, ChartAlignment::trailing, {0, 80, 60, 20}},
        {"centred inside", {200, 100}, ChartAlignment::center, {170, 80, 60, 20}},
        {"centred at the top", {200, 5}, ChartAlignment::center, {170, 0, 60, 20}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // The 60 by 20 label sits above its anchor, so an anchor at y 100 puts its top at 80.
        // Leading at x 400 would span 400 to 460 and is moved back to 340; an anchor at y 5 would
        // give a top of -15, which becomes 0.
        EXPECT_EQ(placeAnnotation(c.anchor, {60, 20}, c.alignment, {}, bounds), c.expected);
    }
    // The offset is added to the normal place: x is 100 + 4 = 104, y is 100 - 20 - 6 = 74.
    EXPECT_EQ(placeAnnotation({100, 100}, {60, 20}, ChartAlignment::leading, {4, -6}, bounds),
              QRectF(104, 74, 60, 20));
}

TEST(ChartViewTest, AngleFromTopGrowsClockwise)
{
    const QPointF c(50, 50);
    EXPECT_NEAR(angleFromTop({50, 10}, c), 0, 1e-12);
    EXPECT_NEAR(angleFromTop({90, 50}, c), kPi / 2, 1e-12);
    EXPECT_NEAR(angleFromTop({50, 90}, c), kPi, 1e-12);
    EXPECT_NEAR(angleFromTop({10, 50}, c), 3 * kPi / 2, 1e-12);
    // Just left of the top, the angle is almost a full turn and not slightly negative: 0.001 / 40
    // = 0.000025 short of 2 pi.
    EXPECT_NEAR(angleFromTop({49.999, 10}, c), 2 * kPi, 1e-4);
}

TEST(ChartViewTest, RingSectorsLeaveTheirGapAndStayInTheirRing)
{
    const QPointF c(100, 100);
    const QPainterPath quarter = ringSectorPath(c, 40, 80, 0, kPi / 2, 6, 3);
    // The middle of the quarter: 45 degrees at radius 60, halfway between 40 and 80. Angles start
    // at the top and y grows downwards, hence sine for x and minus cosine for y.
    EXPECT_TRUE(quarter.contains(QPointF(100 + 60 * std::sin(kPi / 4), 100 - 60 * std::cos(kPi / 4))));
    EXPECT_FALSE(quarter.contains(QPointF(100, 100)));           // the hole
    EXPECT_FALSE(quarter.contains(QPointF(101, 40)));            // inside the gap at the top
    EXPECT_FALSE(quarter.contains(QPointF(100 - 20, 100 + 60))); // another quarter
    EXPECT_TRUE(ringSectorPath(c, 40, 80, 1, 1, 6, 3).isEmpty());
    // Even at the outer radius this sector is only 0.05 * 80 = 4 long, less than the gap of 6, so
    // nothing is left to draw. A sector with equal start and end is empty too.
    EXPECT_TRUE(ringSectorPath(c, 40, 80, 0, 0.05, 6, 3).isEmpty()); // all gap
}

TEST(ChartViewTest, PlotFrameLeavesRoomForTheAxesAfterLayout)
{
    ChartView chart;
    // Before any layout there is no plot area, so code that reads it early gets an empty
    // rectangle.
    EXPECT_TRUE(chart.plotFrame().isEmpty());
    chart.setChartHeight(200);
    chart.setTopPadding(10);
    ChartView::YAxis y;
    y.position = ChartView::YAxis::Position::trailing;
    y.labelWidth = 36;
    chart.setYAxis(y);
    // Only the width is chosen here; the height is the one the chart took from the setters above,
    // so they have to run first.
    chart.resize(500, chart.height());
    chart.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&chart));
    const QRectF plot = chart.plotFrame();
    EXPECT_EQ(plot.left(), 0);
    EXPECT_EQ(plot.top(), 10);
    EXPECT_LE(plot.right(), 500 - 36);
    // The plot would end at 10 + 200 = 210 if the x axis took no room. It has to take some, but
    // less than 30.
    EXPECT_LT(plot.bottom(), 210);
    EXPECT_GT(plot.bottom(), 180);
}

TEST(ChartViewTest, PointerCallbacksGetPlotLocalPositionsAndOneLeave)
{
    QWidget host;
    host.resize(400, 260);
    auto* chart = new ChartView(&host);
    chart->setTopPadding(20);
    chart->setChartHeight(200);
    ChartView::YAxis y;
    y.position = ChartView::YAxis::Position::leading;
    chart->setYAxis(y);
    chart->setGeometry(0, 0, 400, chart->height());
    std::vector<QPointF> moves;
    int leaves = 0;
    chart->setOnPointerMoved([&](QPointF p) { moves.push_back(p); });
    chart->setOnPointerLeft([&] { ++leaves; });
    host.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&host));

    const QRectF plot = chart->plotFrame();
    QTest::mouseMove(chart, QPoint(int(plot.left()) + 30, int(plot.top()) + 40));
    QTest::mouseMove(chart, QPoint(int(plot.left()) + 50, int(plot.top()) + 45));
    // Guards the call to back() below, which is undefined on an empty vector.
    ASSERT_GE(moves.size(), 1u);
    // The position counts from the plot's corner, not the widget's: the left axis and the top
    // padding of 20 are already subtracted.
    EXPECT_EQ(moves.back(), QPointF(50, 45));
    QTest::mouseMove(&host, QPoint(200, 250)); // below the chart
    // A second move outside the chart must not report another leave.
    QTest::mouseMove(&host, QPoint(210, 255));
    EXPECT_EQ(leaves, 1);
}

TEST(ChartViewTest, ScreenReadersGetTheChartsNameAndSummary)
{
    ChartView chart;
    chart.setAccessibleName(QStringLiteral("Downloads per day"));
    chart.setAccessibleValue(QStringLiteral("Downloads rose 12% after version 2.4"));
    // The interface belongs to Qt and isn't deleted here. It reads the chart's current value on
    // each call, so the same pointer serves after every later setAccessibleValue.
    QAccessibleInterface* iface = QAccessible::queryAccessibleInterface(&chart);
    ASSERT_NE(iface, nullptr);
    EXPECT_EQ(iface->role(), QAccessible::Chart);
    EXPECT_EQ(iface->text(QAccessible::Name), QStringLiteral("Downloads per day"));
    EXPECT_EQ(iface->text(QAccessible::Value), QStringLiteral("Downloads rose 12% after version 2.4"));

    // A sentence written on demand is written only when asked for; a plain one replaces it.
    int written = 0;
    chart.setAccessibleValue([&written] {
        ++written;
        return QStringLiteral("2.0 live May 5");
    });
    EXPECT_EQ(written, 0);
    EXPECT_EQ(iface->text(QAccessible::Value), QStringLiteral("2.0 live May 5"));
    EXPECT_EQ(written, 1);
    chart.setAccessibleValue(QStringLiteral("Flat"));
    EXPECT_EQ(iface->text(QAccessible::Value), QStringLiteral("Flat"));
    EXPECT_EQ(written, 1);
}

TEST(ChartViewTest, TranslucentBarsPaintAsTheirColourOverTheBackground)
{
    ChartView chart;
    chart.setChartHeight(100);
    ChartView::XAxis x;
    // With both axes hidden and no top padding set, the plot can fill the image, so its centre
    // pixel stands for 5 on both scales, inside the bar.
    x.hidden = true;
    chart.setXAxis(x);
    ChartView::YAxis y;
    y.position = ChartView::YAxis::Position::hidden;
    y.grid = false;
    chart.setYAxis(y);
    chart.setXScale(LinearScale(0, 10));
    chart.setYScale(LinearScale(0, 10));
    chart.setBackground(QColor(Qt::white));
    RectMark bar;
    bar.x1 = 10;
    bar.y1 = 10;
    bar.color = QColor(0, 0, 0);
    bar.opacity = 0.5;
    chart.addMark(bar);
    QImage image(200, 100, QImage::Format_ARGB32);
    image.fill(Qt::white);
    QPainter p(&image);
    chart.paint(p, image.size());
    p.end();
    const QColor mid = image.pixelColor(100, 50);
    // Half black over white is 255 * 0.5 = 127.5; the tolerance of 2 absorbs rounding.
    EXPECT_NEAR(mid.red(), 128, 2);
    EXPECT_EQ(mid.alpha(), 255);
}

} // namespace
} // namespace qf
