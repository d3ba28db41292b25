#include "app/MainWindow.h"
#include "platform/Settings.h"
#include "support/ControllerHarness.h"
#include "support/TempHome.h"

#include <QLabel>
#include <QMenuBar>
#include <QPointer>
#include <QScreen>
#include <QSignalSpy>
#include <QTest>
#include <gtest/gtest.h>

namespace qf {
namespace {

using test::spinUntil;

class MainWindowTest : public ::testing::Test
{
protected:
    // Content that needs at least the given size.
    static QWidget* content(QSize minimum)
    {
        auto* label = new QLabel(QStringLiteral("content"));
        label->setMinimumSize(minimum);
        return label;
    }

    static QRect area() { return QGuiApplication::primaryScreen()->availableGeometry(); }

    static void store(const QVariantMap& geometry)
    {
        Settings settings;
        settings.setValue(MainWindow::kGeometryKey, geometry);
        settings.sync();
    }

    static QVariantMap frame(const QRect& r, bool maximized = false)
    {
        return {{QStringLiteral("x"), r.x()},
                {QStringLiteral("y"), r.y()},
                {QStringLiteral("width"), r.width()},
                {QStringLiteral("height"), r.height()},
                {QStringLiteral("maximized"), maximized}};
    }

    test::TempHome home;
};

// A copy handing over to this one waits for the window's ready, which follows every show, not just
// the first: a window closed and opened again must still answer.
TEST_F(MainWindowTest, SignalsEveryShow)
{
    MainWindow window(new QLabel(QStringLiteral("content")));
    window.setAttribute(Qt::WA_DeleteOnClose, false);
    QSignalSpy shown(&window, &MainWindow::shown);
    window.show();
    EXPECT_EQ(shown.count(), 1);
    window.hide();
    window.show();
    EXPECT_EQ(shown.count(), 2);
}

// With nothing saved the first window holds its content whole, on the screen.
TEST_F(MainWindowTest, TheFirstWindowHoldsItsContentOnTheScreen)
{
    MainWindow window(content({620, 420}));
    window.setAttribute(Qt::WA_DeleteOnClose, false);
    window.placeAtStart();
    EXPECT_GE(window.width(), 620);
    EXPECT_GE(window.height(), 420 + window.menuBar()->sizeHint().height());
    EXPECT_TRUE(area().contains(window.geometry()));
}

// Size, place and maximised state of one run come back at the next; closing or quitting keeps them.
TEST_F(MainWindowTest, SizePlaceAndMaximisedStateComeBackAtTheNextStart)
{
    const QRect placed(40, 30, 700, 520);
    for (const bool maximized : {false, true}) {
        SCOPED_TRACE(maximized ? "maximised" : "normal");
        QPointer<MainWindow> first = new MainWindow(content({400, 300}));
        first->placeAtStart();
        first->setGeometry(placed);
        first->show();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(first));
        if (maximized) {
            first->showMaximized();
            ASSERT_TRUE(spinUntil([&] { return first->isMaximized(); }, 2000));
        }
        first->close(); // and so destroyed
        ASSERT_TRUE(spinUntil([&] { return first.isNull(); }, 2000));

        MainWindow second(content({400, 300}));
        second.setAttribute(Qt::WA_DeleteOnClose, false);
        second.placeAtStart();
        second.show();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(&second));
        EXPECT_EQ(second.isMaximized(), maximized);
        EXPECT_EQ(second.normalGeometry().size(), placed.size());
        EXPECT_EQ(second.normalGeometry().topLeft(), placed.topLeft());
    }
}

// A saved size that can't hold the content, or a place on no screen now, is not used.
TEST_F(MainWindowTest, ASavedFrameTooSmallOrOffEveryScreenIsIgnored)
{
    const struct
    {
        const char* name;
        QRect saved;
    } cases[] = {
        {"smaller than the content", QRect(30, 30, 300, 200)},
        {"off every screen", QRect(area().right() + 500, area().bottom() + 500, 700, 500)},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        store(frame(c.saved));
        MainWindow window(content({600, 400}));
        window.setAttribute(Qt::WA_DeleteOnClose, false);
        window.placeAtStart();
        EXPECT_NE(window.geometry(), c.saved);
        // The content whole, below the menu bar.
        EXPECT_GE(window.width(), 600);
        EXPECT_GE(window.height(), 400 + window.menuBar()->sizeHint().height());
        EXPECT_TRUE(area().contains(window.geometry()));
    }
}

} // namespace
} // namespace qf
