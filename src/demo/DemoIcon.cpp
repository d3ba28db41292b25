/*
 * Draws an icon in memory: it loads the symbol from the application's resources, paints the
 * gradient, centres the symbol on it and encodes the result as PNG. Each stage that can fail ends
 * the work with an empty array, so a caller has one case to check.
 */
#include "demo/DemoIcon.h"

#include <QBuffer>
#include <QColor>
#include <QFile>
#include <QImage>
#include <QLinearGradient>
#include <QPainter>
#include <QSvgRenderer>

namespace qf {

namespace {

constexpr int kScale = 4;
constexpr int kFramePoints = 72;
constexpr int kSymbolPoints = 36;

QColor rgb(quint32 value)
{
    // Takes the bytes from high to low: 0x336699 gives red 51, green 102, blue 153.
    return QColor(int((value >> 16) & 0xFF), int((value >> 8) & 0xFF), int(value & 0xFF));
}

} // namespace

QByteArray renderDemoIcon(const QString& symbol, quint32 top, quint32 bottom)
{
    // Names come from our own tables, but never let one reach outside the icon folder.
    if (symbol.isEmpty() || symbol.contains(QLatin1Char('/')))
        return {};
    QFile file(QStringLiteral(":/demo/icons/") + symbol + QStringLiteral(".svg"));
    if (!file.open(QIODevice::ReadOnly))
        return {};
    QSvgRenderer renderer(file.readAll());
    if (!renderer.isValid())
        return {};

    const int side = kFramePoints * kScale;
    QImage image(side, side, QImage::Format_ARGB32_Premultiplied);
    if (image.isNull())
        return {};
    {
        // The painter lives in its own scope because it must finish with the image before the
        // image is saved.
        QPainter painter(&image);
        painter.setRenderHint(QPainter::Antialiasing);
        QLinearGradient gradient(0, 0, 0, side);
        gradient.setColorAt(0, rgb(top));
        gradient.setColorAt(1, rgb(bottom));
        painter.fillRect(image.rect(), gradient);

        const double box = kSymbolPoints * kScale;
        // The symbol keeps its proportions inside a box of 144 pixels. One of natural size 24 × 12
        // becomes 144 × 72 and starts at x = 72, y = 108. Without a usable natural size it fills
        // the whole box.
        const QSizeF natural = renderer.defaultSize();
        QSizeF fitted(box, box);
        if (natural.width() > 0 && natural.height() > 0)
            fitted = natural.scaled(box, box, Qt::KeepAspectRatio);
        const QRectF target((side - fitted.width()) / 2, (side - fitted.height()) / 2, fitted.width(),
                            fitted.height());
        renderer.render(&painter, target);
    }

    QByteArray bytes;
    QBuffer buffer(&bytes);
    if (!buffer.open(QIODevice::WriteOnly) || !image.save(&buffer, "PNG"))
        return {};
    return bytes;
}

} // namespace qf
