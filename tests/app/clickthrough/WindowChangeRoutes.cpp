/*
 * Drives the real window by keys, pointer and wheel, and checks geometry, focus and opacity at
 * moments when the layout or the data changes. Each route takes a ClickDriver, finds its widgets
 * on the screen and polls with waitFor() until the expected state arrives, since the application
 * reacts through its event loop. A fatal failure only leaves the function it happens in, so steps
 * that can fail this way are wrapped in ASSERT_NO_FATAL_FAILURE to stop the route too. The first
 * two routes end by checking that the portfolio is showing, while the legend route ends on an
 * app's page.
 */
#include "WindowChangeRoutes.h"

#include "ClickDriver.h"

#include "app/Application.h"
#include "app/MainWindow.h"
#include "dashboard/AppPage.h"
#include "dashboard/DashboardView.h"
#include "dashboard/SyncFooter.h"
#include "overview/OverviewView.h"
#include "sync/SyncController.h"
#include "ui/widgets/DonutLegend.h"
#include "ui/widgets/HoverButton.h"
#include "ui/widgets/ScreenRoom.h"

#include <QAbstractButton>
#include <QApplication>
#include <QLabel>
#include <QScreen>
#include <QScrollArea>
#include <QScrollBar>
#include <QWheelEvent>

#include <algorithm>

#include <qpa/qwindowsysteminterface.h>

namespace qf::test {

namespace {

// "y 10..20 of a room 0..899", for failure messages.
std::string span(const QRect& shown, const QRect& room)
{
    // QRect's bottom and right are inclusive: a top of 10 with a height of 11 prints as 10..20.
    return "y " + std::to_string(shown.top()) + ".." + std::to_string(shown.bottom()) + ", x " +
           std::to_string(shown.left()) + ".." + std::to_string(shown.right()) + " of a room y " +
           std::to_string(room.top()) + ".." + std::to_string(room.bottom());
}

// One notch of the wheel at the point of the widget, handed to its window as the window system
// does, after a check that the widget is what lies under that point.
void wheelAt(QWidget* widget, QPoint at, QPoint angle)
{
    QWidget* top = widget->window();
    const QPoint inWindow = widget->mapTo(top, at);
    QWidget* under = top->childAt(inWindow);
    // childAt() returns the deepest child at the point, so a descendant of the widget counts as a
    // hit as well.
    ASSERT_TRUE(under == widget || (under && widget->isAncestorOf(under)))
        << "something other than the table lies under the pointer at " << inWindow.x() << ", " << inWindow.y();
    // The pixel delta stays null, so the receiver has only the angle to scroll by.
    QWindowSystemInterface::handleWheelEvent(top->windowHandle(), QPointF(inWindow), QPointF(top->mapToGlobal(inWindow)),
                                             QPoint(), angle);
    // Delivers an event that the window system interface may have queued, so that its effect can
    // be checked on return.
    QWindowSystemInterface::flushWindowSystemEvents();
    ClickDriver::settle();
}

} // namespace

void syncDetailsThroughASync(ClickDriver& d)
{
    SyncController& controller = d.app().controller();
    auto* footer = qobject_cast<SyncFooter*>(d.one(QStringLiteral("syncFooter"), d.one(QStringLiteral("sidebar"))));
    ASSERT_NE(footer, nullptr);
    // Taken before the first Tab, as the picture that the focused line must differ from.
    const QImage unfocused = footer->grab().toImage();
    // Through the window's controls one Tab at a time, as a keyboard user goes.
    for (int presses = 0; !footer->hasFocus(); ++presses) {
        // The bound ends the loop if the focus circles through the window without ever landing on
        // the footer.
        ASSERT_LT(presses, 300) << "Tab never reached the sync line";
        ASSERT_NO_FATAL_FAILURE(d.press(Qt::Key_Tab));
    }
    EXPECT_TRUE(footer->showsFocusRing());
    EXPECT_NE(footer->grab().toImage(), unfocused) << "the focused sync line looks as without the focus";

    ASSERT_NO_FATAL_FAILURE(d.press(Qt::Key_Space));
    ASSERT_TRUE(d.waitFor([&] { return footer->pinned() && footer->popover()->isVisible(); }))
        << "Space on the sync line opened no details";
    SyncDetailsPopover* popover = footer->popover();
    const QRect room = footer->screen()->availableGeometry();
    // Put into global coordinates, because the popover's frame and the screen's room are global
    // too.
    const QRect line(footer->mapToGlobal(QPoint()), footer->size());
    const QRect opened = popover->frameGeometry();
    EXPECT_TRUE(room.contains(opened)) << "the details open at " << span(opened, room);
    EXPECT_LE(opened.bottom(), line.bottom()) << "the details reach below the sync line";

    if (controller.demo()) {
        // A demo syncs nothing: its details say so and offer no sync.
        auto* title = d.one<QLabel>(QStringLiteral("syncDetailsTitle"), popover);
        ASSERT_NE(title, nullptr);
        EXPECT_EQ(title->text(), QStringLiteral("Demo data"));
        // An empty result is the expected one here, so the button is searched for without
        // requiring it.
        EXPECT_TRUE(d.shown(QStringLiteral("fullSyncNow"), popover).isEmpty());
    } else {
        auto* now = d.one<HoverButton>(QStringLiteral("fullSyncNow"), popover);
        ASSERT_NE(now, nullptr);
        ASSERT_TRUE(d.waitFor([&] { return now->hasFocus(); })) << "\"Full sync now\" has no focus";
        EXPECT_TRUE(now->showsFocusRing());
        EXPECT_EQ(now->text(), fullSyncNowText());
        // Without an earlier sync this is an invalid QDateTime, and the time of a finished sync
        // still compares as later.
        const QDateTime syncedBefore = controller.lastSyncedAt().value_or(QDateTime());
        ASSERT_NO_FATAL_FAILURE(d.pressOn(now, Qt::Key_Return));
        // The start has to be seen first: a wait for the end would otherwise succeed at once,
        // before the sync had begun.
        ASSERT_TRUE(d.waitFor([&] { return controller.syncing(); })) << "Return did not start a full sync";

        // At every turn of the sync the details lie whole on the screen, no lower than they opened.
        std::string problem;
        // The check rides on the polling: each turn measures the popover, but the return value
        // depends on the sync alone. Only the first misplacement is recorded, with the status at
        // that moment, and it is reported after the sync has ended. If the details opened with
        // their bottom at 800, a bottom of 801 is already a problem, while growing upwards within
        // the screen is fine.
        const bool ended = d.waitFor([&] {
            const QRect shown = popover->frameGeometry();
            if (problem.empty() && popover->isVisible() && (!room.contains(shown) || shown.bottom() > opened.bottom()))
                problem = "at \"" + controller.status().toStdString() + "\" the details span " + span(shown, room);
            return !controller.syncing();
        }, 300000);
        ASSERT_TRUE(ended) << "the full sync did not end";
        EXPECT_FALSE(controller.failure()) << controller.failure().value_or(QString()).toStdString();
        EXPECT_TRUE(problem.empty()) << problem;
        EXPECT_TRUE(controller.lastSyncedAt() && *controller.lastSyncedAt() > syncedBefore) << "no full sync ran";
        EXPECT_TRUE(popover->isVisible()) << "the details closed during the sync";
        ASSERT_TRUE(d.waitUntilIdle());
        const QRect after = popover->frameGeometry();
        EXPECT_TRUE(room.contains(after) && after.bottom() <= opened.bottom())
            << "after the sync the details span " << span(after, room);
        // Looked up anew, so the check doesn't rely on the earlier button having outlived the
        // sync.
        auto* again = d.one<HoverButton>(QStringLiteral("fullSyncNow"), popover);
        ASSERT_NE(again, nullptr);
        EXPECT_EQ(again->text(), fullSyncNowText());
    }

    // Escape closes them and gives the line its focus back, still showing.
    ASSERT_NO_FATAL_FAILURE(d.press(Qt::Key_Escape));
    ASSERT_TRUE(d.waitFor([&] { return !footer->shown(); })) << "Escape left the details open";
    ASSERT_TRUE(d.waitFor([&] { return footer->hasFocus(); }));
    EXPECT_TRUE(footer->showsFocusRing());
    ASSERT_TRUE(d.showsPortfolio());
}

void appsTableAtTheFirstSize(ClickDriver& d)
{
    MainWindow* window = d.window();
    // The size the window first opens at on this screen.
    const QSize first = window->sizeHint().boundedTo(screenRoom(*window));
    ASSERT_LE(first.width(), 1000);
    window->resize(first);
    // Lookups rather than kept pointers, so that each use gets the widget shown at that time.
    const auto table = [&] { return d.only<QScrollArea>(QStringLiteral("appsTableScroller")); };
    const auto page = [&] { return d.only<QScrollArea>(QStringLiteral("portfolioPage")); };
    // The resize may take effect later, so layout is driven on each poll until both the size and
    // the table are there.
    ASSERT_TRUE(d.waitFor([&] {
        d.layOut();
        return window->size() == first && table();
    })) << "the window did not take its first size";
    d.layOut();
    d.settle();
    QScrollArea* scroller = table();
    ASSERT_NE(scroller, nullptr);
    // A maximum of 0 means that the content is no wider than the viewport.
    EXPECT_EQ(scroller->horizontalScrollBar()->maximum(), 0) << "the apps table scrolls sideways at the first size";
    const QRect view = scroller->viewport()->rect();
    for (QWidget* cell : scroller->widget()->findChildren<QWidget*>()) {
        // Only direct children of the table's content are measured; widgets nested inside a cell
        // are left out.
        if (!cell->isVisible() || cell->parentWidget() != scroller->widget())
            continue;
        // Mapped into the viewport's coordinates, where the visible area starts at 0, 0.
        const QRect at(cell->mapTo(scroller->viewport(), QPoint()), cell->size());
        EXPECT_TRUE(view.contains(at)) << cell->objectName().toStdString() << " at x " << at.left() << ".." << at.right()
                                       << " of a table " << view.width() << " wide";
    }

    // The wheel over the table scrolls the page, the table stays.
    d.hover(scroller->viewport(), scroller->viewport()->rect().center());
    QScrollArea* overview = page();
    ASSERT_NE(overview, nullptr);
    QScrollBar* down = overview->verticalScrollBar();
    // With nothing to scroll, the wheel check below could not tell a working page from a stuck
    // one.
    ASSERT_GT(down->maximum(), 0) << "the page is not taller than the window";
    const int before = down->value();
    // A page already at its end can only move back. At 0 of 500 the wheel turns by -120, towards
    // the end; at 500 of 500 it turns by 120.
    const bool towardsEnd = before < down->maximum();
    ASSERT_NO_FATAL_FAILURE(
        wheelAt(scroller->viewport(), scroller->viewport()->rect().center(), QPoint(0, towardsEnd ? -120 : 120)));
    EXPECT_NE(down->value(), before) << "the wheel over the apps table did not scroll the page";
    EXPECT_EQ(scroller->horizontalScrollBar()->value(), 0) << "the wheel scrolled the apps table sideways";
    ASSERT_TRUE(d.showsPortfolio());
}

void legendHoverReachesEveryCard(ClickDriver& d)
{
    // A missing card gives an empty list, which the callers treat as "not there yet" and go on
    // polling.
    const auto countryRows = [&] {
        const QWidget* card = d.only(QStringLiteral("byCountryCard"));
        return card ? card->findChildren<DonutLegendRow*>() : QList<DonutLegendRow*>();
    };
    const auto otherRows = [&] {
        QList<DonutLegendRow*> rows;
        const QWidget* card = d.only(QStringLiteral("byCountryCard"));
        AppPage* page = d.appPage();
        if (!card || !page)
            return rows;
        for (DonutLegendRow* row : page->findChildren<DonutLegendRow*>()) {
            // Hidden rows are skipped, and the country card's own rows are checked separately.
            if (row->isVisible() && !card->isAncestorOf(row))
                rows.append(row);
        }
        return rows;
    };
    // A page with other legends beside the countries' first; an account without analytics has
    // none, and there only its own legend has rows to dim.
    for (const bool besideOthers : {true, false})
    for (const QString& id : d.appIDs()) {
        const QString name = d.appName(id);
        QWidget* sidebar = d.one(QStringLiteral("sidebar"));
        // Clicked only when another page is showing.
        if (d.shownApp() != id) {
            ASSERT_NO_FATAL_FAILURE(d.click(d.labelled(QStringLiteral("appRow"), name, sidebar)));
        }
        ASSERT_TRUE(d.showsApp(id, AppTab::lifetime));
        // The lower sections come after the top of the page.
        if (!d.waitFor([&] { return countryRows().size() >= 2 && (!besideOthers || !otherRows().isEmpty()); }, 5000))
            continue;
        DonutLegendRow* country = countryRows().first();
        ASSERT_NO_FATAL_FAILURE(d.hover(country, QPoint(8, country->height() / 2)));
        ASSERT_TRUE(d.waitFor([&] {
            // Read again on every poll. The pointed row must be fully opaque and the rest at 0.45,
            // so rows still on the way between the two keep the wait going.
            const QList<DonutLegendRow*> rows = countryRows();
            return std::all_of(rows.cbegin(), rows.cend(), [&](const DonutLegendRow* row) {
                return row->key() == country->key() ? row->opacity() == 1.0 : qFuzzyCompare(row->opacity(), 0.45);
            });
        })) << "pointing at " << country->key().toStdString() << " did not dim the other countries";
        // The page shares one hovered key: another card's rows fade too, but for a row of the same key.
        const QList<DonutLegendRow*> others = otherRows();
        // all_of() holds for an empty list, so on the second pass a page without other legends
        // passes here at once.
        ASSERT_TRUE(d.waitFor([&] {
            return std::all_of(others.cbegin(), others.cend(), [&](const DonutLegendRow* row) {
                return row->key() == country->key() ? row->opacity() == 1.0 : qFuzzyCompare(row->opacity(), 0.45);
            });
        })) << "pointing at " << country->key().toStdString() << " left another card's legend as it was";
        // One page that shows the behaviour is enough; the remaining apps are not visited.
        return;
    }
    // Reached only when both passes have skipped every app, or when there are no apps at all.
    FAIL() << "no app's Lifetime page offers a \"By country\" legend";
}

} // namespace qf::test
