#pragma once

#include <QPainterPath>
#include <QPointF>
#include <QRectF>
#include <QSizeF>

#include <vector>

namespace qf {

enum class ChartAlignment { leading, center, trailing };

// Where an annotation of the given size goes: its bottom edge at the anchor, horizontally
// leading (starting at the anchor), centred or trailing (ending at it), moved by the offset,
// then moved back inside bounds where it sticks out.
QRectF placeAnnotation(QPointF anchor, QSizeF size, ChartAlignment alignment, QPointF offset, const QRectF& bounds);

// A path through points in x order: straight segments, or a monotone cubic curve (no
// overshoot between data points).
QPainterPath linePath(const std::vector<QPointF>& points, bool monotone);

// The angle of a point around a centre: 0 straight up, growing clockwise, in [0, 2π).
double angleFromTop(QPointF point, QPointF centre);

// A ring sector between two angles from the top (radians, clockwise), with a gap in points
// between it and its neighbours and corners rounded by a radius in points.
QPainterPath ringSectorPath(QPointF centre, qreal innerRadius, qreal outerRadius, double startAngle,
                            double endAngle, qreal gap, qreal cornerRadius);

} // namespace qf
