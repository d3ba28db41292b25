/*
 * Checks the icon shown for an app: its stored image when that can be decoded, otherwise a
 * coloured placeholder with the initials of its name. Initials and colour are tested as plain
 * functions of the name, the widget by painting it into an image and reading pixels. The last test
 * saves pictures in light and dark appearance for people to look at and compares nothing.
 */
#include "store/Entities.h"
#include "ui/widgets/AppIcon.h"

#include <QBuffer>
#include <QHBoxLayout>
#include <QImage>
#include <QTest>

#include <support/Screenshot.h>

#include <gtest/gtest.h>

namespace qf {
namespace {

TrackedApp appNamed(const QString& name, std::optional<QByteArray> iconData = std::nullopt)
{
    TrackedApp app(QStringLiteral("1"), QStringLiteral("com.example.app"), name);
    app.iconData = std::move(iconData);
    return app;
}

// Gives the bytes of a plain image in the named format. The format has to be passed to save(),
// since a buffer has no file name to take it from.
QByteArray encoded(const QColor& colour, const char* format)
{
    QImage image(64, 64, QImage::Format_RGB32);
    image.fill(colour);
    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    image.save(&buffer, format);
    return bytes;
}

// The first two words that begin with a letter give the initials, in upper case. Words beginning
// with a digit are passed over, so "2 Fast furious Cars" gives FF and "123 456" nothing; extra
// spaces don't count as words.
TEST(AppIconTest, Initials)
{
    const struct {
        const char* name;
        const char* initials;
    } cases[] = {
        {"Weather Log", "WL"},
        {"habit", "H"},
        {"123 456", ""},
        {"  a  b c", "AB"},
        {"2 Fast furious Cars", "FF"},
        {"", ""},
        {"élan vital", "ÉV"},
        {"𝒜lpha beta", "𝒜B"}, // a letter outside the basic plane stays whole
    };
    for (const auto& c : cases)
        EXPECT_EQ(appInitials(QString::fromUtf8(c.name)), QString::fromUtf8(c.initials)) << c.name;
}

// The colour follows from the sum of the character codes modulo 7: "A" is 65, a space adds 32, and
// an empty name gives 0. The size plays no part, so an app keeps its colour wherever it is shown.
TEST(AppIconTest, ColourFollowsTheName)
{
    EXPECT_EQ(appPlaceholderColor(QStringLiteral("A")), QColor(0x46, 0x8F, 0xAF)); // 65 mod 7 = 2
    EXPECT_EQ(appPlaceholderColor(QStringLiteral("")), QColor(0x00, 0x6D, 0x77));
    // Spaces count: "A " is 97 mod 7 = 6.
    EXPECT_EQ(appPlaceholderColor(QStringLiteral("A ")), QColor(0x1E, 0x60, 0x91));
    EXPECT_EQ(appPlaceholderColor(QStringLiteral("Photo Fix")), appPlaceholderColor(QStringLiteral("Photo Fix")));

    AppIconPlaceholder one(QStringLiteral("Tip Split"), 34);
    AppIconPlaceholder other(QStringLiteral("Tip Split"), 72);
    EXPECT_EQ(one.color(), other.color());
    EXPECT_EQ(one.initials(), QStringLiteral("TS"));
    EXPECT_EQ(one.size(), QSize(34, 34));
}

TEST(AppIconTest, StoredIconOrPlaceholder)
{
    const QColor red(200, 30, 30);
    for (const char* format : {"PNG", "JPG"}) {
        AppIcon icon(appNamed(QStringLiteral("Weather Log"), encoded(red, format)), 40);
        EXPECT_EQ(icon.placeholder(), nullptr) << format;
        QImage shot(icon.size(), QImage::Format_ARGB32_Premultiplied);
        // A new QImage has undefined pixels. Cleared to transparent, it shows by its alpha what
        // the icon itself painted, which the corner check relies on.
        shot.fill(Qt::transparent);
        icon.render(&shot, QPoint(), QRegion(), QWidget::RenderFlags()); // no window background
        const QColor centre = shot.pixelColor(shot.width() / 2, shot.height() / 2);
        // JPG is lossy, so the centre may differ a little from the colour that was put in.
        EXPECT_NEAR(centre.red(), red.red(), 8) << format;
        EXPECT_NEAR(centre.green(), red.green(), 8) << format;
        // The rounded corner leaves the very corner pixel uncovered.
        EXPECT_LT(shot.pixelColor(0, 0).alpha(), 40) << format;
    }

    // No data and data that can't be decoded end in the same way, with a placeholder that fills
    // the whole icon.
    for (const std::optional<QByteArray>& data : {std::optional<QByteArray>(), std::optional(QByteArray("not an image"))}) {
        AppIcon icon(appNamed(QStringLiteral("Weather Log"), data), 40);
        ASSERT_NE(icon.placeholder(), nullptr);
        EXPECT_EQ(icon.placeholder()->initials(), QStringLiteral("WL"));
        EXPECT_EQ(icon.placeholder()->geometry(), QRect(0, 0, 40, 40));
    }
}

TEST(AppIconTest, Screenshot)
{
    const char* names[] = {"Habit Garden", "Photo Fix", "Tip Split", "Weather Log", "habit", "123 456",
                           "Quiet Hours Pro", "Zed"};
    test::inLightAndDark([&](const QString& appearance) {
        QWidget strip;
        strip.setAutoFillBackground(true);
        auto* row = new QHBoxLayout(&strip);
        row->setContentsMargins(12, 12, 12, 12);
        row->setSpacing(10);
        // Each size gets the eight placeholders and one stored icon, 18 in a row, so differences
        // in alignment show side by side.
        for (const int size : {34, 72}) {
            for (const char* name : names)
                row->addWidget(new AppIcon(appNamed(QString::fromUtf8(name)), size), 0, Qt::AlignVCenter);
            row->addWidget(new AppIcon(appNamed(QStringLiteral("Red"), encoded(QColor(200, 30, 30), "PNG")), size),
                           0, Qt::AlignVCenter);
        }
        strip.adjustSize();
        strip.show();
        // A failed ASSERT leaves just this lambda and not the test, so no picture is saved for
        // this appearance.
        ASSERT_TRUE(QTest::qWaitForWindowExposed(&strip));
        test::saveScreenshot(strip, QStringLiteral("app-icons-") + appearance);
    });
}

} // namespace
} // namespace qf
