#pragma once

#include <QColor>
#include <QPainterPath>
#include <QPointF>

class QPainter;

namespace qf {

// Paints the blurred shadow of a shape (in the painter's coordinates) under where the shape
// itself will be drawn: the colour at the given opacity, blurred by the radius, moved by the
// offset. The painter's device pixel ratio keeps the blur crisp on high-density screens.
void paintSoftShadow(QPainter& painter, const QPainterPath& shape, const QColor& color, qreal opacity, qreal blur,
                     QPointF offset);

} // namespace qf
