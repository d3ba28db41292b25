#pragma once

#include "ui/icons/Symbol.h"
#include "ui/theme/Palette.h"

#include <QWidget>

namespace qf {

// A symbol tinted in one colour, in a square of a fixed size. The colour is resolved when
// painting, so the icon follows the appearance.
class SymbolIcon : public QWidget
{
    Q_OBJECT

public:
    SymbolIcon(Symbol symbol, int size, ColorRef color, QWidget* parent = nullptr);

    Symbol symbol() const { return m_symbol; }
    int iconSize() const { return m_size; }
    void setColor(ColorRef color);

    QSize sizeHint() const override { return {m_size, m_size}; }

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    Symbol m_symbol;
    int m_size;
    ColorRef m_color;
};

} // namespace qf
