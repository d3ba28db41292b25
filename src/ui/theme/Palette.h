#pragma once

#include <QColor>

#include <variant>

namespace qf {

// The named colours of every screen. Each has a light and a dark value; which one a caller
// gets depends on Theme's dark flag at the moment of asking, so widgets ask while painting.
enum class PaletteColor { background, sidebar, surface, ink, inkSecondary, teal, onInk, coral, rust, slate };

namespace Palette {

QColor color(PaletteColor role, bool dark);
QColor color(PaletteColor role);

// 1-point borders and dividers; translucent.
QColor hairline(bool dark);
QColor hairline();

// Slate at 0.22 opacity.
QColor slateWash(bool dark);
QColor slateWash();

// The one accent colour, the same in both appearances, and the text colour on it.
QColor accent();
QColor onAccent();

inline QColor background() { return color(PaletteColor::background); }
inline QColor sidebar() { return color(PaletteColor::sidebar); }
inline QColor surface() { return color(PaletteColor::surface); }
inline QColor ink() { return color(PaletteColor::ink); }
inline QColor inkSecondary() { return color(PaletteColor::inkSecondary); }
inline QColor teal() { return color(PaletteColor::teal); }
inline QColor onInk() { return color(PaletteColor::onInk); }
inline QColor coral() { return color(PaletteColor::coral); }
inline QColor rust() { return color(PaletteColor::rust); }
inline QColor slate() { return color(PaletteColor::slate); }

} // namespace Palette

// A colour held by a widget or a chart mark: a palette role resolved when painting (so that
// an appearance change needs only a repaint), or a fixed colour.
class ColorRef
{
public:
    ColorRef(PaletteColor role) : m_value(role) {}
    // A role at an opacity, such as a faded slice colour.
    ColorRef(PaletteColor role, qreal opacity) : m_value(role), m_opacity(opacity) {}
    ColorRef(const QColor& color) : m_value(color) {}
    ColorRef(Qt::GlobalColor color) : m_value(QColor(color)) {}

    QColor resolve() const;
    QColor resolve(qreal opacity) const;

private:
    std::variant<PaletteColor, QColor> m_value;
    qreal m_opacity = 1.0;
};

} // namespace qf
