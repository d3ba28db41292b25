#pragma once

#include "ui/theme/ButtonLook.h"

#include <QGraphicsEffect>

namespace qf {

// Draws a widget with its children scaled about a point of its edge or its centre. Child
// widgets can't be scaled, so a row or an icon made of widgets grows through this. The widget
// is painted again through the scaled painter, so text and icons stay sharp at every scale.
class ScaleEffect : public QGraphicsEffect
{
    Q_OBJECT

public:
    // Sets itself as the target's effect, owned by the target. growth: the most the widget
    // grows by, such as 0.06, which its drawing area leaves room for.
    ScaleEffect(QWidget& target, ScaleAnchor anchor, qreal growth);

    void setScale(qreal scale);
    qreal scale() const { return m_scale; }

    QRectF boundingRectFor(const QRectF& rect) const override;

protected:
    void draw(QPainter* painter) override;

private:
    QWidget& m_target;
    ScaleAnchor m_anchor;
    qreal m_growth;
    qreal m_scale = 1.0;
};

} // namespace qf
