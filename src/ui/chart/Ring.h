#pragma once

#include <QColor>
#include <QPointF>
#include <QRectF>

class QPainter;

namespace qf {

struct RingSector
{
    double startAngle = 0; // radians from the top, clockwise
    double endAngle = 0;
    QColor color;
};

// Fills one donut sector; gap and cornerRadius are in points.
void paintRingSector(QPainter& painter, QPointF centre, qreal innerRadius, qreal outerRadius,
                     const RingSector& sector, qreal gap, qreal cornerRadius);

// A circle stroked inside its bounds.
void paintRing(QPainter& painter, const QRectF& bounds, qreal lineWidth, const QColor& color);

} // namespace qf
