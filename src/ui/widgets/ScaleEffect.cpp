#include "ui/widgets/ScaleEffect.h"

#include <QPainter>

namespace qf {

ScaleEffect::ScaleEffect(ScaleAnchor anchor, qreal growth, QObject* parent)
    : QGraphicsEffect(parent), m_anchor(anchor), m_growth(growth)
{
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
    const qreal dx = rect.width() * m_growth + 1;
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
    QPoint offset;
    const QPixmap pixmap = sourcePixmap(Qt::LogicalCoordinates, &offset, QGraphicsEffect::NoPad);
    const QRectF source = sourceBoundingRect(Qt::LogicalCoordinates);
    const qreal x = m_anchor == ScaleAnchor::leading    ? source.left()
                    : m_anchor == ScaleAnchor::trailing ? source.right()
                                                        : source.center().x();
    const QPointF anchor(x, source.center().y());
    painter->save();
    painter->setRenderHint(QPainter::SmoothPixmapTransform);
    painter->translate(anchor);
    painter->scale(m_scale, m_scale);
    painter->translate(-anchor);
    painter->drawPixmap(offset, pixmap);
    painter->restore();
}

} // namespace qf
