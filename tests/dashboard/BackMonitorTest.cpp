/*
 * Checks that the mouse's back and forward buttons and sideways swipes step through the state's
 * history before any widget receives them. Events are sent straight to a plain widget that the
 * state knows nothing about, so the monitor has to catch them for the whole application. The
 * widget's counters tell whether an event got through, and the state's selection tells what it
 * did. The monitor works only between installBackMonitor and removeBackMonitor, so each test
 * begins by installing it.
 */
#include "dashboard/BackMonitor.h"
#include "dashboard/DashboardState.h"
#include "support/TempHome.h"
#include "sync/SyncController.h"

#include <QApplication>
#include <QMouseEvent>
#include <QNativeGestureEvent>
#include <QPointingDevice>
#include <QWidget>
#include <gtest/gtest.h>

namespace qf {
namespace {

// Counts the events of each kind that reach it.
class Target : public QWidget
{
public:
    int presses = 0;
    int gestures = 0;

protected:
    // Every event delivered to a widget passes through here, so a count that stays zero means the
    // event was consumed on the way.
    bool event(QEvent* event) override
    {
        if (event->type() == QEvent::MouseButtonPress)
            ++presses;
        if (event->type() == QEvent::NativeGesture)
            ++gestures;
        return QWidget::event(event);
    }
};

class BackMonitorTest : public ::testing::Test
{
protected:
    void press(Qt::MouseButton button)
    {
        QMouseEvent event(QEvent::MouseButtonPress, QPointF(5, 5), QPointF(5, 5), button, button, Qt::NoModifier);
        // sendEvent delivers before it returns, so the tests can check the result on the next line
        // without an event loop.
        QApplication::sendEvent(&target, &event);
    }
    void swipe(QPointF delta)
    {
        // Two fingers and a value of 0; the direction is in the delta alone.
        QNativeGestureEvent event(Qt::SwipeNativeGesture, QPointingDevice::primaryPointingDevice(), 2, QPointF(5, 5),
                                  QPointF(5, 5), QPointF(5, 5), 0, delta);
        QApplication::sendEvent(&target, &event);
    }

    // Order matters: the temporary home comes before the controller and outlives it, and the state
    // refers to the controller.
    test::TempHome home;
    SyncController sync;
    DashboardState state{sync};
    Target target;
};

// The places are the portfolio, A and B. Two steps back, one by button and one by swipe, reach the
// portfolio, and two forward return to B.
TEST_F(BackMonitorTest, ButtonsAndSwipesStepThroughTheHistory)
{
    state.installBackMonitor();
    state.setSelection(SidebarItem::app(QStringLiteral("A")));
    state.setSelection(SidebarItem::app(QStringLiteral("B")));

    press(Qt::BackButton);
    EXPECT_EQ(state.selection(), SidebarItem::app(QStringLiteral("A")));
    swipe(QPointF(1, 0)); // a positive horizontal delta goes back
    EXPECT_EQ(state.selection(), SidebarItem::overview());
    press(Qt::ForwardButton);
    swipe(QPointF(-1, 0));
    EXPECT_EQ(state.selection(), SidebarItem::app(QStringLiteral("B")));
    EXPECT_EQ(target.presses, 0);
    EXPECT_EQ(target.gestures, 0);
}

TEST_F(BackMonitorTest, ConsumesButtonsWithNowhereToGoAndPassesOtherEvents)
{
    state.installBackMonitor();
    // The history is empty, yet the press is still swallowed and doesn't fall through to the
    // widget.
    press(Qt::BackButton);
    press(Qt::ForwardButton);
    EXPECT_EQ(target.presses, 0);
    EXPECT_EQ(state.selection(), SidebarItem::overview());

    swipe(QPointF(0, 3)); // vertical only
    EXPECT_EQ(target.gestures, 1);
    press(Qt::LeftButton);
    press(Qt::MiddleButton);
    EXPECT_EQ(target.presses, 2);
}

TEST_F(BackMonitorTest, InstalledOnceAndGoneWhenRemoved)
{
    state.installBackMonitor();
    QObject* first = state.backMonitor();
    state.installBackMonitor();
    EXPECT_EQ(state.backMonitor(), first);
    ASSERT_NE(first, nullptr);
    EXPECT_EQ(state.findChildren<BackMonitor*>().size(), 1);

    state.setSelection(SidebarItem::app(QStringLiteral("A")));
    state.removeBackMonitor();
    EXPECT_EQ(state.backMonitor(), nullptr);
    // There is a place to go back to, the portfolio, so an unchanged selection shows that the
    // monitor is really gone.
    press(Qt::BackButton);
    EXPECT_EQ(target.presses, 1);
    EXPECT_EQ(state.selection(), SidebarItem::app(QStringLiteral("A")));
}

} // namespace
} // namespace qf
