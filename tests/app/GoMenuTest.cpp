/*
 * Drives the window's Back and Forward actions against a real dashboard state and checks where
 * each step lands. The actions stay disabled until setNavigation() hands the window a state, and
 * from then on they follow that state's history.
 */
#include "app/MainWindow.h"
#include "dashboard/DashboardState.h"
#include "dashboard/DashboardView.h"
#include "support/TempHome.h"
#include "sync/SyncController.h"

#include <QAction>
#include <gtest/gtest.h>

namespace qf {
namespace {

TEST(GoMenuTest, StepsThroughTheDashboardsHistory)
{
    test::TempHome home;
    SyncController sync;
    auto* dashboard = new DashboardView(sync);
    MainWindow window(dashboard);
    QAction* back = window.backAction();
    QAction* forward = window.forwardAction();
    EXPECT_EQ(back->text(), QStringLiteral("Back"));
    EXPECT_EQ(back->shortcut(), QKeySequence(QStringLiteral("Ctrl+[")));
    EXPECT_EQ(forward->text(), QStringLiteral("Forward"));
    EXPECT_EQ(forward->shortcut(), QKeySequence(QStringLiteral("Ctrl+]")));
    EXPECT_FALSE(back->isEnabled()); // no dashboard yet

    DashboardState& state = dashboard->state();
    window.setNavigation(&state);
    EXPECT_FALSE(back->isEnabled());
    EXPECT_FALSE(forward->isEnabled());

    // Two entries follow the overview: app 1 on its lifetime tab, then app 1 on usage. That is why
    // two steps back reach the overview and two steps forward reach usage again.
    state.setSelection(SidebarItem::app(QStringLiteral("1")));
    state.setTab(AppTab::usage);
    EXPECT_TRUE(back->isEnabled());
    EXPECT_FALSE(forward->isEnabled());

    back->trigger();
    EXPECT_EQ(state.currentDestination(), (Destination{SidebarItem::app(QStringLiteral("1")), AppTab::lifetime}));
    back->trigger();
    EXPECT_EQ(state.currentDestination(), (Destination{SidebarItem::overview(), std::nullopt}));
    EXPECT_FALSE(back->isEnabled());
    EXPECT_TRUE(forward->isEnabled());
    forward->trigger();
    forward->trigger();
    EXPECT_EQ(state.tab(), AppTab::usage);
    EXPECT_FALSE(forward->isEnabled());

    // The history still has entries to go back to here, so it is the missing state that disables
    // the action.
    window.setNavigation(nullptr);
    EXPECT_FALSE(back->isEnabled());
}

} // namespace
} // namespace qf
