/*
 * Shows a symbol in a fixed square. The setters store their value and schedule a repaint, and the
 * paint event requests a pixmap for the current device pixel ratio, so moving to a denser screen
 * needs no state here.
 */
#include "ui/widgets/SymbolIcon.h"

#include <QPainter>

namespace qf {

SymbolIcon::SymbolIcon(Symbol symbol, int size, QWidget* parent) : QWidget(parent), m_symbol(symbol), m_size(size)
{
    setFixedSize(size, size);
}

SymbolIcon::SymbolIcon(Symbol symbol, int size, ColorRef color, QWidget* parent) : SymbolIcon(symbol, size, parent)
{
    m_color = color;
}

void SymbolIcon::setSymbol(Symbol symbol)
{
    if (symbol == m_symbol)
        return;
    m_symbol = symbol;
    update();
}

void SymbolIcon::setColor(ColorRef color)
{
    m_color = color;
    update();
}

void SymbolIcon::paintEvent(QPaintEvent*)
{
    QPainter p(this);
    const QColor color = m_color ? m_color->resolve() : palette().color(foregroundRole());
    p.drawPixmap(QRect(0, 0, m_size, m_size), symbolPixmap(m_symbol, m_size, color, devicePixelRatioF()));
}

} // namespace qf
