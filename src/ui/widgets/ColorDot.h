#pragma once

#include "ui/theme/Palette.h"

#include <QWidget>

namespace qf {

// A filled circle, as the mark of a legend row. The colour resolves at paint time, so an
// appearance change needs only a repaint.
class ColorDot : public QWidget
{
public:
    ColorDot(ColorRef colour, int diameter, QWidget* parent = nullptr);

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    ColorRef m_colour;
};

} // namespace qf
