/*
 * Draws a borderless circle that fills its fixed square, asking the ColorRef for its actual colour
 * on each paint.
 */
#include "ui/widgets/ColorDot.h"

#include <QPainter>

namespace qf {

ColorDot::ColorDot(ColorRef colour, int diameter, QWidget* parent) : QWidget(parent), m_colour(std::move(colour))
{
    setFixedSize(diameter, diameter);
}

void ColorDot::paintEvent(QPaintEvent*)
{
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setPen(Qt::NoPen);
    painter.setBrush(m_colour.resolve());
    painter.drawEllipse(QRectF(rect()));
}

} // namespace qf
