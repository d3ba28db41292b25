/*
 * Draws the release strip with the Summary tab below it and saves pictures for several kinds of
 * release, in light and dark and at two widths. A test sets up the dashboard, publishes a Derived
 * value and then calls shoot(), which builds the page anew for each picture. That order matters,
 * because page() takes the strip and the tab from the current state. Apart from the demo test,
 * which counts sections, the result is meant to be looked at and not asserted.
 */
#include "SummaryFixtures.h"
#include "dashboard/release/ReleaseStrip.h"
#include "dashboard/release/SummaryTab.h"
#include "dashboard/support/DemoDerived.h"
#include "dashboard/support/PageFixture.h"
#include "dashboard/support/PageHost.h"

#include <QVBoxLayout>
#include <support/Screenshot.h>

#include <gtest/gtest.h>

namespace qf {
namespace {

// The detail area of the smallest main window, and of a large one.
const int kWidths[] = {640, 1400};

// The event and the Derived value must belong together: page() takes the strip's releases from the
// value but the selected one from the event.
class SummaryScreenshotTest : public test::PageFixture
{
protected:
    // The strip and the tab as the dashboard stacks them.
    QWidget* page(const ReleaseEvent& event, const Derived& d)
    {
        // A Derived value can hold several apps, so releases and finding are narrowed to the
        // event's app. If an app had two findings, the last would be used.
        QList<ReleaseEvent> events;
        for (const ReleaseEvent& e : d.events)
            if (e.appleID == event.appleID)
                events.append(e);
        std::optional<Finding> finding;
        for (const Finding& f : d.findings)
            if (f.appleID == event.appleID)
                finding = f;
        // Created without a parent, so the caller has to take it over, as the PageHost calls below
        // do.
        auto* column = new QWidget;
        auto* stack = new QVBoxLayout(column);
        stack->setContentsMargins(0, 0, 0, 0);
        stack->setSpacing(24);
        stack->addWidget(releaseStrip(state(), event.appleID, events, event.id));
        stack->addWidget(new SummaryTab(state(), event, finding, events, locale()));
        return column;
    }

    void shoot(const QString& name, const ReleaseEvent& event, const Derived& d)
    {
        // The page is built inside both loops, so colours read during construction belong to the
        // current look and no layout is left over from another width.
        test::inLightAndDark([&](const QString& look) {
            for (const int width : kWidths) {
                test::PageHost host(page(event, d));
                host.show();
                test::fitToWidth(host, width);
                // Look and width are part of the name, so the pictures of one release don't
                // overwrite each other. The narrow ones end in "-640", the wide ones in "-1400".
                test::saveScreenshot(host, name + u'-' + look + u'-' + QString::number(width));
            }
        });
    }
};

TEST_F(SummaryScreenshotTest, ReleaseWithEverySection)
{
    makeDashboard();
    const ReleaseEvent event = test::summaryRelease();
    const Derived d = test::summaryDerived(event);
    // Stored before publish(), since the dashboard reads the reviews when a value is published.
    storeReview(QStringLiteral("a"), event.appleID, QStringLiteral("2025-05-03"), 5);
    storeReview(QStringLiteral("b"), event.appleID, QStringLiteral("2025-05-09"), 2);
    publish(d);
    shoot(QStringLiteral("summary"), event, d);
}

TEST_F(SummaryScreenshotTest, ReleaseReadInTheNextYear)
{
    // Every date of the release names its year, the longest the tab's texts get.
    clock.set(QDateTime(QDate(2026, 1, 10), QTime(20, 0), Qt::UTC));
    // Made after the clock is set, so nothing sees the earlier date while the dashboard is built.
    makeDashboard();
    const ReleaseEvent event = test::summaryRelease();
    const Derived d = test::summaryDerived(event);
    publish(d);
    shoot(QStringLiteral("summary-next-year"), event, d);
}

TEST_F(SummaryScreenshotTest, ReleaseWithoutMoneyOrExtras)
{
    makeDashboard();
    ReleaseEvent event = test::summaryRelease();
    event.proceeds.reset();
    event.conversion.reset();
    event.swing.reset();
    event.verdict = Verdict::overlapping;
    event.note = QStringLiteral("2.4.1");
    // Built after the event is changed, because summaryDerived() copies the event into its list
    // and the strip is drawn from that copy.
    Derived d = test::summaryDerived(event);
    d.results.clear();
    d.findings.clear();
    d.releaseDiffs.clear();
    publish(d);
    shoot(QStringLiteral("summary-no-money"), event, d);
}

TEST_F(SummaryScreenshotTest, ReleaseWhereTheDataStarts)
{
    makeDashboard();
    ReleaseEvent event = test::summaryRelease();
    // These fields go together: without an earlier period there are no downloads before, no
    // previous version and no swing to show.
    event.dataStart = true;
    event.verdict = Verdict::notEnoughData;
    event.beforeTotal = 0;
    event.beforePerDay = 0;
    event.change = QStringLiteral("First version in data");
    event.previousVersion.reset();
    event.previousID.reset();
    event.swing.reset();
    Derived d = test::summaryDerived(event);
    d.releaseDiffs.clear();
    publish(d);
    shoot(QStringLiteral("summary-data-start"), event, d);
}

TEST_F(SummaryScreenshotTest, EveryDemoRelease)
{
    const Derived d = test::demoDerived();
    ASSERT_FALSE(d.events.isEmpty());
    makeDashboard(true);
    publish(d);

    // Every release lays out with at least the header, cards and chart; the one with the most
    // sections is kept for review.
    std::optional<ReleaseEvent> richest;
    // Starts below zero so that the first release is taken whatever its count. The strict
    // comparison further down keeps the earlier release on a tie.
    int richestSections = -1;
    for (const ReleaseEvent& event : d.events) {
        SCOPED_TRACE(event.id.toStdString());
        test::PageHost host(page(event, d));
        host.show();
        test::fitToWidth(host, 900);
        // Counts the items of the tab's own layout, so the strip above it isn't included.
        const int sections = host.findChild<SummaryTab*>()->layout()->count();
        EXPECT_GE(sections, 3);
        if (sections > richestSections) {
            richestSections = sections;
            richest = event;
        }
    }
    ASSERT_TRUE(richest);
    shoot(QStringLiteral("demo"), *richest, d);
}

} // namespace
} // namespace qf
