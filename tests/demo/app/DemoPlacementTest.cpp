// Where the shell puts the way into the demo and the demo banner, with the start-up of the
// windowed application in process: a temporary home, no store claim, no demo data.

#include "app/Application.h"
#include "app/MainWindow.h"
#include "app/RootView.h"
#include "demo/DemoBanner.h"
#include "demo/DemoEntryBlock.h"
#include "demo/DemoSession.h"
#include "platform/Paths.h"
#include "platform/Settings.h"
#include "support/AppFixture.h"
#include "support/Screenshot.h"

#include <gtest/gtest.h>

namespace qf {
namespace {

using namespace test;

class DemoPlacementTest : public AppFixture
{
protected:
    // Launches with an empty demo data generator, so the pages come up without data, and returns
    // the page shown first. The cast is unchecked and relies on the central widget being a
    // RootView. The page goes with the application, so the pointer is of no use after app.reset().
    QWidget* start(const QStringList& arguments)
    {
        StartUpHooks hooks;
        hooks.generateDemoData = [](ModelContext&) {};
        launch(arguments, hooks);
        return static_cast<RootView*>(app->mainWindow()->centralWidget())->pageWidget();
    }
};

TEST_F(DemoPlacementTest, TheWayInShowsOnlyOutsideADemoAndTheBannerOnlyInADemoInstance)
{
    // A run with -demo and a demo instance are different things: both open the dashboard, but only
    // the instance, requested through the openDemo setting, shows the banner and answers true to
    // isDemoInstance().
    const struct
    {
        const char* name;
        bool openDemo;
        QStringList arguments;
        const char* page;
        bool entry;
        bool banner;
    } cases[] = {
        {"a normal start", false, {}, "setup", true, false},
        {"a demo run as a first run", false, {QStringLiteral("-demo"), QStringLiteral("-firstRun")}, "setup", false,
         false},
        {"a demo run", false, {QStringLiteral("-demo")}, "dashboard", false, false},
        {"a demo instance", true, {}, "dashboard", false, true},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        if (c.openDemo) {
            // The request has to be in the file before the launch, which is where it is looked
            // for.
            Settings settings;
            settings.setValue(QStringLiteral("openDemo"), true);
            settings.sync();
        }
        QWidget* page = start(c.arguments);
        ASSERT_TRUE(page);
        EXPECT_EQ(page->objectName(), QLatin1String(c.page));
        EXPECT_EQ(page->findChild<DemoEntryBlock*>() != nullptr, c.entry);
        EXPECT_EQ(page->findChild<DemoBanner*>() != nullptr, c.banner);
        EXPECT_EQ(isDemoInstance(), c.openDemo);
        // The controller may still be working after the page is up; it is given time to finish
        // before the application is destroyed.
        EXPECT_TRUE(spinUntil([this] { return idle(app->controller()); }));
        // The application goes first, then the process-wide state it ran with. A demo flag left
        // set would carry over into the next start, here or in the next test.
        app.reset();
        clearHomeFolderOverrideForTesting();
        setDemoInstanceForTesting(false);
    }
}

TEST_F(DemoPlacementTest, Screenshots)
{
    for (const bool demo : {false, true}) {
        if (demo) {
            Settings settings;
            settings.setValue(QStringLiteral("openDemo"), true);
            settings.sync();
        }
        start({});
        MainWindow& window = *app->mainWindow();
        inLightAndDark([&](const QString& look) {
            // The smallest size the window asks for shows whether the page still fits; the other
            // is a roomy one.
            for (const QSize& size : {window.minimumSizeHint(), QSize(1280, 860)}) {
                window.resize(size);
                // Lets the resize reach the layouts before the picture is taken.
                QCoreApplication::processEvents();
                // Names follow page, look and width, as in setup, the look, 1280. The page name
                // comes from the loop's flag, not from the page actually shown.
                saveScreenshot(window, QStringLiteral("%1-%2-%3")
                                           .arg(demo ? QStringLiteral("dashboard") : QStringLiteral("setup"), look)
                                           .arg(size.width()));
            }
        });
        EXPECT_TRUE(spinUntil([this] { return idle(app->controller()); }));
        app.reset();
        clearHomeFolderOverrideForTesting();
        setDemoInstanceForTesting(false);
    }
}

} // namespace
} // namespace qf
