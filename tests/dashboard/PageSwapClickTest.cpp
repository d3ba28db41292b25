/*
 * Sends mouse clicks to widgets in a dashboard over generated demo data and checks that the app
 * they name opens on its lifetime tab, with no overview left behind. Each route finds something
 * clickable in the overview, clicks it and returns the app's name, which the test turns into an id
 * and compares with the page that shows. A further test changes the page from an event filter, in
 * the middle of the page's own mouse release. Everything is checked after settle(), since replaced
 * pages are deleted late.
 */
#include "dashboard/AppPage.h"
#include "dashboard/support/PageFixture.h"
#include "demo/DemoData.h"
#include "demo/DemoTables.h"
#include "overview/OverviewPieces.h"
#include "overview/OverviewView.h"
#include "sync/Recompute.h"
#include "ui/widgets/Donut.h"
#include "ui/widgets/PlainLabel.h"

#include <QMouseEvent>
#include <QScrollArea>
#include <QTest>

#include <cmath>
#include <functional>
#include <numbers>

#include <gtest/gtest.h>

namespace qf {
namespace {

// Clicks whose handling replaces the page or section holding the clicked widget, sent at the
// widget's own position inside the real dashboard over the demo account. The page that must
// show is checked once the posted work and the deferred deletes have run.
class PageSwapClickTest : public test::PageFixture
{
protected:
    void SetUp() override
    {
        // The base class goes first, as the steps below use its context. Data and computation are
        // in place before the demo starts, and the view is created last, over a controller that is
        // already running.
        PageFixture::SetUp();
        generateDemoData(*context);
        computation = derivedComputation(demoListingCaches);
        startDemo(DemoStart{demoSuggestionRecords(), false, demoAnalyticsStates()});
        view = std::make_unique<DashboardView>(*controller);
        view->resize(1400, 900);
        view->show();
        QCoreApplication::processEvents();
    }

    // Posted work runs first because it may itself schedule deletions. Those are then sent
    // explicitly, since processEvents() does not deliver them here; the null receiver means every
    // object.
    static void settle()
    {
        QCoreApplication::processEvents();
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    }

    // An empty result means that no demo app has this name. The routes use it to skip entries that
    // do not stand for an app.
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

    // Call settle() first: the check for leftover overviews holds only once the deferred deletes
    // have run. A failed ASSERT leaves this helper but not the calling test.
    void expectLifetimeOf(const QString& appleID)
    {
        ASSERT_EQ(view->detail(), DashboardView::Detail::app);
        ASSERT_NE(view->appPage(), nullptr);
        EXPECT_EQ(view->appPage()->appleID(), appleID);
        EXPECT_EQ(state().tab(), AppTab::lifetime);
        ASSERT_NE(shownTab(), nullptr);
        EXPECT_NE(shownTab()->findChild<QWidget*>(QStringLiteral("lifetimeHeadline")), nullptr);
        EXPECT_EQ(view->findChildren<OverviewView*>().size(), 0);
    }
};

// A point on the donut's ring inside the named slice.
std::optional<QPoint> slicePoint(const Donut& donut, const QString& key)
{
    // Walks clockwise from twelve o'clock in steps of one degree, at a radius of 0.4 of the width.
    // For a width of 100, step 0 gives (50, 10) and step 90 gives (90, 50). The donut's own hit
    // test decides which slice a point belongs to; a slice that no step hits yields nullopt.
    const qreal size = donut.width();
    for (int step = 0; step < 360; ++step) {
        const double angle = step * std::numbers::pi / 180;
        const QPoint point(qRound(size / 2 + 0.4 * size * std::sin(angle)),
                           qRound(size / 2 - 0.4 * size * std::cos(angle)));
        if (donutKeyAt(point, size, donut.slices()) == key)
            return point;
    }
    return std::nullopt;
}

TEST_F(PageSwapClickTest, AClickInTheOverviewOpensTheAppInPlaceOfTheOverview)
{
    struct Route
    {
        const char* name;
        // Clicks the first app the route offers and returns its name.
        std::function<QString(OverviewView&)> click;
    };
    const Route routes[] = {
        {"a row of the apps table",
         [](OverviewView& overview) {
             for (QWidget* row : overview.findChildren<QWidget*>(QStringLiteral("appRow"))) {
                 // The accessible name starts with the app's name, followed by a comma and further
                 // text; only the first part is kept.
                 const QString name = row->accessibleName().section(QStringLiteral(", "), 0, 0);
                 if (appleIDNamed(name).isEmpty())
                     continue;
                 // The name was copied beforehand, because handling the click replaces the page
                 // that holds this row.
                 QTest::mouseClick(row, Qt::LeftButton, {}, QPoint(5, row->height() / 2));
                 return name;
             }
             return QString();
         }},
        {"a row of the share of proceeds legend",
         [](OverviewView& overview) {
             for (SliceLegendRow* row : overview.findChildren<SliceLegendRow*>()) {
                 const QString name = row->findChild<PlainLabel*>(QStringLiteral("sliceName"))->text();
                 if (appleIDNamed(name).isEmpty())
                     continue;
                 QTest::mouseClick(row, Qt::LeftButton, {}, QPoint(5, row->height() / 2));
                 return name;
             }
             return QString();
         }},
        {"a slice of the share of proceeds donut",
         [](OverviewView& overview) {
             auto* donut = overview.findChild<Donut*>();
             if (!donut)
                 return QString();
             for (const DonutSlice& slice : donut->slices()) {
                 const std::optional<QPoint> point = slicePoint(*donut, slice.key);
                 if (appleIDNamed(slice.key).isEmpty() || !point)
                     continue;
                 // The donut taps the slice it shows highlighted.
                 QMouseEvent move(QEvent::MouseMove, *point, donut->mapToGlobal(*point), Qt::NoButton,
                                  Qt::NoButton, Qt::NoModifier);
                 QCoreApplication::sendEvent(donut, &move);
                 // Paints at once, so the highlight from the move is drawn before the click;
                 // update() would leave it to the event loop.
                 donut->repaint();
                 QTest::mouseClick(donut, Qt::LeftButton, {}, *point);
                 return slice.key;
             }
             return QString();
         }},
    };
    for (const Route& route : routes) {
        SCOPED_TRACE(route.name);
        // The previous route ended on an app page, so each one goes back to the overview and
        // fetches the new widget after settling.
        state().setSelection(SidebarItem::overview());
        settle();
        OverviewView* overview = view->overview();
        ASSERT_NE(overview, nullptr);
        // Starts from another tab, so that the lifetime tab can only come from the click.
        state().setTab(AppTab::summary);
        const QString name = route.click(*overview);
        ASSERT_FALSE(name.isEmpty());
        settle();
        expectLifetimeOf(appleIDNamed(name));
        EXPECT_EQ(view->window()->windowTitle(), name);
    }
}

// Opens an app on a mouse release and lets the release go on to the widget.
class OpenOnRelease : public QObject
{
public:
    // Keeps a reference, so the state must outlive the filter.
    OpenOnRelease(DashboardState& state, const QString& appleID) : m_state(state), m_appleID(appleID) {}

protected:
    bool eventFilter(QObject*, QEvent* event) override
    {
        // Runs before the page handles the release itself, so the page has been replaced by the
        // time the event reaches it.
        if (event->type() == QEvent::MouseButtonRelease)
            m_state.openDestination(Destination{SidebarItem::app(m_appleID), AppTab::lifetime});
        return false;
    }

private:
    DashboardState& m_state;
    QString m_appleID;
};

// However the selection moves inside an event of the shown page, the page outlives the event.
TEST_F(PageSwapClickTest, APageReplacedInsideItsOwnEventOutlivesTheEvent)
{
    OverviewView* overview = view->overview();
    ASSERT_NE(overview, nullptr);
    QWidget* page = overview->page();
    ASSERT_NE(page, nullptr);
    const QString appleID = demoApps().first().appleID;
    OpenOnRelease opener(state(), appleID);
    page->installEventFilter(&opener);
    // Sends a press and then a release. The filter acts on the release only, and the page pointer
    // must not be used after settle().
    QTest::mouseClick(page, Qt::LeftButton, {}, QPoint(5, 5));
    settle();
    expectLifetimeOf(appleID);
}

} // namespace
} // namespace qf
