/*
 * Paints a square mark of fixed size in one palette colour. Each paint derives the stroke and the
 * drawing box from the size and then draws the shape of the kind, so nothing is kept between
 * paints.
 */
#include "dashboard/nextversion/StatusGlyph.h"

#include <QPainter>
#include <QPainterPath>

namespace qf {

StatusGlyph::StatusGlyph(Kind kind, int size, PaletteColor color, QWidget* parent)
    : QWidget(parent), m_kind(kind), m_size(size), m_color(color)
{
    setFixedSize(size, size);
}

void StatusGlyph::paintEvent(QPaintEvent*)
{
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    const QColor color = Palette::color(m_color);
    // A tenth of the size but at least 1.2: size 14 gives 1.4, size 10 gives 1.2. The box is inset
    // by a full stroke, so the outline isn't cut off at the widget's edge.
    const qreal stroke = std::max<qreal>(1.2, m_size / 10.0);
    const QRectF box = QRectF(0, 0, m_size, m_size).adjusted(stroke, stroke, -stroke, -stroke);
    QPen pen(color, stroke, Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin);
    switch (m_kind) {
    case Kind::dashedCircle:
        pen.setDashPattern({1.6, 1.6});
        painter.setPen(pen);
        painter.drawEllipse(box);
        break;
    case Kind::halfCircle: {
        painter.setPen(pen);
        painter.drawEllipse(box);
        QPainterPath half;
        half.moveTo(box.center());
        // Qt counts angles counterclockwise from three o'clock, so 180 degrees from the top fill
        // the left half.
        half.arcTo(box, 90, 180);
        half.closeSubpath();
        painter.fillPath(half, color);
        break;
    }
    case Kind::diff: {
        painter.setPen(pen);
        const qreal s = m_size;
        // A plus over a minus.
        painter.drawLine(QPointF(s * 0.25, s * 0.3), QPointF(s * 0.75, s * 0.3));
        painter.drawLine(QPointF(s * 0.5, s * 0.08), QPointF(s * 0.5, s * 0.52));
        painter.drawLine(QPointF(s * 0.25, s * 0.82), QPointF(s * 0.75, s * 0.82));
        break;
    }
    }
}

} // namespace qf
