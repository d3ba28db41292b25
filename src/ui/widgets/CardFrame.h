#pragma once

#include "ui/theme/Palette.h"

#include <QWidget>

namespace qf {

// A rounded panel: a fill at some opacity, a 1-point hairline border just inside its edge,
// and padding around whatever layout it is given.
class CardFrame : public QWidget
{
    Q_OBJECT

public:
    CardFrame(ColorRef fill, qreal opacity, qreal radius, QWidget* parent = nullptr);

    void setFill(ColorRef fill, qreal opacity);
    void setRadius(qreal radius);
    void setBorder(bool border);
    void setPadding(int padding);
    int padding() const { return m_padding; }

    // Puts one widget inside, at the leading edge and top, with the frame's padding.
    void setContent(QWidget* content);

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    ColorRef m_fill;
    qreal m_opacity;
    qreal m_radius;
    bool m_border = true;
    int m_padding = 0;
};

// The full-width card: the width offered, content at the leading edge, no padding, the
// surface colour and a hairline border.
class Card : public CardFrame
{
    Q_OBJECT

public:
    explicit Card(qreal radius, QWidget* parent = nullptr);
};

// The highlighted card: 18 of padding on a faint teal wash, radius 18.
class TintedCard : public CardFrame
{
    Q_OBJECT

public:
    explicit TintedCard(QWidget* parent = nullptr);
};

} // namespace qf
