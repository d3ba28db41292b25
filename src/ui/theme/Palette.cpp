/*
 * Resolves named colours to their light or dark values. The overloads without a dark argument ask
 * Theme at that moment, and ColorRef goes through them for palette roles, so stored results do not
 * follow an appearance change.
 */
#include "ui/theme/Palette.h"

#include "ui/theme/Theme.h"

#include <array>

namespace qf {
namespace {

struct Pair
{
    QRgb light;
    QRgb dark;
};

// Indexed by PaletteColor.
constexpr std::array<Pair, 10> kColors = {{
    {0xEDF6F9, 0x0D1B2A}, // background
    {0xE1EDF1, 0x0A1520}, // sidebar
    {0xFFFFFF, 0x1B263B}, // surface
    {0x0D1B2A, 0xE0E1DD}, // ink
    {0x2F4560, 0xAEBBCB}, // inkSecondary
    {0x006D77, 0xA3DCD6}, // teal
    {0xFFFFFF, 0x0D1B2A}, // onInk
    {0xE29578, 0xD37450}, // coral
    {0x9A4A2E, 0xD37450}, // rust
    {0x8FA1B8, 0x778DA9}, // slate
}};

} // namespace

namespace Palette {

QColor color(PaletteColor role, bool dark)
{
    const Pair& pair = kColors[static_cast<size_t>(role)];
    // fromRgb ignores the alpha bits, so table values written without them still come out opaque.
    return QColor::fromRgb(dark ? pair.dark : pair.light);
}

QColor color(PaletteColor role)
{
    return color(role, Theme::instance().dark());
}

QColor hairline(bool dark)
{
    return dark ? QColor::fromRgbF(0.47f, 0.55f, 0.66f, 0.28f) : QColor::fromRgbF(0.05f, 0.11f, 0.16f, 0.10f);
}

QColor hairline()
{
    return hairline(Theme::instance().dark());
}

QColor slateWash(bool dark)
{
    QColor c = color(PaletteColor::slate, dark);
    c.setAlphaF(0.22f);
    return c;
}

QColor slateWash()
{
    return slateWash(Theme::instance().dark());
}

QColor accent()
{
    // Spelled out instead of read from the teal role, which changes in dark mode.
    return QColor::fromRgb(0x006D77);
}

QColor onAccent()
{
    return QColor(Qt::white);
}

} // namespace Palette

QColor ColorRef::resolve() const
{
    if (const auto* role = std::get_if<PaletteColor>(&m_value)) {
        QColor c = Palette::color(*role);
        // The opacity applies to roles only; a fixed colour keeps its own alpha.
        if (m_opacity != 1.0)
            c.setAlphaF(float(m_opacity));
        return c;
    }
    return std::get<QColor>(m_value);
}

QColor ColorRef::resolve(qreal opacity) const
{
    QColor c = resolve();
    // Opacities multiply: a role held at 0.5 and resolved at 0.5 gets alpha 0.25.
    c.setAlphaF(float(c.alphaF() * opacity));
    return c;
}

} // namespace qf
