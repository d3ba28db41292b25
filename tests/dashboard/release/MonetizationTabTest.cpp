/*
 * Checks which rows the monetization tab shows, in what order, and how it reacts when the stored
 * apps change. Tests open a page through open(), which fills the dashboard state first, and then
 * read it back by object name, label text and geometry. The row checks look at the page's own
 * layout, so a row counts only while the layout holds it. The last test runs the same checks over
 * the demo account's releases.
 */
#include "MonetizationFixtures.h"
#include "dashboard/support/PageFixture.h"

#include "dashboard/release/MonetizationTab.h"
#include "dashboard/release/RevenueSourcesSection.h"
#include "demo/DemoData.h"
#include "ui/widgets/AdaptiveGridLayout.h"
#include "ui/widgets/InfoButton.h"
#include "ui/widgets/PlainLabel.h"

#include <QLayout>

#include <gtest/gtest.h>
#include <memory>

namespace qf {
namespace {

using test::kMoneyLocale;
using test::moneyDerived;
using test::moneyRelease;

// Lists the object names of the page's direct rows in layout order. Spacers and nested layouts
// have no widget and are skipped; a row without an object name would show up as an empty string.
QStringList rowNames(const QWidget& page)
{
    QStringList names;
    for (int i = 0; i < page.layout()->count(); ++i) {
        if (QWidget* row = page.layout()->itemAt(i)->widget())
            names.append(row->objectName());
    }
    return names;
}

// Collects label texts at any depth below the scope, hidden labels included. Callers only ask
// whether a text is among them, so they don't depend on the order.
QStringList texts(const QWidget& scope)
{
    QStringList shown;
    for (const QLabel* label : scope.findChildren<QLabel*>())
        shown.append(label->text());
    return shown;
}

class MonetizationTabTest : public test::PageFixture
{
protected:
    void SetUp() override
    {
        PageFixture::SetUp();
        makeDashboard();
    }

    // The stored apps go in after the value: publishing queries the store again.
    std::unique_ptr<QWidget> open(const ReleaseEvent& event, const Derived& d, const Rows<TrackedApp>& apps = {})
    {
        publish(d);
        state().setApps(apps);
        // The test owns the page. As a local of the test body it is gone before the fixture, and
        // the state the tab was built from, is torn down.
        return std::unique_ptr<QWidget>(monetizationTab(state(), event, kMoneyLocale));
    }
};

TEST_F(MonetizationTabTest, SectionsInTheirOrder)
{
    const ReleaseEvent event = moneyRelease();
    const std::unique_ptr<QWidget> page = open(event, moneyDerived(event), {test::trackedApp(event.appleID, true)});
    EXPECT_EQ(rowNames(*page), (QStringList{QStringLiteral("monetizationCompared"), QStringLiteral("monetizationCards"),
                                            QStringLiteral("channelGrid"), QStringLiteral("revenueSources"),
                                            QStringLiteral("releaseProducts"), QStringLiteral("allProducts")}));
    EXPECT_EQ(page->findChild<QWidget*>(QStringLiteral("monetizationCards"))->layout()->count(), 3);
    EXPECT_TRUE(texts(*page).contains(QStringLiteral("$0.84")));
    // The twelve-month list's refunds in rust beside the product that had them.
    EXPECT_TRUE(texts(*page->findChild<QWidget*>(QStringLiteral("allProducts"))).contains(QStringLiteral("3 refunded")));

    // Without proceeds: the grid stays, empty, and the sentence about live days follows products;
    // pending products replace the twelve-month list.
    ReleaseEvent bare = event;
    bare.proceeds.reset();
    Derived pending = moneyDerived(bare);
    pending.productsPending = true;
    // No apps are stored for this page, and the sections still show: the free-app state needs a
    // stored app that is marked as selling nothing, not merely an unknown one.
    const std::unique_ptr<QWidget> waiting = open(bare, pending);
    EXPECT_EQ(rowNames(*waiting),
              (QStringList{QStringLiteral("monetizationCompared"), QStringLiteral("monetizationCards"),
                           QStringLiteral("channelGrid"), QStringLiteral("revenueSources"),
                           QStringLiteral("releaseProducts"), QStringLiteral("noLiveDays"),
                           QStringLiteral("productsPending")}));
    // The row is still in the layout, as the names above show, but it holds no cards.
    EXPECT_EQ(waiting->findChild<QWidget*>(QStringLiteral("monetizationCards"))->layout()->count(), 0);
    EXPECT_TRUE(texts(*waiting).contains(
        QStringLiteral("No live days in the sales data yet, so there is nothing to compare.")));
    EXPECT_TRUE(texts(*waiting).contains(QStringLiteral(
        "Sync once to see sales per product: the stored sales predate it and don't say which product sold.")));
}

TEST_F(MonetizationTabTest, FreeAppStateFollowsTheStoredApps)
{
    ReleaseEvent event = moneyRelease();
    // Proceeds are present and zero, not absent. The event stays the same for the whole test, so
    // only the flag on the stored app can switch the view.
    event.proceeds = BeforeAfter<double>{0, 0};
    const std::unique_ptr<QWidget> page = open(event, moneyDerived(event), {test::trackedApp(event.appleID, false)});
    // The comparison covers the whole list: the free-app message must be the only row, with no
    // empty sections left around it.
    EXPECT_EQ(rowNames(*page), QStringList{QStringLiteral("freeAppState")});
    EXPECT_EQ(page->findChild<QWidget*>(QStringLiteral("freeAppState"))->layout()->contentsMargins().top(), 48);
    EXPECT_TRUE(texts(*page).contains(QStringLiteral("Free app \u00b7 nothing on sale")));
    EXPECT_TRUE(texts(*page).contains(QStringLiteral(
        "This app has no approved in-app purchase or subscription, so there's no money to compare between releases. "
        "Add one in App Store Connect and this tab fills after the next sync.")));

    // The app learns it sells something: the same tab shows the sections.
    state().setApps({test::trackedApp(event.appleID, true)});
    // No events are processed after setApps(), so the tab has to swap its rows within that call.
    // value(0) gives an empty string when there are no rows, which fails the check instead of
    // reading out of range.
    EXPECT_EQ(rowNames(*page).value(0), QStringLiteral("monetizationCompared"));
    state().setApps({test::trackedApp(event.appleID, false)});
    // Going back checks that the sections are taken out of the layout again, not just covered.
    EXPECT_EQ(rowNames(*page), QStringList{QStringLiteral("freeAppState")});
}

TEST_F(MonetizationTabTest, ChannelCardIsOneColumnWideAndBarsShareTheirWidth)
{
    const ReleaseEvent event = moneyRelease();
    const std::unique_ptr<QWidget> page = open(event, moneyDerived(event));
    // Widths mean something only once the layouts have run. Showing the page, delivering the
    // posted events and activating the layout settles the geometry before anything is measured.
    page->resize(1336, 2000);
    page->show();
    QCoreApplication::sendPostedEvents();
    page->layout()->activate();

    auto* channels = page->findChild<QWidget*>(QStringLiteral("channelGrid"));
    ASSERT_TRUE(channels);
    auto* grid = qobject_cast<AdaptiveGridLayout*>(channels->layout());
    ASSERT_TRUE(grid);
    // A lone card must keep the width of one column and not stretch over the row. With at least
    // four columns the two widths are far apart, so the check can tell them apart; the tolerance
    // of 1 is for rounding to whole pixels.
    EXPECT_EQ(grid->count(), 1);
    const QWidget* card = channels->findChild<QWidget*>(QStringLiteral("proceedsByChannelCard"));
    ASSERT_TRUE(card);
    const AdaptiveGridLayout::Columns columns = grid->columnsFor(channels->width());
    EXPECT_GE(columns.count, 4);
    EXPECT_NEAR(card->width(), columns.width, 1);

    // Period totals, 28 days against 14: daily averages, before ÷ 28 and after ÷ 14.
    auto* before = page->findChild<RevenueBar*>(QStringLiteral("revenueBarBefore"));
    ASSERT_TRUE(before);
    // A fixed width makes the segment widths below easy to work out, whatever the page layout gave
    // the bar.
    before->resize(200, 8);
    // 1.00, 0.79 and 0.21 a day of 2.00.
    const QList<double> widths = before->segmentWidths();
    ASSERT_EQ(widths.size(), 3);
    // Half of 200 is 100, less 2 gives 98. The same rule gives 79 - 2 = 77 and 21 - 2 = 19 for the
    // others, so the three add up to 194, and two gaps of 2 bring that to 198.
    EXPECT_NEAR(widths[0], 98, 0.01);
    EXPECT_NEAR(widths[0] + widths[1] + widths[2] + 2 * 2, 200 - 2, 0.01);

    const QWidget* revenue = page->findChild<QWidget*>(QStringLiteral("revenueSources"));
    EXPECT_TRUE(texts(*revenue).contains(QStringLiteral("\u00b7 Daily averages, before \u2192 after")));
    EXPECT_TRUE(texts(*revenue).contains(QStringLiteral("$2.00")));

    // A release with no channel entry has no channel grid.
    Derived without = moneyDerived(event);
    without.channels.clear();
    // The page is a temporary that dies with this statement, so the pointer found in it is only
    // tested for null and not kept.
    EXPECT_FALSE(open(event, without)->findChild<QWidget*>(QStringLiteral("channelGrid")));
}

TEST_F(MonetizationTabTest, EveryDemoReleaseShowsTheTabAndTheFreeDemoAppItsEmptyState)
{
    const test::DemoAccount demo = test::demoAccount();
    const Derived& d = demo.d;
    // Without events the loop below would pass without checking anything.
    ASSERT_FALSE(d.events.isEmpty());
    publish(d);
    state().setApps(demo.apps);

    // The expected free apps come from the demo definitions, not from the published value, so the
    // two sources are checked against each other.
    QSet<QString> freeApps;
    for (const DemoApp& demoApp : demoApps()) {
        if (!demoApp.monetized)
            freeApps.insert(demoApp.appleID);
    }
    ASSERT_FALSE(freeApps.isEmpty());
    int sections = 0;
    int free = 0;
    for (const ReleaseEvent& event : d.events) {
        SCOPED_TRACE(event.id.toStdString());
        const std::unique_ptr<QWidget> page(monetizationTab(state(), event, kMoneyLocale));
        page->resize(900, 2000);
        page->show();
        QCoreApplication::sendPostedEvents();
        const QStringList rows = rowNames(*page);
        if (freeApps.contains(event.appleID)) {
            EXPECT_EQ(rows, QStringList{QStringLiteral("freeAppState")});
            ++free;
        } else {
            // Only the first two rows are compared, as the later ones depend on what a release
            // has. mid() copes with a shorter list, which then simply fails the comparison.
            EXPECT_EQ(rows.mid(0, 2), (QStringList{QStringLiteral("monetizationCompared"),
                                                   QStringLiteral("monetizationCards")}));
            ++sections;
        }
    }
    // Both branches must have run, or the demo data no longer covers one of the two states.
    EXPECT_GT(free, 0);
    EXPECT_GT(sections, 0);
}

} // namespace
} // namespace qf
