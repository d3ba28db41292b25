/*
 * Renders the next-version tab and the diff card in several states and saves pictures of them.
 * Each test prepares the dashboard's state or a sample diff and hands `shoot()` a function that
 * builds the widget; `shoot()` repeats it in light and dark at each width. State has to be
 * published before `shoot()` is called, because the widgets are built inside it.
 */
#include "DiffFixtures.h"
#include "dashboard/support/DashboardFixture.h"
#include "dashboard/support/DemoDerived.h"
#include "dashboard/support/PageHost.h"

#include "dashboard/nextversion/FlatRowButton.h"
#include "dashboard/nextversion/NextVersionTab.h"
#include "dashboard/nextversion/VersionDiffView.h"
#include "demo/DemoData.h"
#include "store/ModelContainer.h"
#include "store/ModelContext.h"

#include <QTest>
#include <QVBoxLayout>
#include <support/Screenshot.h>

#include <gtest/gtest.h>

namespace qf {
namespace {

// Has to be the id of an app in the demo data that has both a next version and a diff.
const QString photoFix = QStringLiteral("900000002");
// The detail area of the smallest main window, and of a large one.
const int kWidths[] = {640, 1400};

class NextVersionScreenshotTest : public test::DashboardFixture
{
protected:
    // `make` runs once for every picture, so it has to return a new widget each time, and what it
    // captures must last until the call ends. `prepare` runs before the host is shown and fitted,
    // so a row it unfolds is included in the height.
    void shoot(const std::function<QWidget*()>& make, const QString& name, const std::function<void(QWidget*)>& prepare = {})
    {
        test::inLightAndDark([&](const QString& look) {
            for (const int width : kWidths) {
                test::PageHost host(make());
                if (prepare)
                    prepare(&host);
                // Set inside the loop so that the background is taken while the current look is
                // active.
                QPalette palette = host.palette();
                palette.setColor(QPalette::Window, Palette::background());
                host.setPalette(palette);
                host.show();
                test::fitToWidth(host, width);
                // Look and width go into the name, as in "empty-…-640", so the pictures of one
                // call don't overwrite each other.
                test::saveScreenshot(host, name + u'-' + look + u'-' + QString::number(width));
            }
        });
    }
};

TEST_F(NextVersionScreenshotTest, DemoPhotoFixWithALineRowUnfolded)
{
    // The demo data lives in a store of its own, apart from the fixture's, and stays in scope
    // until the pictures are taken.
    const std::shared_ptr<ModelContainer> demo = ModelContainer::inMemory();
    const std::unique_ptr<ModelContext> demoContext = demo->makeContext();
    generateDemoData(*demoContext);
    const Derived d = test::demoDerived(*demoContext);
    // Without these the tab would show another state and the pictures would be of the wrong thing.
    ASSERT_TRUE(d.nextVersion.contains(photoFix));
    ASSERT_TRUE(d.versionDiffs.contains(photoFix));

    makeDashboard(true);
    publish(d);
    state().setApps(demoContext->fetch<TrackedApp>());
    shoot([&] { return nextVersionTab(state(), photoFix); }, QStringLiteral("photo-fix"), [](QWidget* host) {
        const auto toggles = host->findChildren<FlatRowButton*>(QStringLiteral("diffRowToggle"));
        // Each picture has a newly built widget, so one click always unfolds and never folds
        // again.
        if (!toggles.isEmpty())
            toggles.first()->click();
        QCoreApplication::processEvents();
    });
}

TEST_F(NextVersionScreenshotTest, DiffCardFolded)
{
    shoot([] { return new VersionDiffView(test::sampleDiff(), QStringLiteral("2.4"), QStringLiteral("2.3"), false); },
          QStringLiteral("diff-folded"));
}

TEST_F(NextVersionScreenshotTest, DiffCardOpen)
{
    shoot([] { return new VersionDiffView(test::sampleDiff(), QStringLiteral("2.4"), QStringLiteral("Live"), true); },
          QStringLiteral("diff-open"));
}

TEST_F(NextVersionScreenshotTest, NoVersionPanel)
{
    storeApp(QStringLiteral("101"), QStringLiteral("Weather Log"));
    makeDashboard();
    Suggestion words;
    words.key = QStringLiteral("listing.searchWords");
    words.title = QStringLiteral("Search words that bring nobody could make way for better ones");
    Suggestion ipad;
    ipad.key = QStringLiteral("listing.ipad");
    ipad.title = QStringLiteral("Add iPad screenshots");
    Derived d;
    // Nothing is entered as the next version, so the tab takes the path without one; neither
    // suggestion has a draft status.
    d.findings = {Finding{QStringLiteral("101"), {words, ipad}}};
    publish(d);
    state().setApps(context->fetch<TrackedApp>());
    shoot([&] { return nextVersionTab(state(), QStringLiteral("101")); }, QStringLiteral("no-version-panel"));
}

TEST_F(NextVersionScreenshotTest, EmptyState)
{
    makeDashboard();
    // A fixed time in UTC, so the input is the same on every run.
    controller->setCheckedAt({{QStringLiteral("101"), QDateTime(QDate(2025, 3, 5), QTime(22, 41), Qt::UTC)}});
    publish(Derived());
    shoot([&] { return nextVersionTab(state(), QStringLiteral("101")); }, QStringLiteral("empty"));
}

} // namespace
} // namespace qf
