/*
 * Checks strokeLine against a plain QPainter::strokePath of the same path. Each case is painted
 * both ways into fresh images under the same pen, transform and opacity, and the images are
 * compared pixel by pixel. The cases run in a fixed order at each pixel ratio, so a picture
 * wrongly reused from an earlier case would show up as a difference.
 */
#include "ui/chart/ChartGeometry.h"
#include "ui/chart/LineStroke.h"

#include <QImage>
#include <QPainter>
#include <QPainterPath>

#include <gtest/gtest.h>

#include <cmath>
#include <functional>

namespace qf {
namespace {

// A jagged line like a year of daily figures.
std::vector<QPointF> dailyLine(double shift = 0)
{
    std::vector<QPointF> points;
    // The points stay inside the 330 by 90 image: x runs from 10.3 to about 312.4 and y stays
    // between 15 and 78.6. A shift moves the phase of the wave, giving another line over the same
    // x values.
    for (int day = 0; day < 365; ++day)
        points.emplace_back(10.3 + day * 0.83, 40 + 25 * std::sin(day * 0.7 + shift) + (day % 9) * 1.7);
    return points;
}

QImage painted(qreal dpr, const std::function<void(QPainter&)>& draw)
{
    // The image has size times ratio pixels, 660 by 180 at 2, while the painter still works in 330
    // by 90 units. It must be filled before painting, since a new QImage holds undefined pixels.
    QImage image(QSize(330, 90) * dpr, QImage::Format_ARGB32_Premultiplied);
    image.setDevicePixelRatio(dpr);
    image.fill(QColor(250, 248, 240));
    QPainter p(&image);
    p.setRenderHint(QPainter::Antialiasing, true);
    draw(p);
    return image;
}

// The largest difference of a colour channel between two images of one size.
int largestDifference(const QImage& a, const QImage& b)
{
    int largest = 0;
    for (int y = 0; y < a.height(); ++y) {
        for (int x = 0; x < a.width(); ++x) {
            const QRgb pa = a.pixel(x, y);
            const QRgb pb = b.pixel(x, y);
            largest = std::max({largest, std::abs(qRed(pa) - qRed(pb)), std::abs(qGreen(pa) - qGreen(pb)),
                                std::abs(qBlue(pa) - qBlue(pb)), std::abs(qAlpha(pa) - qAlpha(pb))});
        }
    }
    return largest;
}

QPen linePen(const QColor& color, qreal width = 1.5)
{
    QPen pen(color, width);
    pen.setCapStyle(Qt::RoundCap);
    pen.setJoinStyle(Qt::RoundJoin);
    return pen;
}

// Drawn through the kept image or not, a line shows the pixels a direct stroke shows, and a line
// that differs in anything that decides its pixels is drawn anew, never from an older image.
TEST(LineStrokeTest, DrawsWhatADirectStrokeDrawsForEveryChange)
{
    // Rows that leave out the opacity get 1, and an empty transform is the identity. The second
    // row repeats the first exactly, to cover drawing an unchanged line again.
    const struct {
        const char* name;
        std::vector<QPointF> points;
        bool monotone;
        QPen pen;
        QTransform transform;
        qreal opacity = 1;
    } cases[] = {
        {"a straight line", dailyLine(), false, linePen(QColor(80, 90, 110)), {}},
        {"the same line again", dailyLine(), false, linePen(QColor(80, 90, 110)), {}},
        {"as a curve", dailyLine(), true, linePen(QColor(80, 90, 110)), {}},
        {"one point moved", [] {
             std::vector<QPointF> points = dailyLine();
             // The number of points and both ends stay the same, so only a comparison that reaches
             // the inner points can notice this.
             points[200].ry() += 12;
             return points;
         }(), true, linePen(QColor(80, 90, 110)), {}},
        {"another colour", dailyLine(), true, linePen(QColor(200, 60, 40, 150)), {}},
        {"a wider pen", dailyLine(), true, linePen(QColor(200, 60, 40, 150), 3), {}},
        {"moved by whole pixels", dailyLine(), true, linePen(QColor(80, 90, 110)), QTransform::fromTranslate(3, -2)},
        {"moved by half a pixel", dailyLine(), true, linePen(QColor(80, 90, 110)), QTransform::fromTranslate(0.5, 0)},
        {"turned", dailyLine(1), true, linePen(QColor(80, 90, 110)), QTransform().rotate(3)},
        {"faded", dailyLine(), true, linePen(QColor(80, 90, 110)), {}, 0.4},
        {"a short line", [] {
             std::vector<QPointF> points = dailyLine();
             points.resize(10);
             return points;
         }(), false, linePen(QColor(80, 90, 110)), {}},
    };
    for (const qreal dpr : {1.0, 2.0}) {
        for (const auto& c : cases) {
            const QImage direct = painted(dpr, [&](QPainter& p) {
                p.setTransform(c.transform);
                p.setOpacity(c.opacity);
                p.strokePath(linePath(c.points, c.monotone), c.pen);
            });
            const QImage kept = painted(dpr, [&](QPainter& p) {
                p.setTransform(c.transform);
                p.setOpacity(c.opacity);
                strokeLine(p, c.points, c.monotone, c.pen);
            });
            // A difference of 2 out of 255 leaves room for rounding. A misplaced opaque line shows
            // far more: red alone differs by 250 - 80 = 170 from the background.
            EXPECT_LE(largestDifference(direct, kept), 2) << c.name << " at " << dpr;
        }
    }
}

} // namespace
} // namespace qf
