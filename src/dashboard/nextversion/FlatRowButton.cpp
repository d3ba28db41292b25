#include "dashboard/nextversion/FlatRowButton.h"

#include "ui/theme/Palette.h"

#include <QHBoxLayout>
#include <QPainter>
#include <QPainterPath>

namespace qf {

FlatRowButton::FlatRowButton(QWidget* parent) : QAbstractButton(parent), m_row(new QHBoxLayout(this))
{
    m_row->setContentsMargins(0, 0, 0, 0);
    setCursor(Qt::PointingHandCursor);
    setFocusPolicy(Qt::TabFocus);
}

void FlatRowButton::addWidget(QWidget* widget, int stretch)
{
    widget->setAttribute(Qt::WA_TransparentForMouseEvents);
    m_row->addWidget(widget, stretch);
}

QSize FlatRowButton::sizeHint() const
{
    return m_row->sizeHint();
}

QSize FlatRowButton::minimumSizeHint() const
{
    return m_row->minimumSize();
}

void FlatRowButton::paintEvent(QPaintEvent*)
{
    // Pressing dims the label a little; focus from the keyboard gets a faint ring.
    if (!(isDown() || hasFocus()))
        return;
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    QPainterPath shape;
    shape.addRoundedRect(QRectF(rect()).adjusted(0.5, 0.5, -0.5, -0.5), 4, 4);
    if (isDown())
        painter.fillPath(shape, Palette::hairline());
    else
        painter.strokePath(shape, QPen(Palette::accent(), 1));
}

} // namespace qf
