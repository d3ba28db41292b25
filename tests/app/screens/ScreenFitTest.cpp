// Every sheet and fixed-size window on a laptop's screen, emulated by the offscreen platform's
// screen configuration: ctest runs this program once for each screen size.

#include "ScreenFit.h"

#include "app/Application.h"
#include "app/MainWindow.h"
#include "app/RootView.h"
#include "app/SettingsWindow.h"
#include "app/StoreErrorView.h"
#include "app/settings/SettingsView.h"
#include "connect/Credentials.h"
#include "dashboard/DashboardSheets.h"
#include "dashboard/CheckButton.h"
#include "dashboard/DashboardState.h"
#include "dashboard/DashboardToolbar.h"
#include "dashboard/DashboardView.h"
#include "dashboard/SidebarRow.h"
#include "dashboard/sheets/MarketsSheet.h"
#include "dashboard/sheets/ReviewSheet.h"
#include "demo/OpeningSheet.h"
#include "setup/TurnOnSheet.h"
#include "support/AppFixture.h"
#include "support/Screenshot.h"
#include "ui/widgets/HoverButton.h"

#include <QDialog>
#include <QScrollArea>
#include <QTest>
#include <QWindow>

#include <gtest/gtest.h>

namespace qf {
namespace {

using namespace test;

const QString kApp = QStringLiteral("900000001");

void settle()
{
    for (int i = 0; i < 3; ++i) {
        QCoreApplication::sendPostedEvents();
        QCoreApplication::processEvents();
    }
}

class ScreenFitTest : public AppFixture
{
protected:
    MainWindow& start(const QStringList& arguments)
    {
        MainWindow* window = launch(arguments).mainWindow();
        EXPECT_TRUE(QTest::qWaitForWindowExposed(window));
        // The demo account is made at start; a loaded machine takes its time.
        EXPECT_TRUE(spinUntil([this] { return app->controller().loaded() && idle(app->controller()); }, 60000));
        settle();
        return *window;
    }

    DashboardView& dashboard() const
    {
        return *qobject_cast<DashboardView*>(static_cast<RootView*>(app->mainWindow()->centralWidget())->pageWidget());
    }

    // Looks at the window on this screen in both appearances and writes what it shows. A page
    // the dashboard draws is left to its own tests for overlaps.
    void check(QWidget& window, const QString& name, bool overlaps = true)
    {
        ASSERT_TRUE(QTest::qWaitForWindowExposed(&window)) << name.toStdString();
        settle();
        inLightAndDark([&](const QString& look) {
            settle();
            const QStringList problems = fitProblems(window, overlaps);
            EXPECT_TRUE(problems.isEmpty()) << name.toStdString() << " " << look.toStdString() << ":\n"
                                            << problems.join(QLatin1Char('\n')).toStdString();
            saveScreenshot(window, name + QLatin1Char('-') + screenName() + QLatin1Char('-') + look);
        });
    }

};

// The first window on the demo holds its toolbar and content whole, within the screen, on every
// page: an app's tabs widen the toolbar past the portfolio's.
TEST_F(ScreenFitTest, TheFirstWindowHoldsItsContent)
{
    MainWindow& window = start({QStringLiteral("-demo")});
    const QRect area = window.screen()->availableGeometry();
    std::vector<std::pair<QString, Destination>> places{{QStringLiteral("firstWindow"), {SidebarItem::overview(), {}}}};
    for (const AppTab tab : allAppTabs())
        places.push_back({QStringLiteral("firstWindow-") + rawValue(tab).replace(QLatin1Char(' '), QLatin1Char('_')),
                          {SidebarItem::app(kApp), tab}});
    for (const auto& [name, place] : places) {
        SCOPED_TRACE(name.toStdString());
        dashboard().state().setPlace(place.item, place.tab.value_or(AppTab::lifetime));
        settle();
        EXPECT_GE(window.width(), window.contentMinimum().width());
        EXPECT_GE(window.height(), window.contentMinimum().height());
        EXPECT_TRUE(area.contains(window.frameGeometry()));
        ASSERT_NE(window.toolbar(), nullptr);
        QWidget* checkButton = window.toolbar()->checkButton();
        ASSERT_TRUE(checkButton->isVisible()) << "the toolbar folded \"Check again\" away";
        EXPECT_EQ(visibleRect(checkButton, &window).size(), checkButton->size());
        // Screenshots of the portfolio and of the widest tab bar.
        if (place.item.isOverview() || place.tab == AppTab::nextVersion)
            check(window, name, true);
    }
}

// The dashboard's sheets, the opening sheet and Settings, each whole or scrolling on this screen.
TEST_F(ScreenFitTest, EverySheetOfTheDemoFitsTheScreen)
{
    MainWindow& window = start({QStringLiteral("-demo")});
    DashboardState& state = dashboard().state();
    DashboardSheets& sheets = dashboard().sheets();
    state.setSelection(SidebarItem::app(kApp));
    settle();

    state.setTurningOnAnalytics(true);
    settle();
    auto* turnOn = qobject_cast<TurnOnSheet*>(sheets.turnOnSheet());
    ASSERT_NE(turnOn, nullptr);
    check(*turnOn, QStringLiteral("turnOn"));
    // Set up, with every "Show me how" open: the tallest the sheet gets.
    auto* setUp = turnOn->findChild<QAbstractButton*>(QStringLiteral("setUpButton"));
    ASSERT_NE(setUp, nullptr);
    setUp->click();
    settle();
    for (auto* reveal : turnOn->findChildren<QAbstractButton*>(QStringLiteral("revealButton")))
        reveal->click();
    settle();
    EXPECT_GT(turnOn->contentHeight(), turnOn->height()) << "this screen is too tall to need scrolling";
    auto* checkButton = turnOn->findChild<QWidget*>(QStringLiteral("checkButton"));
    ASSERT_NE(checkButton, nullptr);
    turnOn->scrollArea()->ensureWidgetVisible(checkButton);
    settle();
    EXPECT_EQ(visibleRect(checkButton, turnOn).size(), checkButton->size());
    check(*turnOn, QStringLiteral("turnOnShowMeHow"));
    state.setTurningOnAnalytics(false);
    settle();

    // The first app whose markets the demo knows.
    QString marketsApp;
    for (auto it = app->controller().d().lifetime.cbegin(); it != app->controller().d().lifetime.cend(); ++it) {
        if (it->markets && marketsApp.isEmpty())
            marketsApp = it.key();
    }
    ASSERT_FALSE(marketsApp.isEmpty());
    state.setSelection(SidebarItem::app(marketsApp));
    settle();
    state.setMarketsSheet(marketsApp);
    settle();
    ASSERT_NE(sheets.marketsSheet(), nullptr);
    check(*sheets.marketsSheet(), QStringLiteral("markets"));
    EXPECT_TRUE(sheets.marketsSheet()->screen()->availableGeometry().contains(sheets.marketsSheet()->frameGeometry()));
    state.setMarketsSheet(std::nullopt);
    settle();

    state.setReviewSheet(ReviewSheet::Target{kApp, std::nullopt});
    settle();
    ASSERT_NE(sheets.reviewSheet(), nullptr);
    check(*sheets.reviewSheet(), QStringLiteral("review"));
    EXPECT_TRUE(sheets.reviewSheet()->screen()->availableGeometry().contains(sheets.reviewSheet()->frameGeometry()));
    state.setReviewSheet(std::nullopt);
    settle();

    {
        OpeningSheet opening(QStringLiteral("Opening the demo…"), &window);
        opening.open();
        check(opening, QStringLiteral("openingSheet"));
        opening.hide();
    }

    SettingsWindow* settings = app->showSettings();
    // Over the main window's middle, not in a corner of the screen; the main window's own, so
    // that a desktop that places windows itself puts it there too.
    ASSERT_TRUE(QTest::qWaitForWindowExposed(settings));
    EXPECT_LE((settings->frameGeometry().center() - window.frameGeometry().center()).manhattanLength(), 2);
    EXPECT_EQ(settings->windowHandle()->transientParent(), window.windowHandle());
    EXPECT_EQ(settings->parentWidget(), nullptr) << "Settings would close with the main window";
    for (const Pane pane : allPanes) {
        settings->view()->row(pane)->click();
        settle();
        check(*settings, QStringLiteral("settings-") + rawValue(pane).replace(QLatin1Char(' '), QLatin1Char('_')));
    }
    settings->close();
    settle();
}

// The replace-key dialog over a connected account's Settings, and the store failure screen.
TEST_F(ScreenFitTest, TheReplaceKeyDialogAndTheFailureScreenFitTheScreen)
{
    // A key that reads as connected; nothing asks Apple about it here.
    Credentials{QStringLiteral("ABCDE12345"), QStringLiteral("57246542-96fe-1a63-e053-0824d011072a"),
                QStringLiteral("85012345"),
                QStringLiteral("-----BEGIN PRIVATE KEY-----\nnot a real key\n-----END PRIVATE KEY-----\n")}
        .save();
    MainWindow& window = start({});
    app->controller().setConnected(true);
    SettingsWindow* settings = app->showSettings();
    settings->view()->row(Pane::connect)->click();
    settle();
    auto* replace = settings->findChild<QAbstractButton*>(QStringLiteral("replaceKey"));
    ASSERT_NE(replace, nullptr);
    replace->click();
    settle();
    auto* dialog = settings->findChild<QDialog*>(QStringLiteral("replaceKeyDialog"));
    ASSERT_NE(dialog, nullptr);
    check(*dialog, QStringLiteral("replaceKey"));
    dialog->close();
    settings->close();
    settle();
    Credentials::remove();

    MainWindow failure(new StoreErrorView([] {}, [] {}));
    failure.placeAtStart();
    failure.show();
    check(failure, QStringLiteral("storeFailure"));
    window.close();
}

} // namespace
} // namespace qf
