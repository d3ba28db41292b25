/*
 * Renders the symbols and the app icon into images and checks their pixels, then runs the
 * desktop-file validator on the launcher file. Symbols come from a table indexed by the Symbol
 * enum, and each must appear in the colour asked for and no other.
 */
#include "ui/icons/Symbol.h"

#include <QFile>
#include <QImage>
#include <QProcess>

#include <gtest/gtest.h>

namespace qf {
namespace {

TEST(SymbolTest, EverySymbolRendersAsATemplateInTheGivenColour)
{
    const QColor colour = QColor::fromRgb(0xD37450);
    // Takes beetle as the last enumerator. A symbol added after it has to take its place here.
    ASSERT_EQ(symbolTable().size(), size_t(Symbol::beetle) + 1);
    for (size_t i = 0; i < symbolTable().size(); ++i) {
        const SymbolInfo& info = symbolTable()[i];
        SCOPED_TRACE(info.name);
        EXPECT_EQ(size_t(info.symbol), i);
        // Exactly one of the two is set: a symbol comes either from the icon theme or from a
        // resource.
        EXPECT_NE(info.themeName == nullptr, info.resource == nullptr);
        const QImage image = symbolPixmap(info.symbol, 16, colour, 1.0).toImage().convertToFormat(QImage::Format_ARGB32);
        ASSERT_EQ(image.size(), QSize(16, 16));
        int solid = 0;
        int off = 0;
        for (int y = 0; y < 16; ++y) {
            for (int x = 0; x < 16; ++x) {
                const QColor c = image.pixelColor(x, y);
                if (c.alpha() > 128)
                    ++solid;
                // Faint pixels are skipped because premultiplied storage makes their colour
                // coarse. At alpha 64 one stored step is about 255 / 64 = 4 in colour, within the
                // tolerance of 6.
                if (c.alpha() >= 64 && (std::abs(c.red() - colour.red()) > 6 || std::abs(c.green() - colour.green()) > 6 ||
                                        std::abs(c.blue() - colour.blue()) > 6))
                    ++off;
            }
        }
        EXPECT_GT(solid, 8) << "nothing drawn: the icon theme may lack " << (info.themeName ? info.themeName : "");
        EXPECT_EQ(off, 0);
    }
}

TEST(SymbolTest, HighDensityPixmapsKeepTheirLogicalSize)
{
    const QPixmap pixmap = symbolPixmap(Symbol::gear, 14, Qt::black, 2.0);
    EXPECT_EQ(pixmap.size(), QSize(28, 28));
    // 28 device pixels at a ratio of 2 make 14 logical ones. Without the ratio in the pixmap the
    // icon would show at twice its size.
    EXPECT_EQ(pixmap.deviceIndependentSize(), QSizeF(14, 14));
}

TEST(SymbolTest, AppIconShowsAWhiteGlyphOnTeal)
{
    // The points below hold for a 64 × 64 image and this drawing; a changed glyph needs new ones.
    const QImage image = appIcon().pixmap(64, 64).toImage().convertToFormat(QImage::Format_ARGB32);
    ASSERT_EQ(image.size(), QSize(64, 64));
    EXPECT_EQ(image.pixelColor(32, 45), QColor(Qt::white)); // the hull
    EXPECT_EQ(image.pixelColor(43, 35), QColor(Qt::white)); // the sail
    EXPECT_EQ(image.pixelColor(17, 33), QColor(Qt::white)); // the first bar
    EXPECT_EQ(image.pixelColor(32, 4), QColor::fromRgb(0x006D77));
    EXPECT_EQ(image.pixelColor(0, 0).alpha(), 0); // a rounded corner
}

TEST(SymbolTest, LauncherFilePassesValidation)
{
    const QString file = QStringLiteral(QF_DATA_DIR "/com.ostwick.quillfen.desktop");
    ASSERT_TRUE(QFile::exists(file));
    QProcess validate;
    validate.start(QStringLiteral(QF_DESKTOP_FILE_VALIDATE), {file});
    // Also false when the program cannot be started, in which case there is no exit code to judge.
    ASSERT_TRUE(validate.waitForFinished(30000));
    EXPECT_EQ(validate.exitCode(), 0);
    // Both outputs must be empty, so a mere warning fails the test even with exit code 0.
    EXPECT_EQ(validate.readAll(), QByteArray());
    EXPECT_EQ(validate.readAllStandardError(), QByteArray());
}

} // namespace
} // namespace qf
