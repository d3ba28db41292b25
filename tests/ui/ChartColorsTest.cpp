/*
 * Checks the colour and icon choices behind the charts: the colour of a change between two values,
 * the look of a traffic source, and the cycling through a list of colours. The functions return
 * colour references, which each test resolves before comparing them with the palette. Source looks
 * are checked in both light and dark appearance.
 */
#include "support/Screenshot.h"
#include "ui/widgets/ChartColors.h"

#include <gtest/gtest.h>

namespace qf {
namespace {

QColor slateAt(qreal opacity)
{
    // Comparing QColor values includes alpha, so the expected colour sets its opacity through
    // setAlphaF rather than by a rounded integer.
    QColor c = Palette::slate();
    c.setAlphaF(float(opacity));
    return c;
}

TEST(ChartColorsTest, ChangeColorIsNeutralInsideTheFivePercentBand)
{
    // The change is measured against the size of the old value: from -100 to -90 is +10 / 100 =
    // +10 %, a rise. From 0 there is no ratio, so a move of 3 already counts as outside the band,
    // while 0 to 0 stays neutral. goodWhenUp then decides which direction is teal and which is
    // rust.
    const struct {
        double before;
        double after;
        bool goodWhenUp;
        PaletteColor colour;
    } cases[] = {
        {100, 104.99, true, PaletteColor::ink},
        {100, 95.01, false, PaletteColor::ink},
        {0, 0, true, PaletteColor::ink},
        {100, 105, true, PaletteColor::teal}, // exactly 5 % is outside the band
        {100, 95, false, PaletteColor::teal},
        {100, 95, true, PaletteColor::rust},
        {100, 105, false, PaletteColor::rust},
        {0, -3, true, PaletteColor::rust},
        {0, 3, true, PaletteColor::teal},
        {0, 3, false, PaletteColor::rust},
        {-100, -90, true, PaletteColor::teal}, // a rise from a negative base
    };
    for (const auto& c : cases) {
        SubscriptionRow row;
        row.before = c.before;
        row.after = c.after;
        row.goodWhenUp = c.goodWhenUp;
        EXPECT_EQ(changeColor(row).resolve(), Palette::color(c.colour))
            << c.before << " → " << c.after << (c.goodWhenUp ? " up" : " down");
    }
}

TEST(ChartColorsTest, SourcesTakePaletteColoursAndIconsByExactName)
{
    test::inLightAndDark([](const QString& appearance) {
        SCOPED_TRACE(appearance.toStdString());
        // Built inside the callback so that the palette is read under the appearance being tested.
        // Names match exactly: a change of case or a trailing space falls back to the look of an
        // unknown source.
        const std::pair<const char*, std::pair<QColor, Symbol>> cases[] = {
            {"App Store search", {Palette::teal(), Symbol::magnifyingGlass}},
            {"Web referrer", {Palette::coral(), Symbol::globe}},
            {"App referrer", {Palette::inkSecondary(), Symbol::appWindow}},
            {"App Store browse", {Palette::slate(), Symbol::compass}},
            {"app store search", {slateAt(0.45), Symbol::questionMark}},
            {"App Store search ", {slateAt(0.45), Symbol::questionMark}},
            {"Other", {slateAt(0.45), Symbol::questionMark}},
        };
        for (const auto& [name, look] : cases) {
            EXPECT_EQ(sourceColor(QString::fromLatin1(name)).resolve(), look.first) << name;
            EXPECT_EQ(sourceIcon(QString::fromLatin1(name)), look.second) << name;
        }
        EXPECT_EQ(otherSliceColor().resolve(), slateAt(0.45));
    });
}

TEST(ChartColorsTest, CycledColorWrapsAroundTheList)
{
    const std::vector<ColorRef>& palette = chartPalette();
    ASSERT_EQ(palette.size(), 4u);
    // The index wraps by the list's size: 5 mod 4 = 1, the second colour. With a single entry, 4
    // mod 1 = 0 gives that entry again.
    EXPECT_EQ(cycledColor(5, palette).resolve(), Palette::coral());
    EXPECT_EQ(cycledColor(0, palette).resolve(), Palette::teal());
    EXPECT_EQ(cycledColor(3, palette).resolve(), Palette::slate());
    EXPECT_EQ(cycledColor(4, {PaletteColor::rust}).resolve(), Palette::rust());
}

} // namespace
} // namespace qf
