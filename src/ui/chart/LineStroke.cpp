#include "ui/chart/LineStroke.h"

#include "ui/chart/ChartGeometry.h"

#include <QByteArray>
#include <QImage>
#include <QPainter>
#include <QPainterPath>

#include <algorithm>
#include <cmath>
#include <list>

namespace qf {
namespace {

// Shorter lines stroke quickly enough; an image would cost more than it saves.
constexpr size_t kKeptFrom = 48;
// Lines of the charts on screen at once, with room for a page rebuilt over the old one, and
// a bound on their memory for large windows.
constexpr size_t kKeptLines = 8;
constexpr qsizetype kKeptBytes = 24 * 1024 * 1024;
// A line reaching far beyond its chart is stroked directly: its image would be mostly unseen.
constexpr qint64 kMostPixels = 4 * 1024 * 1024;

struct KeptLine
{
    QByteArray key;
    QPointF origin; // the image's top left, in the painter's coordinates
    QImage image;
};

template <class T>
void append(QByteArray& key, const T& value)
{
    key.append(reinterpret_cast<const char*>(&value), sizeof value);
}

QByteArray lineKey(const std::vector<QPointF>& points, bool monotone, const QPen& pen, qreal dpr)
{
    QByteArray key;
    key.reserve(qsizetype(points.size() * sizeof(QPointF) + 64));
    append(key, dpr);
    append(key, monotone);
    append(key, pen.widthF());
    append(key, pen.color().rgba64());
    append(key, pen.capStyle());
    append(key, pen.joinStyle());
    for (const QPointF& point : points)
        append(key, point);
    return key;
}

bool wholeDevicePixels(qreal value, qreal dpr)
{
    const qreal device = value * dpr;
    return std::abs(device - std::round(device)) < 1e-6;
}

} // namespace

void strokeLine(QPainter& painter, const std::vector<QPointF>& points, bool monotone, const QPen& pen)
{
    const qreal dpr = painter.device() ? painter.device()->devicePixelRatioF() : 1.0;
    // Only where the image's pixels fall on the device's pixels one to one.
    const QTransform device = painter.deviceTransform();
    const bool keepable = points.size() >= kKeptFrom && painter.device() && pen.brush().style() == Qt::SolidPattern &&
                          painter.testRenderHint(QPainter::Antialiasing) &&
                          painter.compositionMode() == QPainter::CompositionMode_SourceOver &&
                          device.type() <= QTransform::TxScale && qFuzzyCompare(device.m11(), dpr) &&
                          qFuzzyCompare(device.m22(), dpr) && wholeDevicePixels(device.dx(), 1) &&
                          wholeDevicePixels(device.dy(), 1);
    if (!keepable) {
        painter.strokePath(linePath(points, monotone), pen);
        return;
    }

    thread_local std::list<KeptLine> kept;
    QByteArray key = lineKey(points, monotone, pen, dpr);
    auto found = std::find_if(kept.begin(), kept.end(), [&key](const KeptLine& line) { return line.key == key; });
    if (found == kept.end()) {
        const QPainterPath path = linePath(points, monotone);
        // Room for the pen and its antialiased edge around the curve's control points, which
        // hold the whole curve.
        const qreal margin = pen.widthF() / 2 + 2;
        const QRectF bounds = path.controlPointRect().adjusted(-margin, -margin, margin, margin);
        const QPointF origin(std::floor(bounds.left() * dpr) / dpr, std::floor(bounds.top() * dpr) / dpr);
        const double width = std::ceil((bounds.right() - origin.x()) * dpr);
        const double height = std::ceil((bounds.bottom() - origin.y()) * dpr);
        if (!(width * height <= double(kMostPixels))) {
            painter.strokePath(path, pen);
            return;
        }
        const QSize pixels{int(width), int(height)};
        QImage image(pixels.expandedTo(QSize(1, 1)), QImage::Format_ARGB32_Premultiplied);
        image.setDevicePixelRatio(dpr);
        image.fill(Qt::transparent);
        {
            QPainter p(&image);
            p.setRenderHint(QPainter::Antialiasing, true);
            p.translate(-origin);
            p.strokePath(path, pen);
        }
        kept.push_front(KeptLine{std::move(key), origin, std::move(image)});
        qsizetype bytes = 0;
        for (const KeptLine& line : kept)
            bytes += line.image.sizeInBytes();
        while (kept.size() > 1 && (kept.size() > kKeptLines || bytes > kKeptBytes)) {
            bytes -= kept.back().image.sizeInBytes();
            kept.pop_back();
        }
        found = kept.begin();
    } else if (found != kept.begin()) {
        kept.splice(kept.begin(), kept, found);
        found = kept.begin();
    }
    painter.drawImage(found->origin, found->image);
}

} // namespace qf
