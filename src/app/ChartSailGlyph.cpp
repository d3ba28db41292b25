/*
 * Builds the mark as one vector path and paints it into two tray images that are kept for later
 * calls. The path is laid out in grid units and scaled to the requested size, then makeImage
 * shifts it onto the tile and adds the dot on top when asked.
 */
#include "app/ChartSailGlyph.h"

#include "ui/theme/Palette.h"

#include <QPainter>
#include <QPolygonF>

#include <initializer_list>

namespace qf {

namespace ChartSailGlyph {

QPainterPath path(const QRectF& rect)
{
    // Only the size of rect counts; its position is ignored, so callers translate the result.
    const qreal ux = rect.width() / 18;
    const qreal uy = rect.height() / 16;
    const qreal radius = 0.6 * ux;
    QPainterPath path;
    path.setFillRule(Qt::WindingFill);
    const auto bar = [&](qreal x, qreal y, qreal w, qreal h) {
        path.addRoundedRect(QRectF(x * ux, y * uy, w * ux, h * uy), radius, radius);
    };
    bar(2, 7, 2.2, 3.5);
    bar(5, 4.8, 2.2, 5.7);
    bar(8, 2.5, 2.2, 8);
    bar(11, 0.8, 1.2, 10.6); // the mast
    const auto polygon = [&](std::initializer_list<QPointF> points) {
        QPolygonF scaled;
        for (const QPointF& point : points)
            scaled << QPointF(point.x() * ux, point.y() * uy);
        path.moveTo(scaled.first());
        for (qsizetype i = 1; i < scaled.size(); ++i)
            path.lineTo(scaled[i]);
        path.closeSubpath();
    };
    polygon({{12.9, 2.2}, {12.9, 10.5}, {16.4, 10.5}});             // the sail
    polygon({{0.8, 11.6}, {17.2, 11.6}, {15.0, 14.8}, {3.0, 14.8}}); // the hull
    return path;
}

} // namespace ChartSailGlyph

namespace {

QImage makeImage(bool dot)
{
    constexpr qreal scale = 2;
    QImage image(QSize(18, 16) * scale, QImage::Format_ARGB32_Premultiplied);
    image.fill(Qt::transparent);
    QPainter p(&image);
    p.setRenderHint(QPainter::Antialiasing);
    p.scale(scale, scale);
    p.setPen(Qt::NoPen);
    p.setBrush(QColor(0x00, 0x6D, 0x77));
    p.drawRoundedRect(QRectF(0, 0, 18, 16), 3.5, 3.5);
    // The mark keeps clear of the tile's edge.
    const QRectF inner(1.5, 1.5, 15, 13);
    // The inner area is 15 × 13, so a grid unit here is 15/18 wide and 13/16 high.
    p.fillPath(ChartSailGlyph::path(QRectF(0, 0, inner.width(), inner.height())).translated(inner.topLeft()),
               Qt::white);
    if (dot) {
        p.setBrush(Palette::color(PaletteColor::coral, false));
        p.setPen(QPen(Qt::white, 0.8));
        // Shrinking by half the 0.8 pen keeps the outline's outer edge within the 5 × 5 square.
        p.drawEllipse(QRectF(0.5, 0, 5, 5).adjusted(0.4, 0.4, -0.4, -0.4));
    }
    p.end();
    // Set after painting: set earlier, the painter would scale by it on top of p.scale().
    image.setDevicePixelRatio(scale);
    return image;
}

} // namespace

const QImage& menuBarImage(bool dot)
{
    static const QImage plain = makeImage(false);
    static const QImage dotted = makeImage(true);
    return dot ? dotted : plain;
}

} // namespace qf
