#include "dashboard/AppPage.h"
#include "dashboard/DashboardState.h"
#include "dashboard/PortfolioPage.h"
#include "dashboard/support/PageFixture.h"
#include "support/DonutSlicePoint.h"
#include "demo/DemoData.h"
#include "overview/OverviewPieces.h"
#include "overview/OverviewView.h"
#include "ui/widgets/Donut.h"
#include "ui/widgets/PlainLabel.h"

#include <QPointer>
#include <QScrollArea>
#include <QSignalSpy>
#include <QTest>

#include <algorithm>
#include <cmath>
#include <functional>
#include <numbers>
#include <utility>

#include <gtest/gtest.h>

namespace qf {
namespace {

// Pages replaced inside the real dashboard over the demo account: by clicks whose handling
// replaces the page holding the clicked widget, sent at the widget's own position, and by new
// data. What must show is checked once the posted work and the deferred deletes have run.
class PageSwapTest : public test::PageFixture
{
protected:
    void SetUp() override
    {
        PageFixture::SetUp();
        showDemoDashboard();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(view.get()));
    }

    static void settle()
    {
        QCoreApplication::processEvents();
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    }

    static QString appleIDNamed(const QString& name)
    {
        for (const DemoApp& app : demoApps()) {
            if (app.name == name)
                return app.appleID;
        }
        return {};
    }

    // The content of the app page's scroll area: the tab that shows.
    QWidget* shownTab() const
    {
        AppPage* page = view->appPage();
        return page ? page->scrollArea()->widget() : nullptr;
    }

    void expectLifetimeOf(const QString& appleID)
    {
        ASSERT_EQ(view->detail(), DashboardView::Detail::app);
        ASSERT_NE(view->appPage(), nullptr);
        EXPECT_EQ(view->appPage()->appleID().toStdString(), appleID.toStdString());
        EXPECT_EQ(state().tab(), AppTab::lifetime);
        ASSERT_NE(shownTab(), nullptr);
        EXPECT_NE(shownTab()->findChild<QWidget*>(QStringLiteral("lifetimeHeadline")), nullptr);
        EXPECT_EQ(view->findChildren<OverviewView*>().size(), 0);
    }
};

std::optional<QPoint> slicePoint(const Donut& donut, const QString& key)
{
    return test::donutSlicePoint(donut, key, donut.width());
}

TEST_F(PageSwapTest, AClickInTheOverviewOpensTheAppInPlaceOfTheOverview)
{
    // What a route offers to click: the widget, the point in it and the app it names.
    struct Target
    {
        QWidget* widget;
        QPoint point;
        QString name;
    };
    struct Route
    {
        const char* name;
        std::function<std::optional<Target>(OverviewView&)> find;
    };
    const Route routes[] = {
        {"a row of the apps table",
         [](OverviewView& overview) -> std::optional<Target> {
             for (QWidget* row : overview.findChildren<QWidget*>(QStringLiteral("appRow"))) {
                 const QString name = row->accessibleName().section(QStringLiteral(", "), 0, 0);
                 if (!appleIDNamed(name).isEmpty())
                     return Target{row, QPoint(5, row->height() / 2), name};
             }
             return std::nullopt;
         }},
        {"a row of the share of proceeds legend",
         [](OverviewView& overview) -> std::optional<Target> {
             for (SliceLegendRow* row : overview.findChildren<SliceLegendRow*>()) {
                 const QString name = row->findChild<PlainLabel*>(QStringLiteral("sliceName"))->text();
                 if (!appleIDNamed(name).isEmpty())
                     return Target{row, QPoint(5, row->height() / 2), name};
             }
             return std::nullopt;
         }},
        {"a slice of the share of proceeds donut",
         [](OverviewView& overview) -> std::optional<Target> {
             auto* donut = overview.findChild<Donut*>();
             if (!donut)
                 return std::nullopt;
             for (const DonutSlice& slice : donut->slices()) {
                 const std::optional<QPoint> point = slicePoint(*donut, slice.key);
                 if (!appleIDNamed(slice.key).isEmpty() && point)
                     return Target{donut, *point, slice.key};
             }
             return std::nullopt;
         }},
    };
    for (const Route& route : routes) {
        SCOPED_TRACE(route.name);
        state().setSelection(SidebarItem::overview());
        settle();
        OverviewView* overview = view->overview();
        ASSERT_NE(overview, nullptr);
        state().setTab(AppTab::summary);
        const std::optional<Target> target = route.find(*overview);
        ASSERT_TRUE(target);
        // Through the window, as a user's pointer comes: over the widget (a donut taps the slice
        // it shows highlighted), then pressed and released there. The page may still move once
        // it has restored its scroll position.
        QPoint at;
        for (int tries = 0; tries < 3 && at != target->widget->mapTo(view.get(), target->point); ++tries) {
            overview->ensureWidgetVisible(target->widget);
            at = target->widget->mapTo(view.get(), target->point);
            QTest::mouseMove(view->windowHandle(), at);
            QCoreApplication::processEvents();
        }
        // The replaced page outlives the event that replaced it: right after the dashboard's own
        // handler it still exists, hidden, and only the deferred-delete pass removes it.
        const QPointer<OverviewView> replaced(overview);
        int swaps = 0;
        const QMetaObject::Connection watch =
            QObject::connect(&state(), &DashboardState::selectionChanged, view.get(), [&] {
                ++swaps;
                ASSERT_FALSE(replaced.isNull()) << "the replaced page was deleted inside the swap";
                EXPECT_FALSE(replaced->isVisible()) << "the replaced page still shows";
            });
        QTest::mouseClick(view->windowHandle(), Qt::LeftButton, {}, at);
        settle();
        QObject::disconnect(watch);
        EXPECT_EQ(swaps, 1);
        EXPECT_TRUE(replaced.isNull()) << "the replaced page outlived the deferred-delete pass";
        expectLifetimeOf(appleIDNamed(target->name));
        EXPECT_EQ(view->window()->windowTitle().toStdString(), target->name.toStdString())
            << "a click on " << target->name.toStdString() << " opened another app";
    }
}

// Opens an app on a mouse release and lets the release go on to the widget.
class OpenOnRelease : public QObject
{
public:
    OpenOnRelease(DashboardState& state, const QString& appleID) : m_state(state), m_appleID(appleID) {}

protected:
    bool eventFilter(QObject*, QEvent* event) override
    {
        if (event->type() == QEvent::MouseButtonRelease)
            m_state.openDestination(Destination{SidebarItem::app(m_appleID), AppTab::lifetime});
        return false;
    }

private:
    DashboardState& m_state;
    QString m_appleID;
};

// However the selection moves inside an event of the shown page, the page outlives the event.
TEST_F(PageSwapTest, APageReplacedInsideItsOwnEventOutlivesTheEvent)
{
    OverviewView* overview = view->overview();
    ASSERT_NE(overview, nullptr);
    QWidget* page = overview->page();
    ASSERT_NE(page, nullptr);
    const QString appleID = demoApps().first().appleID;
    OpenOnRelease opener(state(), appleID);
    page->installEventFilter(&opener);
    QTest::mouseClick(page, Qt::LeftButton, {}, QPoint(5, 5));
    settle();
    expectLifetimeOf(appleID);
}

TEST_F(PageSwapTest, ANewValueThenAResizeLeaveOneOverviewDrawnAsAFreshOne)
{
    Derived d = controller->d();
    for (PortfolioOverview& overview : d.overviews) {
        if (!overview.apps.isEmpty())
            overview.apps.first().proceeds += 1000;
    }
    publish(d);
    view->resize(1600, 1000);
    settle();
    OverviewView* overview = view->overview();
    ASSERT_NE(overview, nullptr);
    // One period pill and one headline, drawn and alive.
    for (const char* name : {"periodPill", "headline"}) {
        int shown = 0;
        for (QWidget* widget : overview->findChildren<QWidget*>(QLatin1String(name)))
            shown += widget->isVisibleTo(overview);
        EXPECT_EQ(shown, 1) << name;
        EXPECT_EQ(overview->findChildren<QWidget*>(QLatin1String(name)).size(), 1) << name;
    }

    std::unique_ptr<OverviewView> fresh(makePortfolioPage(state()));
    fresh->resize(overview->size());
    QSignalSpy loaded(fresh.get(), &OverviewView::seenLoaded);
    fresh->show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(fresh.get()));
    ASSERT_TRUE(loaded.count() > 0 || loaded.wait(10000));
    const auto picture = [](QWidget* widget) { return widget->grab().toImage().convertToFormat(QImage::Format_RGB32); };
    // A page just shown settles its heights over several passes of the event loop, however long
    // a busy machine takes for them: each page is taken once two grabs in a row agree.
    const auto settled = [&](QWidget* widget) {
        QImage last;
        QImage now;
        const bool same = QTest::qWaitFor([&] {
            now = picture(widget);
            return std::exchange(last, now) == now;
        }, 20000);
        EXPECT_TRUE(same) << "the page never settled";
        return now;
    };
    EXPECT_EQ(settled(overview), settled(fresh.get()));
}

} // namespace
} // namespace qf
