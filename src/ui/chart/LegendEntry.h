#pragma once

#include "ui/theme/Fonts.h"
#include "ui/theme/Palette.h"

#include <QWidget>

namespace qf {

class PlainLabel;

// A chart legend's entry: a colour dot (or square swatch) beside a plain label.
class LegendEntry : public QWidget
{
    Q_OBJECT

public:
    enum class Marker { dot, swatch };

    LegendEntry(ColorRef color, const QString& text, QWidget* parent = nullptr);

    void setMarker(Marker marker, int size);
    void setColor(ColorRef color);
    PlainLabel* label() const { return m_label; }

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    ColorRef m_color;
    Marker m_marker = Marker::dot;
    int m_size = 8;
    PlainLabel* m_label;
};

} // namespace qf
