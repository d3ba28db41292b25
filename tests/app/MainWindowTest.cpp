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

#include <functional>
#include <optional>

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

    // What a window shown with that frame on this screen keeps for the next run.
    static void storeFrame(const QRect& r)
    {
        QWidget window;
        window.setGeometry(r);
        window.show();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(&window));
        store(QString::fromLatin1(window.saveGeometry().toBase64()));
    }

    static void store(const QVariant& value)
    {
        Settings settings;
        settings.setValue(MainWindow::kGeometryKey, value);
        settings.sync();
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

// A saved size that can't hold the content is not used, nor a value of another shape; a frame
// off every screen, or with its title bar above the screen, comes back whole on the screen.
TEST_F(MainWindowTest, ASavedFrameIsBroughtOnScreenOrLeftWhenTooSmall)
{
    const QSize minimum(600, 400);
    const struct
    {
        const char* name;
        std::function<void()> save;
        std::optional<QSize> kept; // the saved size, when it is used
    } cases[] = {
        {"smaller than the content", [] { storeFrame(QRect(30, 30, 300, 200)); }, std::nullopt},
        {"off every screen",
         [] { storeFrame(QRect(area().right() + 500, area().bottom() + 500, 700, 500)); }, QSize(700, 500)},
        {"title bar above the screen", [] { storeFrame(QRect(area().left() + 20, area().top() - 30, 700, 500)); },
         QSize(700, 500)},
        {"kept by an older version", [] {
             store(QVariantMap{{QStringLiteral("x"), 10}, {QStringLiteral("y"), 10},
                               {QStringLiteral("width"), 700}, {QStringLiteral("height"), 500}});
         }, std::nullopt},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        c.save();
        MainWindow window(content(minimum));
        window.setAttribute(Qt::WA_DeleteOnClose, false);
        window.placeAtStart();
        window.show();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(&window));
        // The content whole, below the menu bar.
        EXPECT_GE(window.width(), minimum.width());
        EXPECT_GE(window.height(), minimum.height() + window.menuBar()->sizeHint().height());
        // Title bar and all.
        EXPECT_TRUE(area().contains(window.frameGeometry()));
        if (c.kept)
            EXPECT_EQ(window.size(), *c.kept);
        else
            EXPECT_LE((window.frameGeometry().center() - area().center()).manhattanLength(), 6) << "not the first place";
    }
}

} // namespace
} // namespace qf
