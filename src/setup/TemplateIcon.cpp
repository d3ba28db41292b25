/*
 * Paints a single symbol into a fixed square, choosing the colour at each paint: the reference
 * given to setColor, or else the widget's own foreground colour. The setters therefore only store
 * a value and ask for a repaint.
 */
#include "setup/TemplateIcon.h"

#include <QPainter>

namespace qf {

TemplateIcon::TemplateIcon(Symbol symbol, int size, QWidget* parent) : QWidget(parent), m_symbol(symbol), m_size(size)
{
    setFixedSize(size, size);
}

void TemplateIcon::setSymbol(Symbol symbol)
{
    if (symbol == m_symbol)
        return;
    m_symbol = symbol;
    update();
}

void TemplateIcon::setColor(ColorRef color)
{
    m_color = color;
    update();
}

QSize TemplateIcon::sizeHint() const
{
    return {m_size, m_size};
}

void TemplateIcon::paintEvent(QPaintEvent*)
{
    QPainter p(this);
    const QColor color = m_color ? m_color->resolve() : palette().color(foregroundRole());
    p.drawPixmap(0, 0, symbolPixmap(m_symbol, m_size, color, devicePixelRatioF()));
}

TemplateIcon* buttonIcon(Symbol symbol, QWidget* parent)
{
    return new TemplateIcon(symbol, 14, parent);
}

} // namespace qf
