/*
 * Draws a faint ring with a tinted arc over it, turned by a timer that runs only while the widget
 * is shown. Each tick moves the angle and asks for a repaint.
 */
#include "dashboard/BusySpinner.h"

#include "ui/theme/Motion.h"
#include "ui/theme/Palette.h"

#include <QPainter>
#include <QTimer>

namespace qf {

BusySpinner::BusySpinner(int size, QWidget* parent) : QWidget(parent), m_size(size), m_timer(new QTimer(this))
{
    setObjectName(QStringLiteral("busySpinner"));
    setFixedSize(size, size);
    setAccessibleName(QStringLiteral("Loading"));
    m_timer->setInterval(16);
    connect(m_timer, &QTimer::timeout, this, [this] {
        // Six degrees every 16 ms make a full turn in 60 ticks, about a second; 354 wraps to 0.
        m_angle = (m_angle + 6) % 360;
        update();
    });
}

void BusySpinner::showEvent(QShowEvent* event)
{
    QWidget::showEvent(event);
    // Under reduce motion the arc stands still.
    if (!Motion::reduced())
        m_timer->start();
}

void BusySpinner::hideEvent(QHideEvent* event)
{
    QWidget::hideEvent(event);
    m_timer->stop();
}

void BusySpinner::paintEvent(QPaintEvent*)
{
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    const qreal stroke = m_size / 9.0;
    const QRectF ring = QRectF(rect()).adjusted(stroke, stroke, -stroke, -stroke);
    painter.setPen(QPen(Palette::hairline(), stroke));
    painter.drawEllipse(ring);
    QPen arc(Palette::teal(), stroke);
    arc.setCapStyle(Qt::RoundCap);
    painter.setPen(arc);
    // Qt counts in sixteenths of a degree, anticlockwise from three o'clock, so the minus makes
    // the arc turn clockwise: angle 90 starts it at six o'clock.
    painter.drawArc(ring, -m_angle * 16, 100 * 16);
}

} // namespace qf
