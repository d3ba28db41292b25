/*
 * Builds the fonts of the text roles from one list of pixel sizes and weights. The starting family
 * varies: the application's font, a fixed family for figures, or the system's fixed-pitch font.
 */
#include "ui/theme/Fonts.h"

#include <QFontDatabase>
#include <QGuiApplication>

namespace qf::Fonts {
namespace {

struct RoleSpec
{
    int pixels;
    QFont::Weight weight;
};

RoleSpec spec(FontRole role)
{
    switch (role) {
    case FontRole::display:
        return {28, QFont::Bold};
    case FontRole::titleBold:
    case FontRole::figure:
        return {22, QFont::Bold};
    case FontRole::sectionTitle:
        return {15, QFont::DemiBold};
    case FontRole::text:
        return {13, QFont::Normal};
    case FontRole::detail:
        return {11, QFont::Normal};
    }
    return {13, QFont::Normal};
}

QFont sized(QFont f, FontRole role)
{
    const RoleSpec s = spec(role);
    f.setPixelSize(s.pixels);
    f.setWeight(s.weight);
    return f;
}

} // namespace

int pixelSize(FontRole role)
{
    return spec(role).pixels;
}

QFont font(FontRole role)
{
    if (role == FontRole::figure)
        return tabular(role);
    // The application font is read on each call, so fonts made earlier do not follow a later
    // change.
    return sized(QGuiApplication::font(), role);
}

QFont tabular(FontRole role)
{
    QFont f(QStringLiteral("DejaVu Sans"));
    // The hint steers Qt to another sans-serif when the named family is not installed.
    f.setStyleHint(QFont::SansSerif);
    return sized(f, role);
}

QFont monospace(FontRole role)
{
    QFont f = QFontDatabase::systemFont(QFontDatabase::FixedFont);
    // Only the size comes from the role; the weight stays the system font's.
    f.setPixelSize(spec(role).pixels);
    return f;
}

} // namespace qf::Fonts
