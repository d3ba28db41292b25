#include "ui/widgets/SymbolIcon.h"

#include <QPainter>

namespace qf {

SymbolIcon::SymbolIcon(Symbol symbol, int size, ColorRef color, QWidget* parent)
    : QWidget(parent), m_symbol(symbol), m_size(size), m_color(color)
{
    setFixedSize(size, size);
}

void SymbolIcon::setColor(ColorRef color)
{
    m_color = color;
    update();
}

void SymbolIcon::paintEvent(QPaintEvent*)
{
    QPainter p(this);
    p.drawPixmap(QRect(0, 0, m_size, m_size), symbolPixmap(m_symbol, m_size, m_color.resolve(), devicePixelRatioF()));
}

} // namespace qf
