/*
 * Takes pictures of the whole dashboard for people to look at; it checks nothing about them
 * itself. Each test brings the state or controller to one situation and calls shoot, which saves
 * it in both sizes and both appearances.
 */
#include "dashboard/support/DashboardFixture.h"
#include "support/Screenshot.h"

#include <gtest/gtest.h>

namespace qf {
namespace {

using test::DashboardFixture;
using test::DerivedBuilder;

const QString appID = QStringLiteral("1");

// The dashboard at its smallest and at a large size, light and dark, for each detail it shows.
class DashboardScreenshotTest : public DashboardFixture
{
protected:
    void SetUp() override
    {
        // The base set-up has to come first, and both apps are stored before the dashboard shows.
        DashboardFixture::SetUp();
        storeApp(appID, QStringLiteral("Weather Log"));
        storeApp(QStringLiteral("2"), QStringLiteral("Habit Garden"));
        showDashboard();
    }

    // One call saves four pictures. The name carries the size and appearance, as in
    // "portfolio-1000x560-" and the appearance, so that none overwrites another.
    void shoot(const QString& name)
    {
        for (const QSize size : {QSize(1000, 560), QSize(1600, 1000)}) {
            view->resize(size);
            test::inLightAndDark([&](const QString& appearance) {
                // Gives the new size and colours a moment to be laid out and painted.
                test::spinFor(50);
                test::saveScreenshot(*view, QStringLiteral("%1-%2x%3-%4")
                                                .arg(name)
                                                .arg(size.width())
                                                .arg(size.height())
                                                .arg(appearance));
            });
        }
    }
};

TEST_F(DashboardScreenshotTest, Portfolio)
{
    shoot(QStringLiteral("portfolio"));
}

TEST_F(DashboardScreenshotTest, AppPageWithTheAnalyticsRow)
{
    publish(DerivedBuilder().release(appID, QStringLiteral("e1"), QStringLiteral("2.4"), QStringLiteral("2025-02-01")));
    controller->setAnalyticsState({{appID, QStringLiteral("off")}});
    state().setPlace(SidebarItem::app(appID), AppTab::usage);
    shoot(QStringLiteral("usage-analytics-off"));
}

TEST_F(DashboardScreenshotTest, ReleaseTabWithoutReleases)
{
    state().setPlace(SidebarItem::app(appID), AppTab::summary);
    shoot(QStringLiteral("release-empty"));
}

TEST_F(DashboardScreenshotTest, BusyUntilTheFirstValue)
{
    // Takes the controller back to the time before its first value.
    controller->setLoaded(false);
    shoot(QStringLiteral("busy"));
}

} // namespace
} // namespace qf
