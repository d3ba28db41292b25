/*
 * Exercises the donut, its legend and the label that shrinks to fit, which are tied together by a
 * shared HoverKey. Pointer moves over a donut or a legend row write the key, and each donut or row
 * using it redraws with its own slice highlighted. A click goes the other way: it finds the slice
 * at its position and posts a tap, which runs only once posted events are delivered. The tests
 * inspect keys, texts and rendered pixels; changes that ease are polled for or made instant first.
 */
#include "insight/Formatters.h"
#include "ui/theme/Motion.h"
#include "ui/widgets/Donut.h"
#include "ui/widgets/DonutLegend.h"
#include "ui/widgets/FittedLabel.h"
#include "ui/widgets/HoverKey.h"
#include "ui/widgets/PlainLabel.h"

#include <QCoreApplication>
#include <QImage>
#include <QPointer>
#include <QTest>

#include <gtest/gtest.h>

#include <cmath>
#include <numbers>

namespace qf {
namespace {

// Slices run clockwise from the top, so A covers the right half and C the left. B has no extent
// and sits on the seam between them at the bottom.
const std::vector<DonutSlice> kABC{{"A", 50, PaletteColor::teal}, {"B", 0, PaletteColor::coral},
                                   {"C", 50, PaletteColor::slate}};

template <class Done>
bool waitFor(Done done)
{
    // Polls up to 100 times, 10 ms apart, so about a second in all. The wait processes events,
    // which lets the opacity animations advance.
    for (int i = 0; i < 100 && !done(); ++i)
        QTest::qWait(10);
    // Asked once more, so that a condition met during the last wait still counts.
    return done();
}

void leave(QWidget* widget)
{
    // Delivered directly, before sendEvent returns, so the tests control the order of enter and
    // leave whatever the real pointer does.
    QEvent event(QEvent::Leave);
    QCoreApplication::sendEvent(widget, &event);
}

void enter(QWidget* widget)
{
    // The event carries local, window and global positions. The rows react to being entered, so a
    // point just inside the corner will do.
    QEnterEvent event(QPointF(1, 1), QPointF(1, 1), widget->mapToGlobal(QPointF(1, 1)));
    QCoreApplication::sendEvent(widget, &event);
}

// What the widget paints, on nothing.
QImage painted(QWidget& widget)
{
    QImage image(widget.size(), QImage::Format_ARGB32_Premultiplied);
    // The image starts fully transparent and the render flags omit the window background, so alpha
    // 0 means that nothing was painted there.
    image.fill(Qt::transparent);
    widget.render(&image, QPoint(), QRegion(), QWidget::DrawChildren);
    return image;
}

// Reduced motion: every highlight change shows at once.
class InstantMotion
{
public:
    // Lasts as long as the object, and the destructor also runs when a failed ASSERT leaves the
    // test early. It must be a named variable: a temporary would switch motion back on at the end
    // of its statement.
    InstantMotion() { Motion::setReduced(true); }
    ~InstantMotion() { Motion::setReduced(false); }
};

TEST(DonutTest, KeyAtAPointGoesByAngleOutsideTheHole)
{
    const qreal down = 90; // straight below the centre: exactly where A ends and C begins
    const struct {
        QPointF point;
        std::optional<QString> key;
    } cases[] = {
        {{50, 50}, std::nullopt},
        {{50, 21}, std::nullopt}, // 29 from the centre, inside the hole
        {{50, 20}, "A"},          // 30 from it
        {{50, 10}, "A"},
        {{98, 50}, "A"},
        {{50, down}, "A"},
        {{2, 50}, "C"},
        {{2, 2}, "C"},   // a corner of the square, outside the ring
        {{98, 98}, "A"}, // and the opposite one
        {{50, -500}, "A"}, // no outer limit
    };
    for (const auto& c : cases) {
        // For size 100 the centre is (50, 50) and the hole's radius 30. Beyond it only the angle
        // matters: (2, 2) is about 68 away, well outside the ring, but at 315 degrees it still
        // belongs to C.
        EXPECT_EQ(donutKeyAt(c.point, 100, kABC), c.key) << c.point.x() << ", " << c.point.y();
    }
    // Without slices, or without a positive value among them, there is nothing to divide the
    // circle by, so even a point over the ring has no key.
    EXPECT_EQ(donutKeyAt({50, 10}, 100, {}), std::nullopt);
    EXPECT_EQ(donutKeyAt({50, 10}, 100, {{"A", 0, PaletteColor::teal}, {"B", -4, PaletteColor::coral}}),
              std::nullopt);
}

TEST(DonutTest, ASliceOfZeroIsNeverHovered)
{
    // Covers every whole pixel of the square, the seam below the centre included, where B lies
    // between its neighbours.
    for (int x = 0; x < 100; ++x) {
        for (int y = 0; y < 100; ++y)
            ASSERT_NE(donutKeyAt(QPointF(x, y), 100, kABC), std::optional<QString>("B")) << x << ", " << y;
    }
}

TEST(DonutTest, PointerSetsAndLeavingClearsTheSharedKey)
{
    // Declared before the donut, which is given its address: locals are destroyed in reverse
    // order, so the key outlives the donut.
    HoverKey hovered;
    Donut donut(kABC, 100, &hovered, QStringLiteral("100"), std::nullopt, std::nullopt, {});
    donut.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&donut));

    QTest::mouseMove(&donut, QPoint(50, 10));
    EXPECT_EQ(hovered.key(), "A");
    EXPECT_EQ(donut.highlighted(), "A");
    QTest::mouseMove(&donut, QPoint(2, 2));
    EXPECT_EQ(hovered.key(), "C");
    // Only 5 from the centre, so the pointer is in the hole: the key is cleared although the
    // pointer never left the widget.
    QTest::mouseMove(&donut, QPoint(50, 45));
    EXPECT_EQ(hovered.key(), std::nullopt);
    QTest::mouseMove(&donut, QPoint(50, 10));
    leave(&donut);
    EXPECT_EQ(hovered.key(), std::nullopt);
    // With no highlight the centre goes back to its resting text.
    EXPECT_EQ(donut.centerText(), QStringLiteral("100"));
}

TEST(DonutTest, HighlightGrowsItsSliceAndFadesTheOthers)
{
    const InstantMotion instant;
    HoverKey hovered;
    Donut donut(kABC, 100, &hovered, std::nullopt, std::nullopt, std::nullopt, {});
    // Between the resting (46) and the highlighted (50) outer radius, and inside the ring.
    const QPoint rimOfA(98, 47);
    // 32 from the centre, just outside the hole, so it is on the ring in both pictures. The other
    // point is about 48 away, which only a highlighted slice reaches.
    const QPoint ringOfC(18, 50);
    const QImage resting = painted(donut);
    EXPECT_EQ(qAlpha(resting.pixel(rimOfA)), 0);
    EXPECT_EQ(qAlpha(resting.pixel(ringOfC)), 255);

    hovered.setKey(QStringLiteral("A"));
    const QImage lit = painted(donut);
    EXPECT_EQ(qAlpha(lit.pixel(rimOfA)), 255);
    // C keeps 35 % of its opacity: 0.35 * 255 is about 89.
    EXPECT_NEAR(qAlpha(lit.pixel(ringOfC)), 0.35 * 255, 2);
}

TEST(DonutTest, AllZeroDrawsThePlainRingAndReadsNone)
{
    HoverKey hovered;
    Donut donut({{"A", 0, PaletteColor::teal}}, 100, &hovered, std::nullopt, std::nullopt,
                QStringLiteral("Downloads by source"), {});
    const QImage image = painted(donut);
    // The ring at rest: from 30 to 46 around the centre, in the slate wash.
    EXPECT_EQ(qAlpha(image.pixel(50, 50 - 38)), qAlpha(Palette::slateWash().rgba()));
    // 26 from the centre is still in the hole, and 49 is past the resting rim of 46.
    EXPECT_EQ(qAlpha(image.pixel(50, 50 - 26)), 0);
    EXPECT_EQ(qAlpha(image.pixel(50, 50 - 49)), 0);
    EXPECT_EQ(donut.accessibleText(), QStringLiteral("Downloads by source: none"));
    EXPECT_EQ(donut.accessibleName(), donut.accessibleText());

    donut.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&donut));
    QTest::mouseMove(&donut, QPoint(50, 10));
    // The pointer is over the ring, but a slice of zero can't be hit, so no key is set and the
    // centre stays empty.
    EXPECT_EQ(hovered.key(), std::nullopt);
    EXPECT_TRUE(donut.centerText().isEmpty());

    // Without a title the summary opens the sentence, and "none" again takes the place of the
    // shares.
    Donut empty({}, 60, &hovered, std::nullopt, QStringLiteral("No downloads"), std::nullopt, {});
    EXPECT_EQ(empty.accessibleText(), QStringLiteral("No downloads. none"));
}

TEST(DonutTest, SmallSharesReadLessThanOnePercentEverywhere)
{
    HoverKey hovered;
    // The values add up to 1000, so the shares are 0.4 %, 0.6 % and 99 %. The first would round to
    // 0 and reads "<1%" instead; the second rounds up to 1 %.
    const std::vector<DonutSlice> slices{
        {"Tiny", 4, PaletteColor::teal}, {"Small", 6, PaletteColor::coral}, {"Rest", 990, PaletteColor::slate}};
    Donut donut(slices, 100, &hovered, QStringLiteral("1K"), QStringLiteral("1,000 downloads"),
                QStringLiteral("Downloads"), {});
    // Taken from the formatter itself, so that the comparison follows the way it writes a
    // percentage.
    const QString onePercent = wholePercent(0.006);

    EXPECT_EQ(donut.accessibleText(), QStringLiteral("Downloads: 1,000 downloads. Tiny <1%, Small ") + onePercent +
                                          QStringLiteral(", Rest ") + wholePercent(0.99));
    hovered.setKey(QStringLiteral("Tiny"));
    EXPECT_EQ(donut.centerText(), QStringLiteral("<1%"));
    hovered.setKey(QStringLiteral("Small"));
    EXPECT_EQ(donut.centerText(), onePercent);

    for (const auto& [slice, text] : {std::pair{slices[0], QStringLiteral("<1%")}, {slices[1], onePercent}}) {
        // The label has no parent, so the test owns it. 1000 is the total that the slice's value
        // is divided by.
        std::unique_ptr<QWidget> entry(shareLegendLabel(slice, 1000, {}));
        EXPECT_EQ(entry->findChild<PlainLabel*>(QStringLiteral("share"))->text(), text);
    }
    // Naming the locale makes it possible to compare with fixed text.
    EXPECT_EQ(donutShareText(0.004, icu::Locale("en_US")), QStringLiteral("<1%"));
    EXPECT_EQ(donutShareText(0.006, icu::Locale("en_US")), QStringLiteral("1%"));
}

TEST(DonutTest, HighlightedShareUsesTheTextFontFromSize84)
{
    HoverKey hovered;
    // Set before either donut is built, so a new donut has to take up a highlight that already
    // exists.
    hovered.setKey(QStringLiteral("A"));
    // 80 and 84 lie on either side of the change of font; 84 itself already gets the larger role.
    // The weight is bold for both.
    for (const auto& [size, role] : {std::pair{80, FontRole::detail}, {84, FontRole::text}}) {
        Donut donut(kABC, size, &hovered, std::nullopt, std::nullopt, std::nullopt, {});
        EXPECT_EQ(donut.centerFont().pixelSize(), Fonts::pixelSize(role)) << size;
        EXPECT_EQ(donut.centerFont().weight(), QFont::Bold);
    }
}

TEST(DonutTest, AClickTapsTheSliceUnderIt)
{
    HoverKey hovered;
    QStringList taps;
    Donut donut(kABC, 100, &hovered, std::nullopt, std::nullopt, std::nullopt,
                [&](const QString& key) { taps.append(key); });
    donut.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&donut));
    const QPoint onA(90, 50);
    const QPoint onC(10, 50);

    // C drawn lit, the click on A: A opens.
    hovered.setKey(QStringLiteral("C"));
    // Painted at once, so C really is drawn highlighted when the click arrives. The tap has to
    // follow the click's position, not the highlight.
    donut.repaint();
    QTest::mouseClick(&donut, Qt::LeftButton, {}, onA);
    // The tap waits for the release to end: it may replace the page holding the donut.
    EXPECT_TRUE(taps.isEmpty());
    // Delivers the posted tap; without this call the list would still be empty.
    QCoreApplication::sendPostedEvents();
    EXPECT_EQ(taps, QStringList({"A"}));

    // In the hole, or pressed on one slice and released on another: nothing.
    taps.clear();
    QTest::mouseClick(&donut, Qt::LeftButton, {}, QPoint(50, 50));
    QTest::mousePress(&donut, Qt::LeftButton, {}, onA);
    // A tap needs press and release on the same slice, with the left button and outside the hole.
    QTest::mouseRelease(&donut, Qt::LeftButton, {}, onC);
    QTest::mouseClick(&donut, Qt::RightButton, {}, onA);
    QCoreApplication::sendPostedEvents();
    EXPECT_TRUE(taps.isEmpty());

    // New data right before the click, nothing lit and nothing painted since: the new slice opens.
    hovered.clear();
    donut.setSlices({{"D", 10, PaletteColor::teal}, {"E", 10, PaletteColor::coral}});
    // Nothing has been repainted since the new slices were set, so the hit test must use the
    // current data. D and E are halves, and the point on the right falls in D.
    QTest::mouseClick(&donut, Qt::LeftButton, {}, onA);
    QCoreApplication::sendPostedEvents();
    EXPECT_EQ(taps, QStringList({"D"}));

    // A tap that deletes the donut itself.
    QPointer<Donut> doomed = new Donut(kABC, 100, &hovered, std::nullopt, std::nullopt, std::nullopt,
                                       [&](const QString&) { delete doomed.data(); });
    doomed->show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(doomed.data()));
    QTest::mouseClick(doomed.data(), Qt::LeftButton, {}, onC);
    // The donut is deleted here, after its mouse handlers have returned, so none of them continues
    // on a destroyed object. The QPointer then turns null by itself.
    QCoreApplication::sendPostedEvents();
    EXPECT_TRUE(doomed.isNull());

    Donut silent(kABC, 100, &hovered, std::nullopt, std::nullopt, std::nullopt, {});
    QTest::mouseClick(&silent, Qt::LeftButton, {}, onA); // no action: nothing happens
}

TEST(DonutTest, DonutsSharingAKeyHighlightTogether)
{
    HoverKey hovered;
    Donut sources({{"Web referrer", 3, PaletteColor::teal}, {"App referrer", 1, PaletteColor::coral}}, 80, &hovered,
                  std::nullopt, std::nullopt, std::nullopt, {});
    Donut channels({{"Web referrer", 9, PaletteColor::teal}, {"Subscriptions", 1, PaletteColor::coral}}, 80,
                   &hovered, std::nullopt, std::nullopt, std::nullopt, {});
    hovered.setKey(QStringLiteral("Web referrer"));
    EXPECT_EQ(sources.highlighted(), "Web referrer");
    EXPECT_EQ(channels.highlighted(), "Web referrer");
    hovered.setKey(QStringLiteral("App referrer"));
    EXPECT_EQ(sources.highlighted(), "App referrer");
    // The shared key is still set, but this donut has no slice of that name and therefore
    // highlights nothing.
    EXPECT_EQ(channels.highlighted(), std::nullopt);
}

TEST(DonutTest, LegendRowsTakeTheKeyAndLeaveOnlyTheirOwn)
{
    HoverKey hovered;
    auto make = [&](const DonutSlice& slice) {
        return new DonutLegendRow(shareLegendLabel(slice, 100, {}), slice.key, &hovered);
    };
    std::unique_ptr<DonutLegendRow> a(make(kABC[0]));
    std::unique_ptr<DonutLegendRow> b(make(kABC[1]));
    // A true zero reads as 0 %, not as "<1%": that text is kept for small shares above zero.
    EXPECT_EQ(b->findChild<PlainLabel*>(QStringLiteral("share"))->text(), wholePercent(0));

    enter(a.get());
    EXPECT_EQ(hovered.key(), "A");
    enter(b.get());
    // The leave of the first row arrives after the second was entered. It must not clear the key,
    // which by now belongs to the second row.
    leave(a.get());
    EXPECT_EQ(hovered.key(), "B");
    // Rows that don't match the key fade to 0.45 gradually, so the value is polled for.
    EXPECT_TRUE(waitFor([&] { return qFuzzyCompare(a->opacity(), 0.45); }));
    EXPECT_DOUBLE_EQ(b->opacity(), 1.0);

    leave(b.get());
    EXPECT_EQ(hovered.key(), std::nullopt);
    EXPECT_TRUE(waitFor([&] { return qFuzzyCompare(a->opacity(), 1.0); }));
}

TEST(DonutTest, ShareLegendKeepsTheShareWholeAndShrinksTheKey)
{
    std::unique_ptr<QWidget> entry(shareLegendLabel({"A rather long country name", 42, PaletteColor::teal}, 100, {}));
    // Too narrow for the whole name, so the row has to decide which part gives way: the key is
    // shortened and the share keeps its full width.
    entry->resize(150, 20);
    entry->show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(entry.get()));
    auto* share = entry->findChild<PlainLabel*>(QStringLiteral("share"));
    auto* key = entry->findChild<FittedLabel*>(QStringLiteral("key"));
    EXPECT_GE(share->width(), share->sizeHint().width());
    // QRect::right() is the last pixel inside, so this asks for at least 3 free pixels between the
    // two labels.
    EXPECT_LE(key->geometry().right() + 4, share->geometry().left())
        << key->geometry().x() << "+" << key->width() << " " << share->geometry().x() << "+" << share->width() << " in "
        << entry->width();
    EXPECT_TRUE(key->currentFit().text.endsWith(QChar(0x2026)));
}

TEST(DonutTest, FittedTextShrinksBeforeItIsCut)
{
    QFont font = Fonts::text();
    const QString text = QStringLiteral("Downloads");
    const qreal full = QFontMetricsF(font).horizontalAdvance(text);

    // One pixel more than the text needs, so rounding can't trigger shrinking.
    const FittedLabel::Fit roomy = FittedLabel::fit(text, font, full + 1, 0.7);
    EXPECT_EQ(roomy.text, text);
    EXPECT_EQ(roomy.font.pixelSize(), font.pixelSize());

    // 0.85 of the width is above the smallest scale of 0.7, so a smaller font alone is enough and
    // the text stays whole.
    const FittedLabel::Fit tight = FittedLabel::fit(text, font, full * 0.85, 0.7);
    EXPECT_EQ(tight.text, text);
    EXPECT_LT(tight.font.pixelSize(), font.pixelSize());
    EXPECT_GE(tight.font.pixelSize(), std::ceil(font.pixelSize() * 0.7));

    // 0.4 is below what shrinking can reach. The font stops at its floor, rounded up to whole
    // pixels (13 would give ceil(9.1) = 10), and the rest is cut with an ellipsis.
    const FittedLabel::Fit cut = FittedLabel::fit(text, font, full * 0.4, 0.7);
    EXPECT_TRUE(cut.text.endsWith(QChar(0x2026)));
    EXPECT_EQ(cut.font.pixelSize(), int(std::ceil(font.pixelSize() * 0.7)));
}

} // namespace
} // namespace qf
