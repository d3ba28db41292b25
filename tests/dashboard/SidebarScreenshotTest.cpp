/*
 * Puts the sidebar, the sync details and the first-sync screen into chosen states and saves
 * pictures of them in light and dark. A sidebar test calls makeSidebar, which builds the
 * controller, the state and the column on top of one another, then sets the state or the
 * controller by hand and shoots. No test here starts a sync: times, steps and failures are set
 * straight on the controller, relative to the current time. The few checks are mainly that a
 * window came up before its picture is taken.
 */
#include "dashboard/DashboardState.h"
#include "dashboard/FirstSyncView.h"
#include "dashboard/SidebarColumn.h"
#include "dashboard/SidebarRow.h"
#include "dashboard/SyncFooter.h"
#include "derived/Derived.h"
#include "platform/Clock.h"
#include "store/DayKey.h"
#include "support/ControllerHarness.h"
#include "support/Screenshot.h"

#include <QApplication>
#include <QEnterEvent>
#include <QTest>

#include <gtest/gtest.h>

namespace qf {
namespace {

using test::ControllerFixture;

// makeSidebar numbers a sorted copy, so the ids don't follow this order: Habit Garden is 1, Moss
// 2, Pocket Ledger 3, Tide Table 4 and Weather Log 5.
const QStringList kNames{QStringLiteral("Weather Log"), QStringLiteral("Habit Garden"),
                         QStringLiteral("Tide Table: Coastal Forecasts for Sailors"), QStringLiteral("Moss"),
                         QStringLiteral("Pocket Ledger")};

// The sidebar at its narrowest and a wide size, the details beside it and the first-sync screen,
// light and dark.
class SidebarScreenshotTest : public ControllerFixture
{
protected:
    // The column is built on the state and the state on the controller, so they go in reverse
    // order and before the base fixture's own teardown. FirstSync makes neither; resetting an
    // empty pointer does nothing.
    void TearDown() override
    {
        column.reset();
        state.reset();
        ControllerFixture::TearDown();
    }

    // Starts the controller itself, so what a test sets on the controller, the state or the column
    // has to come after this call. The apps were seen a day ago and the reviews are dated today,
    // so the reviews are the newer of the two.
    void makeSidebar(bool demo)
    {
        startController(demo);
        state = std::make_unique<DashboardState>(*controller);
        Rows<TrackedApp> apps;
        News::AppSeen seen;
        Rows<CustomerReview> reviews;
        QStringList sorted = kNames;
        sorted.sort(Qt::CaseInsensitive);
        for (int i = 0; i < sorted.size(); ++i) {
            const QString id = QString::number(i + 1);
            apps.push_back(std::make_shared<TrackedApp>(id, QStringLiteral("com.example.") + id, sorted[i]));
            seen.at.insert(id, currentTime().addDays(-1));
            // Gives ids 1 to 5 uneven counts of 0, 2, 4, 1 and 3 reviews: for i = 3, 21 % 5 is 1.
            // A review's id is the app's id followed by r, such as 20 and 21 for Moss, which stays
            // unique while both are single digits.
            for (int r = 0; r < (i * 7) % 5; ++r)
                reviews.push_back(std::make_shared<CustomerReview>(id + QString::number(r), id, todayKey(), 5,
                                                                   QStringLiteral("USA"), QStringLiteral("T"),
                                                                   QStringLiteral("B")));
        }
        state->setApps(apps);
        state->setReviews(reviews);
        state->setAppSeen(seen);
        column = std::make_unique<SidebarColumn>(*state);
        column->show();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(column.get()));
    }

    // Resizes once per size, then spins the event loop before each picture so that the new size
    // and appearance can be drawn. The size is part of the picture's name, as in by-name-220x560-
    // followed by the appearance, so sizes don't overwrite one another.
    void shoot(QWidget& widget, const QString& name, const QList<QSize>& sizes)
    {
        for (const QSize size : sizes) {
            widget.resize(size);
            test::inLightAndDark([&](const QString& appearance) {
                test::spinFor(400);
                test::saveScreenshot(widget, QStringLiteral("%1-%2x%3-%4")
                                                 .arg(name)
                                                 .arg(size.width())
                                                 .arg(size.height())
                                                 .arg(appearance));
            });
        }
    }

    void shootSidebar(const QString& name)
    {
        shoot(*column, name, {QSize(220, 560), QSize(320, 900)});
    }

    // Sends the enter event straight to the widget, so no real pointer has to be over it. The
    // widget must exist, as its position is mapped first.
    static void hover(QWidget* widget)
    {
        QEnterEvent enter(QPointF(4, 4), QPointF(4, 4), widget->mapToGlobal(QPointF(4, 4)));
        QApplication::sendEvent(widget, &enter);
    }

    std::unique_ptr<DashboardState> state;
    std::unique_ptr<SidebarColumn> column;
};

TEST_F(SidebarScreenshotTest, ByNameWithASelectedAndAHoveredRow)
{
    makeSidebar(false);
    controller->setLastSyncedAt(currentTime().addSecs(-3600));
    state->setOrder(AppOrder::name);
    state->setSelection(SidebarItem::app(QStringLiteral("2")));
    // Tide Table, the longest of the names, so the hovered row is also the tightest fit at a width
    // of 220.
    hover(column->appRow(QStringLiteral("4")));
    shootSidebar(QStringLiteral("by-name"));
}

TEST_F(SidebarScreenshotTest, NeedsALookWithBadgesInADemo)
{
    makeSidebar(true);
    state->setOrder(AppOrder::needsALook);
    state->setSelection(SidebarItem::overview());
    // Habit Garden, the one app without reviews.
    hover(column->appRow(QStringLiteral("1")));
    shootSidebar(QStringLiteral("needs-a-look-demo"));
}

TEST_F(SidebarScreenshotTest, SyncingWithItsBar)
{
    makeSidebar(false);
    controller->setSyncing(true);
    // Half-way through phase 1. By the weights given in SyncFooterTest that is 0.1 + 0.4 × 0.5, or
    // 30% of the whole sync.
    controller->setSyncProgress(SyncProgress{1, QStringLiteral("Reading sales of Mar 2…"), 0.5});
    controller->setShowProgress(true);
    shootSidebar(QStringLiteral("syncing"));
    controller->setSyncing(false);
}

TEST_F(SidebarScreenshotTest, FailedSync)
{
    makeSidebar(false);
    controller->setLastSyncedAt(currentTime().addDays(-1));
    controller->setFailure(QStringLiteral("Stopped at Sales: The network connection was lost."));
    shootSidebar(QStringLiteral("failed"));
}

TEST_F(SidebarScreenshotTest, DetailsAfterASyncWithStepsAndAFailedCheck)
{
    // The details name the checked app from the store.
    context->insert(std::make_shared<TrackedApp>(QStringLiteral("3"), QStringLiteral("com.example.3"),
                                                 QStringLiteral("Pocket Ledger")));
    context->save();
    makeSidebar(false);
    controller->setLastSyncedAt(currentTime().addSecs(-5400));
    controller->setLastDuration(125.4);
    // Half an hour ago, and the check below ten minutes ago: both later than the full sync of 90
    // minutes ago.
    controller->setLastQuick(currentTime().addSecs(-1800));
    controller->setCheckTried({{QStringLiteral("3"), currentTime().addSecs(-600)}});
    controller->setCheckProblem({{QStringLiteral("3"), QStringLiteral("App Store Connect didn't answer in time.")}});
    controller->setSteps({{QStringLiteral("Apps"), QStringLiteral("5 apps, 2 with a new version"), true},
                          {QStringLiteral("Sales"), QStringLiteral("Through yesterday"), true},
                          {QStringLiteral("Analytics"), QStringLiteral("Couldn't read the report of Moss."), false},
                          {QStringLiteral("Subscriptions"), QStringLiteral("None sold on this account"), true}});
    controller->setRates(SyncStep{QStringLiteral("Exchange rates"), QStringLiteral("As of yesterday"), true});
    controller->setNextCheck(currentTime().addSecs(1800));
    // Opened from code, without a pointer. The details stay open while the sidebar is shot and are
    // closed last.
    column->footer()->setShown(true);
    SyncDetailsPopover* popover = column->footer()->popover();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(popover));
    test::inLightAndDark([&](const QString& appearance) {
        test::spinFor(100);
        test::saveScreenshot(*popover, QStringLiteral("details-") + appearance);
    });
    shootSidebar(QStringLiteral("after-sync"));
    column->footer()->setShown(false);
}

TEST_F(SidebarScreenshotTest, FirstSync)
{
    startController();
    controller->setSyncing(true);
    // Lives on the test's stack, so it is gone before TearDown runs.
    FirstSyncView view(*controller);
    view.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&view));
    // Shot before any progress is set, so it shows the screen's starting state.
    shoot(view, QStringLiteral("first-sync-starting"), {QSize(760, 500)});
    controller->setSyncProgress(SyncProgress{1, QStringLiteral("Reading sales of Mar 2…"), 0.6});
    EXPECT_EQ(view.phaseText(), QStringLiteral("Reading sales of Mar 2…"));
    shoot(view, QStringLiteral("first-sync"), {QSize(760, 500), QSize(1340, 900)});
    controller->setSyncing(false);
}

} // namespace
} // namespace qf
