#pragma once

#include <QImage>
#include <QPainterPath>
#include <QRectF>

namespace qf {

// The application's small mark: three rising bars beside a sailing boat, laid out on an
// 18 × 16 grid and stretched to the rectangle it is drawn in.
namespace ChartSailGlyph {
QPainterPath path(const QRectF& rect);
}

// The tray's icon at twice its 18 × 16 size, with or without the dot that flags unseen news.
// Tray hosts draw icons in their own colours on light and dark panels alike, so the mark sits
// white on a teal tile. Each form is made once.
const QImage& menuBarImage(bool dot);

} // namespace qf
