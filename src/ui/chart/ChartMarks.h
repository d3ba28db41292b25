#pragma once

#include "ui/theme/Palette.h"

#include <QPointF>
#include <QVector>

#include <optional>
#include <utility>
#include <variant>
#include <vector>

namespace qf {

// What a chart draws, in data coordinates. On a time axis an x value is milliseconds since
// the epoch.

struct RectMark
{
    double x0 = 0;
    double x1 = 0;
    double y0 = 0;
    double y1 = 0;
    ColorRef color = PaletteColor::teal;
    qreal opacity = 1.0;
    qreal cornerRadius = 0;
};

struct RuleMark
{
    enum class Orientation { vertical, horizontal };
    Orientation orientation = Orientation::vertical;
    double at = 0; // x of a vertical rule, y of a horizontal one
    // The span along the rule: y values for a vertical rule (the plot's height when absent),
    // x values for a horizontal one (the plot's width when absent).
    std::optional<std::pair<double, double>> span;
    ColorRef color = PaletteColor::slate;
    qreal width = 1.0;
    QVector<qreal> dash; // in multiples of the width, as QPen takes it
    qreal opacity = 1.0;
};

struct LineMark
{
    std::vector<QPointF> points; // in x order
    ColorRef color = PaletteColor::teal;
    qreal width = 2.0;
    bool monotone = false; // a smooth curve that never overshoots the data
    qreal opacity = 1.0;
};

struct AreaMark
{
    std::vector<QPointF> points; // in x order
    double baseline = 0;
    ColorRef color = PaletteColor::teal;
    qreal opacity = 0.2;
    bool monotone = false;
};

struct PointMark
{
    QPointF at;
    qreal symbolSize = 30; // area in square points
    ColorRef color = PaletteColor::teal;
    qreal opacity = 1.0;
    // A ring instead of a disc: symbolSize still gives the outer size, the line lies inside.
    bool ring = false;
    qreal ringWidth = 2.0;
};

using ChartMark = std::variant<RectMark, RuleMark, LineMark, AreaMark, PointMark>;

// The diameter of a point of the given area.
qreal pointDiameter(qreal symbolSize);

} // namespace qf
