#include "app/MainWindow.h"
#include "dashboard/DashboardState.h"
#include "dashboard/DashboardToolbar.h"
#include "dashboard/DashboardView.h"
#include "support/Screenshot.h"
#include "support/TempHome.h"
#include "sync/SyncController.h"

#include <QPointer>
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
