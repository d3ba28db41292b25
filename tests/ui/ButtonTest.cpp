/*
 * Puts buttons and a card on screen and measures what the user would see. Each test builds its
 * widgets, shows them and waits until the window is exposed, then reads geometry, cursor, look or
 * grabbed pixels. Hovering is driven by moving the mouse with QTest. As the hover look is eased
 * in, the tests poll for its final value before measuring, except under reduced motion, where it
 * must be there at once.
 */
#include "ui/theme/Motion.h"
#include "ui/widgets/CardFrame.h"
#include "ui/widgets/HoverButton.h"
#include "ui/widgets/LiftButton.h"

#include <QHBoxLayout>
#include <QImage>
#include <QLabel>
#include <QTest>
#include <QVBoxLayout>
#include <QVariantAnimation>

#include <gtest/gtest.h>

#include <optional>

namespace qf {
namespace {

// The first and last columns holding the accent fill of a prominent button.
std::optional<std::pair<int, int>> accentColumns(const QImage& image)
{
    // Stays empty until a column matches, so a grab without accent gives nullopt and callers
    // assert on the result before using it.
    std::optional<std::pair<int, int>> span;
    const QColor accent = Palette::accent();
    for (int x = 0; x < image.width(); ++x) {
        for (int y = 0; y < image.height(); ++y) {
            const QColor c = image.pixelColor(x, y);
            // Each channel may differ by up to 7: an accent red of 100 would accept 93 to 107.
            // Slightly blended edge pixels count, strongly blended ones don't.
            if (std::abs(c.red() - accent.red()) < 8 && std::abs(c.green() - accent.green()) < 8 &&
                std::abs(c.blue() - accent.blue()) < 8) {
                if (!span)
                    span = std::make_pair(x, x);
                span->second = x;
                // One matching pixel is enough for a column. As x only rises, the last write
                // leaves the rightmost one in second.
                break;
            }
        }
    }
    return span;
}

template <class Done>
bool waitFor(Done done)
{
    // Events are processed during the wait, so animations advance. It returns as soon as done
    // holds, or false after ten seconds.
    return QTest::qWaitFor(done, 10'000);
}

TEST(ButtonTest, LeadingHoverButtonGrowsToTheTrailingSideWithThePointingHand)
{
    QWidget host;
    auto* row = new QHBoxLayout(&host);
    auto* button = new HoverButton(QStringLiteral("Connect"));
    button->setVariant(HoverButton::Variant::prominent);
    button->setAnchor(ScaleAnchor::leading);
    row->addWidget(button);
    row->addStretch();
    host.resize(300, 80);
    host.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&host));

    EXPECT_EQ(button->cursor().shape(), Qt::PointingHandCursor);
    // The resting picture has to be taken before the pointer moves in, as the later one is
    // compared with it.
    const auto before = accentColumns(button->grab().toImage());
    ASSERT_TRUE(before);
    const QRectF restingLabel = button->labelRect();

    QTest::mouseMove(button, button->rect().center());
    ASSERT_TRUE(waitFor([&] { return qFuzzyCompare(button->currentScale(), 1.06); }));
    const auto after = accentColumns(button->grab().toImage());
    ASSERT_TRUE(after);
    // With the leading anchor the left edge stays put and all growth shows on the right: a fill 60
    // columns wide gains 3.6 at scale 1.06, more than the 2 asked for.
    EXPECT_NEAR(after->first, before->first, 1);
    EXPECT_GT(after->second, before->second + 2);
    EXPECT_NEAR(button->paintedLabelRect().left(), restingLabel.left(), 0.01);
    // The grown label still fits inside the button.
    EXPECT_LE(button->paintedLabelRect().right(), button->width() + 0.5);

    button->setEnabled(false);
    EXPECT_NE(button->cursor().shape(), Qt::PointingHandCursor);
    EXPECT_DOUBLE_EQ(button->look().opacity, 0.5);
    // No wait here: disabling drops the hover scale at once, even with the pointer still over the
    // button.
    EXPECT_DOUBLE_EQ(button->currentScale(), 1.0);
}

TEST(ButtonTest, LiftButtonMovesItsContentUpWhileHovered)
{
    QWidget host;
    auto* column = new QVBoxLayout(&host);
    auto* tile = new LiftButton;
    auto* inside = new QVBoxLayout(tile->content());
    inside->addWidget(new QLabel(QStringLiteral("Tile")));
    column->addWidget(tile);
    host.resize(240, 120);
    host.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&host));

    EXPECT_EQ(tile->cursor().shape(), Qt::PointingHandCursor);
    // The layout decides this position, so the lift is checked relative to it.
    const int restingTop = tile->content()->y();
    QTest::mouseMove(tile, tile->rect().center());
    ASSERT_TRUE(waitFor([&] { return tile->currentLook().offsetY == -2.0; }));
    EXPECT_EQ(tile->content()->y(), restingTop - 2);
    EXPECT_DOUBLE_EQ(tile->currentLook().scale, 1.04);

    // A click anywhere on the tile, its content included, reaches the button.
    int clicks = 0;
    QObject::connect(tile, &QAbstractButton::clicked, [&] { ++clicks; });
    QTest::mouseClick(tile, Qt::LeftButton, {}, tile->content()->geometry().center());
    EXPECT_EQ(clicks, 1);
}

TEST(ButtonTest, ReducedMotionShowsHoverAtOnceWithoutScaling)
{
    Motion::setReduced(true);
    HoverButton button(QStringLiteral("Copy"));
    button.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&button));
    QTest::mouseMove(&button, button.rect().center());
    // Without this wait the checks below could pass simply because the hover had not arrived yet.
    ASSERT_TRUE(QTest::qWaitFor([&] { return button.underMouse(); }, 5000));
    // Taken at once: nothing eases towards it.
    const auto* easing = button.findChild<QVariantAnimation*>();
    // The animation object must exist, or the check that it isn't running would prove nothing.
    ASSERT_NE(easing, nullptr);
    EXPECT_NE(easing->state(), QAbstractAnimation::Running);
    EXPECT_DOUBLE_EQ(button.currentScale(), 1.0);
    // The switch is static and would otherwise carry over into tests that wait for easing.
    Motion::setReduced(false);
}

TEST(ButtonTest, CardSpansTheLayoutWithItsTextAtTheLeadingEdge)
{
    QWidget host;
    auto* column = new QVBoxLayout(&host);
    column->setContentsMargins(20, 20, 20, 20);
    auto* card = new Card(12);
    auto* text = new QLabel(QStringLiteral("Short"));
    card->setContent(text);
    column->addWidget(card);
    host.resize(600, 200);
    host.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&host));

    // 600 wide less the two margins of 20. The label stays below 200, so it keeps to its own width
    // while the card fills the row.
    EXPECT_EQ(card->width(), 560);
    EXPECT_EQ(card->x(), 20);
    EXPECT_EQ(text->x(), 0);
    EXPECT_LT(text->width(), 200);
}

} // namespace
} // namespace qf
