#pragma once

#include "ui/theme/Palette.h"

#include <QWidget>

namespace qf {

// The small drawn marks the icon set lacks: how far a draft addresses a suggestion, and the
// plus-and-minus of a diff. Painted in one colour, like a template image.
class StatusGlyph : public QWidget
{
    Q_OBJECT

public:
    enum class Kind { dashedCircle, halfCircle, diff };

    StatusGlyph(Kind kind, int size, PaletteColor color, QWidget* parent = nullptr);

    Kind kind() const { return m_kind; }
    PaletteColor color() const { return m_color; }
    QSize sizeHint() const override { return {m_size, m_size}; }

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    Kind m_kind;
    int m_size;
    PaletteColor m_color;
};

} // namespace qf
