#pragma once

#include "ui/icons/Symbol.h"
#include "ui/theme/Palette.h"

#include <QWidget>

#include <optional>

namespace qf {

// A symbol tinted in one colour, in a square of a fixed size, like a template image. The colour
// is resolved when painting, so the icon follows the appearance; without one it takes the text
// colour of its own palette, matching the text beside it.
class SymbolIcon : public QWidget
{
    Q_OBJECT

public:
    SymbolIcon(Symbol symbol, int size, QWidget* parent = nullptr);
    SymbolIcon(Symbol symbol, int size, ColorRef color, QWidget* parent = nullptr);

    Symbol symbol() const { return m_symbol; }
    int iconSize() const { return m_size; }
    void setSymbol(Symbol symbol);
    void setColor(ColorRef color);
    QSize sizeHint() const override { return {m_size, m_size}; }

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    Symbol m_symbol;
    int m_size;
    std::optional<ColorRef> m_color;
};

} // namespace qf
