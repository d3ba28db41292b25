#pragma once

#include "ui/widgets/Donut.h"

#include <QPoint>
#include <QString>

#include <algorithm>
#include <cmath>
#include <numbers>
#include <optional>

namespace qf::test {

// The middle of the named slice's ring in a donut `side` wide, clockwise from the top as the donut
// draws it, from the slices' values alone (never the donut's own hit test); none for a slice too
// thin to point at.
inline std::optional<QPoint> donutSlicePoint(const Donut& donut, const QString& key, double side)
{
    const double radius = 0.4 * side;
    double total = 0;
    for (const DonutSlice& slice : donut.slices())
        total += std::max(slice.value, 0.0);
    double before = 0;
    for (const DonutSlice& slice : donut.slices()) {
        if (!(slice.value > 0))
            continue;
        if (slice.key == key) {
            // A few pixels of arc, so that the rounded point still lies inside the slice.
            if (2 * std::numbers::pi * slice.value / total * radius < 8)
                return std::nullopt;
            const double angle = 2 * std::numbers::pi * (before + slice.value / 2) / total;
            return QPoint(int(std::lround(side / 2 + radius * std::sin(angle))),
                          int(std::lround(side / 2 - radius * std::cos(angle))));
        }
        before += slice.value;
    }
    return std::nullopt;
}

} // namespace qf::test
