#pragma once

#include "ui/icons/Symbol.h"
#include "ui/theme/ButtonLook.h"
#include "ui/theme/Fonts.h"
#include "ui/theme/Palette.h"

#include <QAbstractButton>

#include <optional>

class QVariantAnimation;

namespace qf {

// A button or link that paints its own label (text, symbol or both) so that it can grow on
// hover and shrink when pressed, from its anchor. Its size hint leaves room for the growth.
class HoverButton : public QAbstractButton
{
    Q_OBJECT

public:
    enum class Variant {
        plain,     // a link: coloured text on nothing
        prominent, // accent fill, white text
        bordered,  // surface fill with a hairline border
    };

    explicit HoverButton(const QString& text = {}, QWidget* parent = nullptr);
    HoverButton(Symbol symbol, const QString& text, QWidget* parent = nullptr);

    void setSymbol(std::optional<Symbol> symbol);
    void setAnchor(ScaleAnchor anchor);
    ScaleAnchor anchor() const { return m_anchor; }
    void setVariant(Variant variant);
    void setColor(ColorRef color);
    void setFontRole(FontRole role);
    // The label's weight in place of its role's own, such as semibold for a link.
    void setFontWeight(std::optional<QFont::Weight> weight);
    // The label's content (text and icon) takes at least this width, centred in it.
    void setMinimumLabelWidth(int width);
    // How the lines of a text broken with "\n" align to each other (leading by default).
    void setLineAlignment(Qt::Alignment alignment);

    // A default button takes Return and Enter while it has the focus, as Space.
    void setDefault(bool isDefault) { m_default = isDefault; }
    bool isDefault() const { return m_default; }
    // The keyboard focus shows as a ring around the label.
    bool showsFocusRing() const { return m_focusRing && hasFocus(); }

    // The look the button is heading for, and the scale it shows now.
    ButtonLook look() const;
    qreal currentScale() const { return m_scale; }

    // The label's rectangle at scale 1, and as painted now.
    QRectF labelRect() const;
    QRectF paintedLabelRect() const;

    QSize sizeHint() const override;
    QSize minimumSizeHint() const override;

protected:
    void paintEvent(QPaintEvent* event) override;
    bool event(QEvent* event) override;
    void changeEvent(QEvent* event) override;
    void focusInEvent(QFocusEvent* event) override;
    void focusOutEvent(QFocusEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;

private:
    QFont labelFont() const;
    qreal contentWidth() const;
    int textFlags() const;
    QSizeF baseSize() const;
    QPointF anchorPoint(const QRectF& label) const;
    QMargins padding() const;
    void refresh(int durationMs);
    void updateCursor();

    std::optional<Symbol> m_symbol;
    ScaleAnchor m_anchor = ScaleAnchor::center;
    Variant m_variant = Variant::plain;
    std::optional<ColorRef> m_color;
    FontRole m_fontRole = FontRole::text;
    std::optional<QFont::Weight> m_fontWeight;
    int m_minimumLabelWidth = 0;
    Qt::Alignment m_lineAlignment = Qt::AlignLeading;
    bool m_hovered = false;
    bool m_focusRing = false; // focus that came from the keyboard
    bool m_default = false;
    qreal m_scale = 1.0;
    QVariantAnimation* m_animation;
};

} // namespace qf
