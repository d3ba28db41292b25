/*
 * Renders the demo app icons and judges them by their pixels instead of against stored images.
 * Each PNG is rendered twice to show the output is repeatable, written to the build folder, then
 * decoded to check its size, the colours of its first and last rows and where pure white occurs.
 * Names that match no symbol must give empty data.
 */
#include "demo/DemoIcon.h"

#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <QImage>

#include <cstdlib>

namespace qf {
namespace {

// Allows each channel to be off by one for rounding, and ignores alpha. 0x52B69A splits into 82,
// 182 and 154, so a pixel of 81, 183, 154 passes.
bool near(QRgb pixel, quint32 colour)
{
    return std::abs(qRed(pixel) - int((colour >> 16) & 0xFF)) <= 1 &&
           std::abs(qGreen(pixel) - int((colour >> 8) & 0xFF)) <= 1 && std::abs(qBlue(pixel) - int(colour & 0xFF)) <= 1;
}

// Renders the three icons into the build folder for review, and checks the frame, the gradient
// and the white glyph.
TEST(DemoIconTest, ThreeIcons)
{
    const struct {
        const char* symbol;
        quint32 top, bottom;
    } icons[] = {{"leaf", 0x52B69A, 0x1E6091}, {"wand-and-stars", 0x7B6CF6, 0x2A2F6F}, {"percent", 0xF4A261, 0xE76F51}};
    QDir().mkpath(QStringLiteral(QF_DEMO_ICON_DIR));
    for (const auto& icon : icons) {
        SCOPED_TRACE(icon.symbol);
        const QByteArray png = renderDemoIcon(QLatin1String(icon.symbol), icon.top, icon.bottom);
        ASSERT_FALSE(png.isEmpty());
        EXPECT_EQ(png, renderDemoIcon(QLatin1String(icon.symbol), icon.top, icon.bottom));
        QFile out(QStringLiteral(QF_DEMO_ICON_DIR "/") + QLatin1String(icon.symbol) + QStringLiteral(".png"));
        ASSERT_TRUE(out.open(QIODevice::WriteOnly));
        out.write(png);

        QImage image;
        ASSERT_TRUE(image.loadFromData(png, "PNG"));
        ASSERT_EQ(image.size(), QSize(288, 288));
        // Samples ten columns, from 0 to 279, on the top and bottom rows.
        for (int x = 0; x < 288; x += 31) {
            EXPECT_TRUE(near(image.pixel(x, 0), icon.top)) << x;
            EXPECT_TRUE(near(image.pixel(x, 287), icon.bottom)) << x;
        }
        int white = 0;
        for (int y = 72; y < 216; ++y)
            for (int x = 72; x < 216; ++x)
                white += image.pixel(x, y) == qRgb(255, 255, 255) ? 1 : 0;
        // The middle square has 20736 pixels, so more than 2073 must be pure white.
        EXPECT_GT(white, 144 * 144 / 10);
        int outside = 0;
        for (int y = 0; y < 288; ++y)
            for (int x = 0; x < 288; ++x)
                if ((x < 64 || x >= 224 || y < 64 || y >= 224) && image.pixel(x, y) == qRgb(255, 255, 255))
                    ++outside;
        // The glyph may spill up to 8 pixels past the middle square, but no pure white may lie
        // beyond that.
        EXPECT_EQ(outside, 0);
    }
}

TEST(DemoIconTest, UnknownSymbolGivesNothing)
{
    EXPECT_TRUE(renderDemoIcon(QStringLiteral("no-such-symbol"), 0, 0xFFFFFF).isEmpty());
    // "leaf" is a valid symbol, but a path leading to it must not be accepted as a name.
    EXPECT_TRUE(renderDemoIcon(QStringLiteral("../icons/leaf"), 0, 0xFFFFFF).isEmpty());
    EXPECT_TRUE(renderDemoIcon(QString(), 0, 0xFFFFFF).isEmpty());
}

} // namespace
} // namespace qf
