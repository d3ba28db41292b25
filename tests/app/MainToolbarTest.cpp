#include "app/MainWindow.h"
#include "dashboard/DashboardState.h"
#include "dashboard/DashboardToolbar.h"
#include "dashboard/DashboardView.h"
#include "dashboard/TabBar.h"
#include "support/Screenshot.h"
#include "support/TempHome.h"
#include "sync/SyncController.h"

#include <QPointer>
#include <QTest>
#include <gtest/gtest.h>

namespace qf {
namespace {

TEST(MainToolbarTest, TheToolbarComesAndGoesWithTheDashboard)
{
    test::TempHome home;
    SyncController sync;
    auto* first = new DashboardView(sync);
    MainWindow window(first);
    EXPECT_EQ(window.toolbar(), nullptr);

    window.setNavigation(&first->state());
    QPointer<DashboardToolbar> toolbar = window.toolbar();
    ASSERT_NE(toolbar, nullptr);
    EXPECT_FALSE(toolbar->isMovable());
    EXPECT_FALSE(toolbar->toggleViewAction()->isVisible());

    // A new dashboard takes over with a toolbar of its own.
    auto* second = new DashboardView(sync, &window);
    window.setNavigation(&second->state());
    EXPECT_TRUE(toolbar.isNull());
    toolbar = window.toolbar();
    ASSERT_NE(toolbar, nullptr);

    // The page going away takes its toolbar along, before it could read a state that is gone.
    delete second;
    EXPECT_TRUE(toolbar.isNull());
    window.setNavigation(nullptr);
    EXPECT_EQ(window.toolbar(), nullptr);
}

// The window keeps its size while the user works: an app's tabs coming into the toolbar make
// the toolbar neither taller nor the window larger.
TEST(MainToolbarTest, TabsComingInMoveNothing)
{
    test::TempHome home;
    SyncController sync;
    sync.setLoaded(true);
    auto* dashboard = new DashboardView(sync);
    MainWindow window(dashboard);
    window.setAttribute(Qt::WA_DeleteOnClose, false);
    window.setNavigation(&dashboard->state());
    window.placeAtStart();
    window.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&window));
    QCoreApplication::processEvents();
    const QSize size = window.size();
    const int toolbarHeight = window.toolbar()->height();
    const QPoint content = window.centralWidget()->mapTo(&window, QPoint());

    dashboard->state().setSelection(SidebarItem::app(QStringLiteral("900000001")));
    for (int i = 0; i < 3; ++i) {
        QCoreApplication::sendPostedEvents();
        QCoreApplication::processEvents();
    }
    ASSERT_NE(window.toolbar()->tabBar(), nullptr);
    EXPECT_EQ(window.toolbar()->height(), toolbarHeight);
    EXPECT_EQ(window.centralWidget()->mapTo(&window, QPoint()), content);
    EXPECT_EQ(window.size(), size);
}

TEST(MainToolbarTest, Screenshots)
{
    test::TempHome home;
    SyncController sync;
    sync.setLoaded(true);
    auto* dashboard = new DashboardView(sync);
    MainWindow window(dashboard);
    window.setNavigation(&dashboard->state());
    window.show();
    test::inLightAndDark([&](const QString& look) {
        for (const QSize size : {QSize(1000, 600), QSize(1600, 900)}) {
            window.resize(size);
            QCoreApplication::processEvents();
            test::saveScreenshot(window, QStringLiteral("window-%1-%2").arg(size.width()).arg(look));
        }
    });
}

} // namespace
} // namespace qf
