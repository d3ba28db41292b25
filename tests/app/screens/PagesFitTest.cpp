// The demo's pages at the window's first size and across the whole screen: the releases table,
// and across the screen the apps table, keep every column in view; milestone titles and tile
// captions show whole.

#include "ScreenFit.h"

#include "app/MainWindow.h"
#include "app/RootView.h"
#include "dashboard/DashboardState.h"
#include "dashboard/DashboardView.h"
#include "support/AppFixture.h"
#include "support/Screenshot.h"
#include "ui/widgets/PlainLabel.h"
#include "ui/widgets/ScreenRoom.h"

#include <QApplication>
#include <QScrollArea>
#include <QScrollBar>
#include <QSplitter>
#include <QTest>
#include <QWheelEvent>

#include <gtest/gtest.h>

#include <qpa/qwindowsysteminterface.h>

namespace qf {
namespace {

using namespace test;

void settlePage()
{
    for (int i = 0; i < 4; ++i) {
        QCoreApplication::sendPostedEvents();
        QCoreApplication::processEvents();
    }
}

// The shown widgets of that name; replaced pages linger hidden until deleted.
template <class Widget>
QList<Widget*> shown(QWidget& window, const char* name)
{
    QList<Widget*> found;
    for (Widget* widget : window.findChildren<Widget*>(QString::fromLatin1(name))) {
        if (widget->isVisible())
            found.append(widget);
    }
    return found;
}

// A label given less height than its text needs at its width loses its last lines; one held
// to a number of lines ends in an ellipsis.
void expectWhole(QWidget& window, const char* name)
{
    for (PlainLabel* label : shown<PlainLabel>(window, name)) {
        EXPECT_GE(label->height(), label->heightForWidth(label->width())) << label->text().toStdString();
        if (label->maxLines() > 0) {
            const QStringList lines = label->visibleLines(label->contentsRect().width());
            EXPECT_TRUE(lines.isEmpty() || !lines.last().endsWith(QChar(0x2026))) << label->text().toStdString();
        }
    }
}

class PagesFitTest : public AppFixture
{
protected:
    DashboardView& dashboard() const
    {
        return *qobject_cast<DashboardView*>(static_cast<RootView*>(app->mainWindow()->centralWidget())->pageWidget());
    }
};

TEST_F(PagesFitTest, TheDemosTablesTitlesAndCaptionsShowWhole)
{
    MainWindow& window = *launch({QStringLiteral("-demo")}).mainWindow();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&window));
    ASSERT_TRUE(spinUntil([this] { return app->controller().loaded() && idle(app->controller()); }, 60000));
    settlePage();
    for (const bool wide : {false, true}) {
        if (wide)
            window.resize(screenRoom(window).width(), window.height());
        settlePage();
        const QString size = (wide ? QStringLiteral("wide-") : QStringLiteral("first-")) + screenName();
        SCOPED_TRACE(size.toStdString());

        dashboard().state().setPlace(SidebarItem::overview(), AppTab::lifetime);
        settlePage();
        expectWhole(window, "appTileCaption");
        // Across the screen the long heads break onto two lines before the table scrolls.
        if (wide) {
            for (QScrollArea* scroller : shown<QScrollArea>(window, "appsTableScroller"))
                EXPECT_EQ(scroller->horizontalScrollBar()->maximum(), 0) << "the apps table is cut";
        }
        for (QWidget* table : shown<QWidget>(window, "appsTable"))
            saveScreenshot(*table, QStringLiteral("appsTable-") + size);

        // Opening a page never makes the window grow under the user's hands.
        const QSize before = window.size();
        int releaseTables = 0;
        for (const QString& id : {QStringLiteral("900000001"), QStringLiteral("900000002"), QStringLiteral("900000003")}) {
            SCOPED_TRACE(id.toStdString());
            dashboard().state().setPlace(SidebarItem::app(id), AppTab::lifetime);
            // The sections below the first screen follow the top; the releases list comes last.
            EXPECT_TRUE(spinUntil([&] { return !shown<QWidget>(window, "releasesList").isEmpty(); }));
            settlePage();
            for (QScrollArea* scroller : shown<QScrollArea>(window, "releasesScroller")) {
                ++releaseTables;
                EXPECT_EQ(scroller->horizontalScrollBar()->maximum(), 0) << "the releases table is cut";
            }
            EXPECT_EQ(window.size(), before) << "the window grew as the app's page opened";
            expectWhole(window, "reachedMilestoneTitle");
            for (const char* part : {"releasesList", "milestonesSection"}) {
                for (QWidget* section : shown<QWidget>(window, part))
                    saveScreenshot(*section, QStringLiteral("%1-%2-%3").arg(QString::fromLatin1(part), id, size));
            }
        }
        EXPECT_GT(releaseTables, 0);
    }
}

// A wheel turn at the widget's point, handed to its window as the window system does, so that
// it goes to what lies there and on to the widgets around it that want it.
void turnWheel(QWidget* widget, QPoint at, QPoint angle, Qt::KeyboardModifiers modifiers = Qt::NoModifier)
{
    QWidget* top = widget->window();
    const QPoint inWindow = widget->mapTo(top, at);
    QWidget* under = top->childAt(inWindow);
    ASSERT_TRUE(under == widget || (under && widget->isAncestorOf(under))) << "the wheel is not over the widget";
    QWindowSystemInterface::handleWheelEvent(top->windowHandle(), QPointF(inWindow), QPointF(top->mapToGlobal(inWindow)),
                                             QPoint(), angle, modifiers);
    QWindowSystemInterface::flushWindowSystemEvents();
    settlePage();
}

// At the window's first size every column of the apps table shows, its heads broken onto two
// lines where they must and its numbers whole; an upright wheel over the table scrolls the page.
// In a window too narrow for it the table scrolls sideways, by a sideways wheel or Shift with the
// wheel only, and the App column stays at its place.
TEST_F(PagesFitTest, TheAppsTableFitsTheFirstWindowAndTheWheelScrollsThePage)
{
    MainWindow& window = *launch({QStringLiteral("-demo")}).mainWindow();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&window));
    ASSERT_TRUE(spinUntil([this] { return app->controller().loaded() && idle(app->controller()); }, 60000));
    dashboard().state().setPlace(SidebarItem::overview(), AppTab::lifetime);
    settlePage();
    SCOPED_TRACE(screenName().toStdString() + " window " + std::to_string(window.width()));
    ASSERT_LE(window.width(), 1000) << "the first size is wider than the window this is about";

    const QList<QScrollArea*> scrollers = shown<QScrollArea>(window, "appsTableScroller");
    ASSERT_EQ(scrollers.size(), 1);
    QScrollArea* table = scrollers.first();
    const QRect view = table->viewport()->rect();
    EXPECT_EQ(table->horizontalScrollBar()->maximum(), 0) << "the table scrolls sideways";
    EXPECT_FALSE(table->horizontalScrollBar()->isVisible());
    int cells = 0;
    for (QWidget* cell : table->widget()->findChildren<QWidget*>()) {
        if (!cell->isVisible() || cell->parentWidget() != table->widget())
            continue;
        ++cells;
        const QRect at(cell->mapTo(table->viewport(), QPoint()), cell->size());
        EXPECT_TRUE(view.contains(at)) << cell->objectName().toStdString() << " spans x " << at.left() << ".."
                                       << at.right() << " of a view " << view.width() << " wide";
    }
    EXPECT_GT(cells, 16);
    for (PlainLabel* number : shown<PlainLabel>(window, "cellNumber"))
        EXPECT_GE(number->width(), number->sizeHint().width()) << number->text().toStdString() << " is cut";
    // A long name may end in an ellipsis, never lose its start.
    for (PlainLabel* name : shown<PlainLabel>(window, "rowName")) {
        const QString line = name->visibleLines(name->contentsRect().width()).value(0);
        EXPECT_TRUE(line.size() >= 5 || line == name->text()) << "the name " << name->text().toStdString() << " shows as "
                                                               << line.toStdString();
        EXPECT_TRUE(name->text().startsWith(line.chopped(line.endsWith(QChar(0x2026)) ? 1 : 0)))
            << line.toStdString();
    }
    for (QWidget* shot : shown<QWidget>(window, "appsTable"))
        saveScreenshot(*shot, QStringLiteral("appsTable-first-") + screenName());

    // An upright wheel over the table scrolls the page and leaves the table. New data may build
    // the page anew meanwhile, so what is looked at is looked up each time.
    const auto tableNow = [&]() -> QScrollArea* {
        const QList<QScrollArea*> found = shown<QScrollArea>(window, "appsTableScroller");
        return found.size() == 1 ? found.first() : nullptr;
    };
    const auto pageNow = [&]() -> QScrollArea* {
        const QList<QScrollArea*> found = shown<QScrollArea>(window, "portfolioPage");
        return found.size() == 1 ? found.first() : nullptr;
    };
    // The table in view, and the page able to scroll on either way.
    const auto showTable = [&] {
        ASSERT_TRUE(pageNow() && tableNow());
        pageNow()->ensureWidgetVisible(tableNow()->viewport(), 0, 0);
        settlePage();
        ASSERT_TRUE(pageNow() && tableNow());
    };
    ASSERT_NO_FATAL_FAILURE(showTable());
    const auto overTable = [&](QPoint angle, Qt::KeyboardModifiers modifiers = Qt::NoModifier) {
        QWidget* view = tableNow()->viewport();
        turnWheel(view, view->rect().center(), angle, modifiers);
    };
    // Towards the end of the page, or back when it is there.
    const auto upright = [&] {
        const QScrollBar* bar = pageNow()->verticalScrollBar();
        return QPoint(0, bar->value() < bar->maximum() ? -120 : 120);
    };
    int pageAt = pageNow()->verticalScrollBar()->value();
    overTable(upright());
    ASSERT_TRUE(pageNow() && tableNow());
    EXPECT_NE(pageNow()->verticalScrollBar()->value(), pageAt) << "the wheel over the table left the page";
    EXPECT_EQ(tableNow()->horizontalScrollBar()->value(), 0);

    // Too narrow, with the sidebar dragged wide: sideways only on purpose, the App column in place.
    auto* split = window.findChild<QSplitter*>();
    ASSERT_NE(split, nullptr);
    split->setSizes({window.width() - 420, 420});
    settlePage();
    ASSERT_NO_FATAL_FAILURE(showTable());
    ASSERT_GT(tableNow()->horizontalScrollBar()->maximum(), 0) << "the narrow window's table does not scroll sideways";
    const auto nameAt = [&] {
        const QList<PlainLabel*> names = shown<PlainLabel>(window, "rowName");
        return names.isEmpty() ? -1 : names.first()->mapTo(tableNow()->viewport(), QPoint()).x();
    };
    const int before = nameAt();
    ASSERT_GE(before, 0);
    pageAt = pageNow()->verticalScrollBar()->value();
    overTable(upright());
    EXPECT_EQ(tableNow()->horizontalScrollBar()->value(), 0) << "an upright wheel scrolled the table sideways";
    EXPECT_NE(pageNow()->verticalScrollBar()->value(), pageAt);
    overTable(QPoint(0, -120), Qt::ShiftModifier);
    EXPECT_GT(tableNow()->horizontalScrollBar()->value(), 0) << "Shift with the wheel did not scroll the table";
    overTable(QPoint(-240, 0));
    EXPECT_GT(tableNow()->horizontalScrollBar()->value(), 0);
    EXPECT_EQ(nameAt(), before) << "the App column moved with the table";
    for (QWidget* shot : shown<QWidget>(window, "appsTable"))
        saveScreenshot(*shot, QStringLiteral("appsTable-narrow-scrolled-") + screenName());
}

} // namespace
} // namespace qf
