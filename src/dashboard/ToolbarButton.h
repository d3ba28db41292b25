#pragma once

#include "ui/widgets/HoverButton.h"

#include <QMargins>

namespace qf {

// A hover button of the main window's toolbar: an icon of a given size that can turn about its
// centre, then an optional text, inside padding, on a capsule when it has a fill.
class ToolbarButton : public HoverButton
{
    Q_OBJECT

public:
    ToolbarButton(Symbol symbol, int iconSize, const QString& text, QWidget* parent = nullptr);

    // The colour of the icon and the text.
    void setInk(ColorRef ink);
    void setPadding(const QMargins& padding);
    // A fill behind the label, as a capsule; none leaves it clear.
    void setFill(std::optional<ColorRef> fill);
    // The label's font; tabular figures keep a changing count from shifting.
    void setLabelFont(const QFont& font);
    int iconSize() const { return m_iconSize; }
    Symbol symbol() const { return m_symbol; }
    void setIcon(Symbol symbol);

    QSize sizeHint() const override;
    QSize minimumSizeHint() const override { return sizeHint(); }

protected:
    void paintEvent(QPaintEvent* event) override;
    // Degrees the icon is turned by when painted.
    virtual qreal iconAngle() const { return 0; }
    QSizeF labelSize() const;

private:
    Symbol m_symbol;
    int m_iconSize;
    QMargins m_padding;
    ColorRef m_ink = PaletteColor::ink;
    std::optional<ColorRef> m_fill;
    std::optional<QFont> m_font;
};

} // namespace qf
