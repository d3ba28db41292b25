#pragma once

#include "ui/icons/Symbol.h"
#include "ui/theme/Palette.h"

#include <QWidget>

#include <optional>

namespace qf {

// One symbol drawn in one colour at a fixed size, like a template image: in the given colour,
// or else in the text colour of its own palette, so that it matches the text beside it.
class TemplateIcon : public QWidget
{
    Q_OBJECT

public:
    TemplateIcon(Symbol symbol, int size, QWidget* parent = nullptr);

    Symbol symbol() const { return m_symbol; }
    void setSymbol(Symbol symbol);
    void setColor(ColorRef color);

    QSize sizeHint() const override;

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    Symbol m_symbol;
    int m_size;
    std::optional<ColorRef> m_color;
};

// The small icon of button labels and icon-and-text lines: 14 by 14, in the colour of the
// text around it unless told otherwise.
TemplateIcon* buttonIcon(Symbol symbol, QWidget* parent = nullptr);

} // namespace qf
