#pragma once

#include "ui/theme/ButtonLook.h"
#include "ui/theme/Palette.h"

#include <QAbstractButton>

class QVariantAnimation;

namespace qf {

// A tile or row that lifts and grows on hover. Child widgets cannot be scaled, so the button
// paints its frame scaled and raised itself, while its content (a widget to put a layout on)
// only moves up with it. The frame leaves room around itself for the growth.
class LiftButton : public QAbstractButton
{
    Q_OBJECT

public:
    explicit LiftButton(QWidget* parent = nullptr);

    // The widget that holds the tile's content; clicks on it reach the button.
    QWidget* content() const { return m_content; }

    void setRadius(qreal radius);
    void setFill(ColorRef fill, qreal opacity = 1.0);

    ButtonLook look() const;
    ButtonLook currentLook() const { return m_current; }

    // The frame at rest, without growth or lift.
    QRectF restingFrame() const;

    QSize sizeHint() const override;
    QSize minimumSizeHint() const override;
    bool hasHeightForWidth() const override;
    int heightForWidth(int width) const override;

protected:
    void paintEvent(QPaintEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;
    bool event(QEvent* event) override;
    void focusInEvent(QFocusEvent* event) override;
    void focusOutEvent(QFocusEvent* event) override;

private:
    QMargins growthMargins(QSize size) const;
    void refresh(int durationMs);
    void placeContent();

    QWidget* m_content;
    qreal m_radius = 12;
    ColorRef m_fill = PaletteColor::surface;
    qreal m_fillOpacity = 1.0;
    bool m_hovered = false;
    bool m_focusRing = false; // focus that came from the keyboard
    ButtonLook m_current;
    ButtonLook m_from;
    ButtonLook m_to;
    QVariantAnimation* m_animation;
};

} // namespace qf
