/*
 * Checks a single sidebar row on its own: where it takes clicks, how hover and choice change its
 * highlight and icon size, what it tells assistive tools, and how a long title is cut. Hover is
 * simulated by sending enter and leave events straight to the widget. The highlight then eases
 * toward its end value while events are processed, so tests call settleWithin before they read
 * final colours or sizes.
 */
#include "dashboard/SidebarRow.h"
#include "support/Screenshot.h"
#include "ui/theme/Motion.h"
#include "ui/widgets/FittedLabel.h"
#include "ui/widgets/SymbolIcon.h"

#include <QAccessible>
#include <QApplication>
#include <QElapsedTimer>
#include <QEnterEvent>
#include <QSignalSpy>
#include <QTest>
#include <QVBoxLayout>

#include <gtest/gtest.h>

namespace qf {
namespace {

// Delivers the event at once and leaves the real pointer alone, so the result doesn't depend on
// where the mouse is.
void enter(QWidget& widget)
{
    QEnterEvent event(QPointF(2, 2), QPointF(2, 2), widget.mapToGlobal(QPointF(2, 2)));
    QApplication::sendEvent(&widget, &event);
}

void leave(QWidget& widget)
{
    QEvent event(QEvent::Leave);
    QApplication::sendEvent(&widget, &event);
}

// Runs the event loop until the hover amount arrives or three seconds have passed, and returns
// whether it arrived. Both sides get 1 added because qFuzzyCompare is relative and of no use near
// zero: it tells 0 and 1e-15 apart, but takes 1 and 1 + 1e-15 as equal.
bool settleWithin(const SidebarRow& row, qreal amount)
{
    QElapsedTimer timer;
    timer.start();
    while (!qFuzzyCompare(row.hoverAmount() + 1, amount + 1) && timer.elapsed() < 3000)
        QCoreApplication::processEvents(QEventLoop::AllEvents, 5);
    return qFuzzyCompare(row.hoverAmount() + 1, amount + 1);
}

class SidebarRowTest : public ::testing::Test
{
protected:
    // Reduced motion is global, so a test that turns it on must not leave it on for the next.
    void TearDown() override { Motion::setReduced(false); }
};

TEST_F(SidebarRowTest, AClickAnywhereOnTheRowClicksIt)
{
    SidebarRow row(QStringLiteral("General"), false, new SymbolIcon(Symbol::gear, 16));
    row.resize(240, row.sizeHint().height());
    row.show();
    QSignalSpy clicked(&row, &QAbstractButton::clicked);
    // One click each on the icon, near the right edge and on the title, hence the count of three.
    QTest::mouseClick(&row, Qt::LeftButton, {}, row.icon()->geometry().center());
    QTest::mouseClick(&row, Qt::LeftButton, {}, QPoint(row.width() - 4, row.height() / 2));
    QTest::mouseClick(&row, Qt::LeftButton, {}, row.findChild<FittedLabel*>()->geometry().center());
    EXPECT_EQ(clicked.count(), 3);
    EXPECT_EQ(row.cursor().shape(), Qt::PointingHandCursor);
}

TEST_F(SidebarRowTest, HighlightAndIconGrowthFollowHoverAndChoice)
{
    // The icon grows only on a hovered, unchosen row with motion allowed. The wash depends on
    // choice first: teal at 0.14 with or without hover, otherwise ink that goes from 0 to 0.06
    // with hover. Reduced motion stops the growth but keeps the wash.
    const struct
    {
        bool selected;
        bool hovered;
        bool reduceMotion;
        qreal iconScale;
        PaletteColor wash;
        qreal opacity;
    } cases[] = {
        {false, false, false, 1.0, PaletteColor::ink, 0.0},
        {false, true, false, 1.06, PaletteColor::ink, 0.06},
        {true, false, false, 1.0, PaletteColor::teal, 0.14},
        {true, true, false, 1.0, PaletteColor::teal, 0.14},
        {false, true, true, 1.0, PaletteColor::ink, 0.06},
    };
    for (const auto& c : cases) {
        // Set before the row exists, so its whole hover runs under this setting.
        Motion::setReduced(c.reduceMotion);
        SidebarRow row(QStringLiteral("Notifications"), c.selected, new SymbolIcon(Symbol::bell, 16));
        row.resize(240, row.sizeHint().height());
        row.show();
        if (c.hovered)
            enter(row);
        ASSERT_TRUE(settleWithin(row, c.hovered ? 1.0 : 0.0));
        // Names the failing case by its flags: "010" is hovered, not selected, with full motion.
        const std::string label = std::to_string(c.selected) + std::to_string(c.hovered) + std::to_string(c.reduceMotion);
        EXPECT_NEAR(row.iconScale(), c.iconScale, 1e-6) << label;
        QColor expected = Palette::color(c.wash);
        // rgb() leaves out the alpha, so hue and opacity are checked apart; the opacity gets a
        // small tolerance for rounding.
        EXPECT_EQ(row.highlightColor().rgb(), expected.rgb()) << label;
        EXPECT_NEAR(row.highlightColor().alphaF(), c.opacity, 0.01) << label;
    }
}

TEST_F(SidebarRowTest, LeavingFadesBackAndChoosingStopsTheGrowth)
{
    SidebarRow row(QStringLiteral("About"), false, new SymbolIcon(Symbol::info, 16));
    row.resize(240, row.sizeHint().height());
    row.show();
    enter(row);
    ASSERT_TRUE(settleWithin(row, 1.0));
    row.setSelected(true);
    // The pointer is still on the row and no events have run, so choosing it must drop the growth
    // at once.
    EXPECT_DOUBLE_EQ(row.iconScale(), 1.0);
    row.setSelected(false);
    leave(row);
    ASSERT_TRUE(settleWithin(row, 0.0));
    EXPECT_DOUBLE_EQ(row.iconScale(), 1.0);
    EXPECT_EQ(row.highlightColor().alpha(), 0);
}

TEST_F(SidebarRowTest, IsAnAccessibleButtonThatTellsItsChoice)
{
    SidebarRow row(QStringLiteral("Support"), false, new SymbolIcon(Symbol::lifebuoy, 16));
    QAccessibleInterface* accessible = QAccessible::queryAccessibleInterface(&row);
    ASSERT_NE(accessible, nullptr);
    EXPECT_EQ(accessible->role(), QAccessible::Button);
    EXPECT_EQ(accessible->text(QAccessible::Name), QStringLiteral("Support"));
    EXPECT_FALSE(accessible->state().selected);
    row.setSelected(true);
    // The same interface is asked again, so the state has to be read from the row each time and
    // not kept from the first query.
    EXPECT_TRUE(accessible->state().selected);
}

TEST_F(SidebarRowTest, ALongTitleStaysOnOneLineWithAnEllipsis)
{
    // The tags are part of the name and must stay in it as plain characters.
    const QString name = QStringLiteral("A <b>very</b> long app name that will not fit the column");
    SidebarRow row(name, false, new SymbolIcon(Symbol::appWindow, 34));
    row.setFontRole(FontRole::sectionTitle);
    row.resize(220, row.sizeHint().height());
    row.show();
    // Runs the posted layout work, so the label has its final width before its fit is read.
    QCoreApplication::sendPostedEvents();
    auto* title = row.findChild<FittedLabel*>();
    ASSERT_NE(title, nullptr);
    EXPECT_EQ(title->text(), name);
    // The ellipsis belongs to the fitted text only; text() above still returns the full name.
    EXPECT_TRUE(title->currentFit().text.endsWith(QChar(0x2026)));
    EXPECT_LE(row.sizeHint().height(), 34 + 6 + 2);

    // The rest draws three rows, one chosen, one too long and one hovered, for screenshots. Adding
    // them to the layout makes them children of the column, which deletes them.
    QWidget column;
    auto* layout = new QVBoxLayout(&column);
    layout->setContentsMargins(12, 12, 12, 12);
    layout->addWidget(new SidebarRow(QStringLiteral("Portfolio"), true, new SymbolIcon(Symbol::fourSquares, 34)));
    layout->addWidget(new SidebarRow(name, false, new SymbolIcon(Symbol::appWindow, 34)));
    auto* hovered = new SidebarRow(QStringLiteral("Hovered"), false, new SymbolIcon(Symbol::gear, 16));
    layout->addWidget(hovered);
    layout->addStretch();
    column.resize(220, 180);
    column.setAutoFillBackground(true);
    column.show();
    enter(*hovered);
    // The hover must be complete first, or the pictures would catch the wash halfway.
    ASSERT_TRUE(settleWithin(*hovered, 1.0));
    test::inLightAndDark([&](const QString& look) {
        QPalette p = column.palette();
        // The sidebar colour is fetched again for each look, since a colour taken once outside
        // would stay the same in both pictures.
        p.setColor(QPalette::Window, Palette::sidebar());
        column.setPalette(p);
        test::saveScreenshot(column, QStringLiteral("rows-") + look);
    });
}

} // namespace
} // namespace qf
