/*
 * Holds the theme to fixed numbers: colours in light and dark, the translucent hairline, font
 * sizes and weights, and the look of buttons under pointer and press. Colours can be asked for
 * with an explicit appearance, which needs no theme state, or without one, as the surface is in
 * the switching test, where the single Theme object decides. That test changes the shared object
 * and the application palette with it, and puts light back before it ends.
 */
#include "ui/theme/ButtonLook.h"
#include "ui/theme/Fonts.h"
#include "ui/theme/Palette.h"
#include "ui/theme/Theme.h"

#include <QApplication>
#include <QFontInfo>
#include <QFontMetricsF>
#include <QSignalSpy>

#include <gtest/gtest.h>

namespace qf {
namespace {

TEST(ThemeTest, PaletteHasEachColourInBothAppearances)
{
    const struct
    {
        PaletteColor role;
        // Written without alpha: QColor::fromRgb ignores the top byte of a QRgb and gives an
        // opaque colour.
        QRgb light;
        QRgb dark;
    } cases[] = {
        {PaletteColor::background, 0xEDF6F9, 0x0D1B2A}, {PaletteColor::sidebar, 0xE1EDF1, 0x0A1520},
        {PaletteColor::surface, 0xFFFFFF, 0x1B263B},    {PaletteColor::ink, 0x0D1B2A, 0xE0E1DD},
        {PaletteColor::inkSecondary, 0x2F4560, 0xAEBBCB}, {PaletteColor::teal, 0x006D77, 0xA3DCD6},
        {PaletteColor::onInk, 0xFFFFFF, 0x0D1B2A},      {PaletteColor::coral, 0xE29578, 0xD37450},
        {PaletteColor::rust, 0x9A4A2E, 0xD37450},       {PaletteColor::slate, 0x8FA1B8, 0x778DA9},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(int(c.role));
        EXPECT_EQ(Palette::color(c.role, false), QColor::fromRgb(c.light));
        EXPECT_EQ(Palette::color(c.role, true), QColor::fromRgb(c.dark));
    }
    // Two roles that differ in light share one value in dark, so a change to one dark value must
    // be made to both.
    EXPECT_EQ(Palette::color(PaletteColor::coral, true), Palette::color(PaletteColor::rust, true));
    EXPECT_EQ(Palette::accent(), QColor::fromRgb(0x006D77));
    EXPECT_EQ(Palette::onAccent(), QColor(Qt::white));
}

TEST(ThemeTest, HairlineIsTranslucentInBothAppearances)
{
    const QColor light = Palette::hairline(false);
    const QColor dark = Palette::hairline(true);
    // Rounding to 8 bits moves a channel by up to half of 1/255, about 0.00196, which the
    // tolerance just covers.
    EXPECT_NEAR(light.redF(), 0.05, 0.002);
    EXPECT_NEAR(light.greenF(), 0.11, 0.002);
    EXPECT_NEAR(light.blueF(), 0.16, 0.002);
    EXPECT_NEAR(light.alphaF(), 0.10, 0.002);
    EXPECT_NEAR(dark.redF(), 0.47, 0.002);
    EXPECT_NEAR(dark.greenF(), 0.55, 0.002);
    EXPECT_NEAR(dark.blueF(), 0.66, 0.002);
    EXPECT_NEAR(dark.alphaF(), 0.28, 0.002);
    EXPECT_NEAR(Palette::slateWash(false).alphaF(), 0.22, 0.002);
}

TEST(ThemeTest, SwitchingToDarkSignalsOnceAndRebuildsTheApplicationPalette)
{
    Theme& theme = Theme::instance();
    // The counts below assume a light start; a test that left the theme dark would upset them.
    ASSERT_FALSE(theme.dark());
    QSignalSpy spy(&theme, &Theme::darkChanged);
    theme.setDark(true);
    // Setting the appearance it already has must not signal again, or listeners would restyle for
    // nothing.
    theme.setDark(true);
    EXPECT_EQ(spy.count(), 1);
    EXPECT_EQ(QApplication::palette().color(QPalette::Window), QColor::fromRgb(0x0D1B2A));
    // Asked without an appearance, so it must follow the switch just made.
    EXPECT_EQ(Palette::surface(), QColor::fromRgb(0x1B263B));
    EXPECT_EQ(QApplication::palette().color(QPalette::Highlight), QColor::fromRgb(0xA3DCD6));
    // Tests the way back and also restores the shared theme for whatever runs next.
    theme.setDark(false);
    // The spy keeps counting from the start: one signal for dark, one for light.
    EXPECT_EQ(spy.count(), 2);
    EXPECT_EQ(QApplication::palette().color(QPalette::Window), QColor::fromRgb(0xEDF6F9));
    EXPECT_EQ(QApplication::palette().color(QPalette::PlaceholderText), QColor::fromRgb(0x2F4560));
}

TEST(ThemeTest, FiguresUseDigitsOfOneWidth)
{
    for (const QFont& font : {Fonts::figure(), Fonts::tabular(FontRole::detail), Fonts::tabular(FontRole::display)}) {
        SCOPED_TRACE(font.pixelSize());
        const QFontMetricsF fm(font);
        // In many fonts the 1 is narrower than the 0. Each digit is held to the width of 0, so a
        // figure does not shift as its value changes.
        for (const QChar digit : QStringLiteral("123456789"))
            EXPECT_DOUBLE_EQ(fm.horizontalAdvance(digit), fm.horizontalAdvance(QLatin1Char('0')));
    }
    // QFontInfo reports the font really in use, not the one requested, so this fails on a system
    // without DejaVu Sans.
    EXPECT_EQ(QFontInfo(Fonts::figure()).family(), QStringLiteral("DejaVu Sans"));
    EXPECT_EQ(Fonts::figure().pixelSize(), 22);
    EXPECT_EQ(Fonts::figure().weight(), QFont::Bold);
    EXPECT_EQ(Fonts::display().pixelSize(), 28);
    EXPECT_EQ(Fonts::sectionTitle().weight(), QFont::DemiBold);
    EXPECT_EQ(Fonts::detail().pixelSize(), 11);
}

TEST(ThemeTest, HoverLookFollowsHoverPressEnabledAndReducedMotion)
{
    // The cases fix which state wins. Disabled overrides hover and fades to 0.5, and a press
    // overrides hover in scale. Under reduced motion the scale stays at 1, so a press shows as an
    // opacity of 0.7 instead.
    const struct
    {
        const char* name;
        bool hovered, pressed, enabled, reduced;
        double scale, opacity;
    } cases[] = {
        {"hovered and enabled", true, false, true, false, 1.06, 1.0},
        {"pressed", true, true, true, false, 0.97, 1.0},
        {"disabled and hovered", true, false, false, false, 1.0, 0.5},
        {"reduce motion and pressed", true, true, true, true, 1.0, 0.7},
        {"reduce motion and hovered", true, false, true, true, 1.0, 1.0},
        {"at rest", false, false, true, false, 1.0, 1.0},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const ButtonLook look = hoverLook(c.hovered, c.pressed, c.enabled, c.reduced);
        EXPECT_DOUBLE_EQ(look.scale, c.scale);
        EXPECT_DOUBLE_EQ(look.opacity, c.opacity);
        // This look does not move the button in any state; lifting belongs to liftLook.
        EXPECT_DOUBLE_EQ(look.offsetY, 0);
    }
}

TEST(ThemeTest, LiftLookGrowsAndLiftsUnlessMotionIsReduced)
{
    const struct
    {
        const char* name;
        bool hovered, pressed, reduced;
        // In order: scale, opacity and vertical offset, where −2 is two up. Pressing a hovered
        // button changes the scale from 1.04 to 0.97 but keeps the lift, so it does not drop under
        // the pointer.
        ButtonLook look;
    } cases[] = {
        {"hovered", true, false, false, {1.04, 1.0, -2}},
        {"hovered under reduce motion", true, false, true, {1.0, 1.0, 0}},
        {"pressed under reduce motion", false, true, true, {1.0, 0.7, 0}},
        {"pressed", true, true, false, {0.97, 1.0, -2}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(liftLook(c.hovered, c.pressed, c.reduced), c.look);
    }
}

} // namespace
} // namespace qf
