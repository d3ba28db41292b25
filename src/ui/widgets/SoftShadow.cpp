/*
 * Paints a shadow by drawing the shape into an offscreen mask, blurring the mask's alpha, tinting
 * it and drawing the result at the offset. The mask is sized in device pixels while the shape and
 * offset are in the painter's units, so the pixel ratio enters at each crossing between the two.
 */
#include "ui/widgets/SoftShadow.h"

#include <QImage>
#include <QPainter>
#include <QPaintDevice>

#include <cmath>
#include <vector>

namespace qf {
namespace {

// One pass of a box blur over the alpha channel, along rows or columns.
void boxBlur(QImage& image, int radius, bool horizontal)
{
    const int w = image.width();
    const int h = image.height();
    const int lines = horizontal ? h : w;
    const int length = horizontal ? w : h;
    std::vector<int> alpha(static_cast<size_t>(length));
    for (int line = 0; line < lines; ++line) {
        auto pixel = [&](int i) -> QRgb* {
            return horizontal ? reinterpret_cast<QRgb*>(image.scanLine(line)) + i
                              : reinterpret_cast<QRgb*>(image.scanLine(i)) + line;
        };
        // The line's alphas are copied first because pixels are overwritten in place while the
        // window still has to subtract their old values.
        for (int i = 0; i < length; ++i)
            alpha[size_t(i)] = qAlpha(*pixel(i));
        // A running sum makes the cost independent of the radius, and pixels past the ends count
        // as transparent. With radius 1, alphas 0, 255, 255 give sums 255, 510, 510 and so 85,
        // 170, 170.
        int sum = 0;
        for (int i = -radius; i <= radius; ++i)
            sum += (i >= 0 && i < length) ? alpha[size_t(i)] : 0;
        const int window = 2 * radius + 1;
        for (int i = 0; i < length; ++i) {
            const int a = sum / window;
            *pixel(i) = qRgba(0, 0, 0, a);
            const int out = i - radius;
            const int in = i + radius + 1;
            sum -= (out >= 0) ? alpha[size_t(out)] : 0;
            sum += (in < length) ? alpha[size_t(in)] : 0;
        }
    }
}

} // namespace

void paintSoftShadow(QPainter& painter, const QPainterPath& shape, const QColor& color, qreal opacity, qreal blur,
                     QPointF offset)
{
    if (shape.isEmpty())
        return;
    const qreal dpr = painter.device() ? painter.device()->devicePixelRatioF() : 1.0;
    // Three passes spread the shape by about 1.5 times the blur, so this margin keeps the fade
    // from being cut off. A blur of 8 at ratio 2 has radius 8, reaching 24 pixels or 12 units,
    // inside a margin of 17.
    const qreal margin = std::ceil(blur * 2) + 1;
    const QRectF area = shape.boundingRect().adjusted(-margin, -margin, margin, margin);
    QImage mask(qMax(1, int(std::ceil(area.width() * dpr))), qMax(1, int(std::ceil(area.height() * dpr))),
                QImage::Format_ARGB32);
    mask.fill(Qt::transparent);
    {
        QPainter m(&mask);
        m.setRenderHint(QPainter::Antialiasing);
        m.scale(dpr, dpr);
        m.translate(-area.topLeft());
        m.fillPath(shape, Qt::black);
    }
    // Three box passes come close to a Gaussian of the same radius.
    const int radius = qMax(0, int(std::lround(blur * dpr / 2)));
    if (radius > 0) {
        for (int pass = 0; pass < 3; ++pass) {
            boxBlur(mask, radius, true);
            boxBlur(mask, radius, false);
        }
    }
    QImage tinted(mask.size(), QImage::Format_ARGB32_Premultiplied);
    tinted.fill(Qt::transparent);
    {
        QPainter t(&tinted);
        t.drawImage(0, 0, mask);
        // SourceIn replaces the mask's black with the colour and scales the colour's alpha by the
        // mask's.
        t.setCompositionMode(QPainter::CompositionMode_SourceIn);
        t.fillRect(tinted.rect(), color);
    }
    tinted.setDevicePixelRatio(dpr);
    painter.save();
    painter.setOpacity(painter.opacity() * opacity);
    painter.drawImage(area.topLeft() + offset, tinted);
    painter.restore();
}

} // namespace qf
