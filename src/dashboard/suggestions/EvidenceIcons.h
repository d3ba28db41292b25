#pragma once

#include "ui/theme/Palette.h"

#include <QPixmap>
#include <QWidget>

namespace qf {

// The icons of the evidence views that the shared symbol set does not hold.
enum class EvidenceIcon {
    padlockOpen,
    arrowsClockwise,
    handHeart,
    shieldCheck,
    arrowCounterClockwise,
    checkCircle,
    star,
    megaphone,
    gift,
    minusCircle,
    warningCircle,
    clockArrow,
    // The kinds of suggestion.
    translation,
    speechBubble,
    letterCase,
};

// A name for tests and logs ("gift").
QString evidenceIconName(EvidenceIcon icon);

// The icon's coverage in one colour, like a template image.
QPixmap evidenceIconPixmap(EvidenceIcon icon, int size, const QColor& color, qreal devicePixelRatio);

// An icon in a square of fixed size, its colour resolved when painting.
class EvidenceIconView : public QWidget
{
    Q_OBJECT

public:
    EvidenceIconView(EvidenceIcon icon, int size, ColorRef color, QWidget* parent = nullptr);

    EvidenceIcon icon() const { return m_icon; }
    ColorRef color() const { return m_color; }
    QSize sizeHint() const override { return {m_size, m_size}; }

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    EvidenceIcon m_icon;
    int m_size;
    ColorRef m_color;
};

} // namespace qf
