/*
 * Works out chart shapes without painting and without keeping state: where an annotation box
 * lands, the path through a line's points, and the outline of a ring sector. Angles start at the
 * top and grow clockwise throughout; qtAngle() converts them just before an arc is added to a
 * path.
 */
#include "ui/chart/ChartGeometry.h"

#include "ui/chart/ChartMarks.h"

#include <algorithm>
#include <cmath>
#include <numbers>

namespace qf {
namespace {

constexpr double kTwoPi = 2 * std::numbers::pi;

// Screen y grows downwards, hence the minus: angle 0 gives the point straight above the centre,
// π/2 the one to its right.
QPointF onCircle(QPointF centre, qreal radius, double angle)
{
    return {centre.x() + radius * std::sin(angle), centre.y() - radius * std::cos(angle)};
}

double degrees(double radians)
{
    return radians * 180.0 / std::numbers::pi;
}

// Qt's arcs start at three o'clock and run counter-clockwise; ours start at the top and run
// clockwise.
double qtAngle(double fromTop)
{
    return 90.0 - degrees(fromTop);
}

// Stops at the target when the distance is longer than the way there; coinciding points return the
// start, which avoids dividing by zero.
QPointF towards(QPointF from, QPointF to, qreal distance)
{
    const QPointF d = to - from;
    const qreal length = std::hypot(d.x(), d.y());
    if (length <= 0)
        return from;
    return from + d * (std::min(distance, length) / length);
}

int sign(double v)
{
    return (v > 0) - (v < 0);
}

} // namespace

qreal pointDiameter(qreal symbolSize)
{
    // Solves area = π(d/2)² for d: an area of 30 gives about 6.18.
    return 2 * std::sqrt(std::max<qreal>(0, symbolSize) / std::numbers::pi);
}

QRectF placeAnnotation(QPointF anchor, QSizeF size, ChartAlignment alignment, QPointF offset, const QRectF& bounds)
{
    qreal x = anchor.x();
    if (alignment == ChartAlignment::center)
        x -= size.width() / 2;
    else if (alignment == ChartAlignment::trailing)
        x -= size.width();
    QRectF r(QPointF(x, anchor.y() - size.height()) + offset, size);
    if (r.right() > bounds.right())
        r.moveRight(bounds.right());
    // Left is checked after right, and top after bottom, so a box larger than the bounds keeps its
    // left and top edges inside.
    if (r.left() < bounds.left())
        r.moveLeft(bounds.left());
    if (r.bottom() > bounds.bottom())
        r.moveBottom(bounds.bottom());
    if (r.top() < bounds.top())
        r.moveTop(bounds.top());
    return r;
}

QPainterPath linePath(const std::vector<QPointF>& points, bool monotone)
{
    QPainterPath path;
    if (points.empty())
        return path;
    path.moveTo(points[0]);
    const size_t n = points.size();
    if (!monotone || n < 3) {
        for (size_t i = 1; i < n; ++i)
            path.lineTo(points[i]);
        return path;
    }
    std::vector<double> h(n - 1);
    std::vector<double> s(n - 1);
    for (size_t i = 0; i + 1 < n; ++i) {
        h[i] = points[i + 1].x() - points[i].x();
        // Two points at the same x get slope 0 instead of a division by zero.
        s[i] = h[i] != 0 ? (points[i + 1].y() - points[i].y()) / h[i] : 0;
    }
    std::vector<double> m(n);
    m[0] = s[0];
    m[n - 1] = s[n - 2];
    for (size_t i = 1; i + 1 < n; ++i) {
        const double p = (h[i - 1] + h[i]) != 0 ? (s[i - 1] * h[i] + s[i] * h[i - 1]) / (h[i - 1] + h[i]) : 0;
        // At a peak or dip the signs add up to 0, which makes the curve flat there. Otherwise the
        // smallest term limits the tangent: slopes 1 and 3 over equal widths give p = 2 and a
        // tangent of 2 · min(1, 3, 1) = 2.
        m[i] = (sign(s[i - 1]) + sign(s[i])) * std::min({std::abs(s[i - 1]), std::abs(s[i]), 0.5 * std::abs(p)});
    }
    for (size_t i = 0; i + 1 < n; ++i) {
        const double third = h[i] / 3;
        path.cubicTo(QPointF(points[i].x() + third, points[i].y() + m[i] * third),
                     QPointF(points[i + 1].x() - third, points[i + 1].y() - m[i + 1] * third), points[i + 1]);
    }
    return path;
}

double angleFromTop(QPointF point, QPointF centre)
{
    const double dx = point.x() - centre.x();
    const double dy = point.y() - centre.y();
    // atan2 gives negative angles left of the centre; the added turn lifts them, so straight left
    // becomes 3π/2 rather than -π/2.
    return std::fmod(std::atan2(dx, -dy) + kTwoPi, kTwoPi);
}

QPainterPath ringSectorPath(QPointF centre, qreal innerRadius, qreal outerRadius, double startAngle,
                            double endAngle, qreal gap, qreal cornerRadius)
{
    QPainterPath path;
    innerRadius = std::max<qreal>(0, innerRadius);
    if (outerRadius <= innerRadius || endAngle <= startAngle)
        return path;
    const qreal halfGap = std::max<qreal>(0, gap) / 2;
    // The gap is a length, so its angle depends on the radius: half of a gap of 2 is 0.01 rad at
    // radius 100 but 0.02 at 50.
    const double ao0 = startAngle + halfGap / outerRadius;
    const double ao1 = endAngle - halfGap / outerRadius;
    if (ao1 <= ao0)
        return path;
    double ai0 = startAngle;
    double ai1 = endAngle;
    if (innerRadius > 0) {
        ai0 += halfGap / innerRadius;
        ai1 -= halfGap / innerRadius;
        // The gap eats up the whole inner arc, so the sides meet in one point halfway; the corner
        // radius below then becomes 0.
        if (ai1 <= ai0)
            ai0 = ai1 = (startAngle + endAngle) / 2;
    }
    qreal c = std::max<qreal>(0, cornerRadius);
    c = std::min({c, (outerRadius - innerRadius) / 2, qreal((ao1 - ao0) * outerRadius / 2)});
    if (innerRadius > 0)
        c = std::min(c, qreal((ai1 - ai0) * innerRadius / 2));
    // A full turn has no sides to round. Under the path's default odd-even fill the second ellipse
    // leaves the hole open.
    const bool full = ao1 - ao0 >= kTwoPi - 1e-9;

    const QRectF outerRect(centre.x() - outerRadius, centre.y() - outerRadius, 2 * outerRadius, 2 * outerRadius);
    const QRectF innerRect(centre.x() - innerRadius, centre.y() - innerRadius, 2 * innerRadius, 2 * innerRadius);
    if (full) {
        path.addEllipse(outerRect);
        if (innerRadius > 0)
            path.addEllipse(innerRect);
        return path;
    }

    const QPointF o0 = onCircle(centre, outerRadius, ao0);
    const QPointF o1 = onCircle(centre, outerRadius, ao1);
    const QPointF i0 = onCircle(centre, innerRadius, ai0);
    const QPointF i1 = onCircle(centre, innerRadius, ai1);
    const double co = c / outerRadius;

    path.moveTo(towards(o0, i0, c));
    path.quadTo(o0, onCircle(centre, outerRadius, ao0 + co));
    // Negative sweeps run clockwise in Qt; the inner arc goes back with a positive one.
    path.arcTo(outerRect, qtAngle(ao0 + co), -degrees((ao1 - co) - (ao0 + co)));
    path.quadTo(o1, towards(o1, i1, c));
    if (innerRadius > 0) {
        const double ci = c / innerRadius;
        path.lineTo(towards(i1, o1, c));
        path.quadTo(i1, onCircle(centre, innerRadius, ai1 - ci));
        path.arcTo(innerRect, qtAngle(ai1 - ci), degrees((ai1 - ci) - (ai0 + ci)));
        path.quadTo(i0, towards(i0, o0, c));
    } else {
        path.lineTo(centre);
    }
    path.closeSubpath();
    return path;
}

} // namespace qf
