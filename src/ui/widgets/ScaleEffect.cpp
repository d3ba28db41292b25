#include "ui/widgets/ScaleEffect.h"

#include <QPainter>
#include <QWidget>

namespace qf {

ScaleEffect::ScaleEffect(QWidget& target, ScaleAnchor anchor, qreal growth)
    : QGraphicsEffect(&target), m_target(target), m_anchor(anchor), m_growth(growth)
{
    target.setGraphicsEffect(this);
}

void ScaleEffect::setScale(qreal scale)
{
    if (qFuzzyCompare(scale, m_scale))
        return;
    m_scale = scale;
    update();
}

QRectF ScaleEffect::boundingRectFor(const QRectF& rect) const
{
    // Grown about its centre a widget passes each side by half its growth; about an edge, the
    // far side by all of it. The extra pixel holds antialiased edges.
    const qreal dx = rect.width() * m_growth * (m_anchor == ScaleAnchor::center ? 0.5 : 1.0) + 1;
    const qreal dy = rect.height() * m_growth / 2 + 1;
    return rect.adjusted(m_anchor == ScaleAnchor::leading ? 0 : -dx, -dy,
                         m_anchor == ScaleAnchor::trailing ? 0 : dx, dy);
}

void ScaleEffect::draw(QPainter* painter)
{
    if (qFuzzyCompare(m_scale, 1.0)) {
        drawSource(painter);
        return;
    }
    const QRectF source = sourceBoundingRect(Qt::LogicalCoordinates);
    const qreal x = m_anchor == ScaleAnchor::leading    ? source.left()
                    : m_anchor == ScaleAnchor::trailing ? source.right()
                                                        : source.center().x();
    const QPointF anchor(x, source.center().y());
    painter->save();
    painter->translate(anchor);
    painter->scale(m_scale, m_scale);
    painter->translate(-anchor);
    // Rendering through the painter draws the widget and its children as vectors under the
    // scale, where a scaled bitmap of them would blur their text. Inside its own effect the
    // widget paints itself plainly.
    m_target.render(painter, QPoint(), QRegion(), QWidget::DrawChildren);
    painter->restore();
}

} // namespace qf
