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

#include <QScrollArea>
#include <QScrollBar>
#include <QTest>

#include <gtest/gtest.h>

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

} // namespace
} // namespace qf
