/*
 * Paints donut sectors and stroked circles with the caller's painter, whose state is restored
 * afterwards. Sector outlines come from ringSectorPath; an empty path paints nothing.
 */
#include "ui/chart/Ring.h"

#include "ui/chart/ChartGeometry.h"

#include <QPainter>

namespace qf {

void paintRingSector(QPainter& painter, QPointF centre, qreal innerRadius, qreal outerRadius,
                     const RingSector& sector, qreal gap, qreal cornerRadius)
{
    const QPainterPath path =
        ringSectorPath(centre, innerRadius, outerRadius, sector.startAngle, sector.endAngle, gap, cornerRadius);
    if (path.isEmpty())
        return;
    painter.save();
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setPen(Qt::NoPen);
    painter.setBrush(sector.color);
    painter.drawPath(path);
    painter.restore();
}

void paintRing(QPainter& painter, const QRectF& bounds, qreal lineWidth, const QColor& color)
{
    // A pen straddles its outline, so the ellipse shrinks by half the width on each side: a
    // 10-wide stroke in a 100-wide box needs a 90-wide ellipse.
    const qreal inset = lineWidth / 2;
    painter.save();
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setPen(QPen(color, lineWidth));
    painter.setBrush(Qt::NoBrush);
    painter.drawEllipse(bounds.adjusted(inset, inset, -inset, -inset));
    painter.restore();
}

} // namespace qf
