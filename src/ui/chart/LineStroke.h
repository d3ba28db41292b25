#pragma once

#include <QPen>
#include <QPointF>

#include <vector>

class QPainter;

namespace qf {

// Strokes a chart's line through the points (widget coordinates). The antialiased stroke of a
// long line with round joins costs milliseconds a paint, and a chart repaints unchanged under
// fades and hovers, so a long line is drawn once into an image kept by everything that decides
// its pixels (the points, the pen, the pixel ratio) and copied from there while those stay.
void strokeLine(QPainter& painter, const std::vector<QPointF>& points, bool monotone, const QPen& pen);

} // namespace qf
