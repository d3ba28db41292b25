/*
 * Checks that the toolbar shows what the state and the controller hold: the tab bar, the back and
 * forward buttons and the check button with its help text. Most tests set values on a controller
 * without a store and read the widgets straight afterwards, so the toolbar has to follow each
 * signal at once. CheckActionTest uses a controller over a store instead, because there a click
 * has to start real work.
 */
#include "dashboard/CheckButton.h"
#include "dashboard/DashboardState.h"
#include "dashboard/DashboardToolbar.h"
#include "dashboard/TabBar.h"
#include "support/ControllerHarness.h"
#include "support/DerivedBuilder.h"
#include "support/Screenshot.h"
#include "support/TempHome.h"
#include "sync/SyncController.h"
#include "ui/theme/Motion.h"
#include "ui/widgets/PlainText.h"

#include <QSignalSpy>
#include <gtest/gtest.h>

#include <unicode/timezone.h>

namespace qf {
namespace {

const QString kApp = QStringLiteral("X");

class ToolbarTest : public ::testing::Test
{
protected:
    ToolbarTest()
    {
        Rows<TrackedApp> apps;
        apps.push_back(std::make_shared<TrackedApp>(kApp, QString(), QStringLiteral("Weather Log")));
        apps.push_back(std::make_shared<TrackedApp>(QStringLiteral("Y"), QString(), QStringLiteral("Yonder")));
        state.setApps(apps);
    }

    // Publishes a whole new value with this many findings for the app, named rule.0 onwards, in
    // place of any earlier one; zero leaves the app without findings.
    void suggestions(int count)
    {
        QStringList keys;
        for (int i = 0; i < count; ++i)
            keys.push_back(QStringLiteral("rule.%1").arg(i));
        test::DerivedBuilder built;
        if (count > 0)
            built.finding(kApp, keys);
        sync.setD(built);
    }

    // Each tab's label as drawn: "" for an icon alone.
    QStringList labels() const
    {
        QStringList out;
        for (const TabButton* button : toolbar.tabBar()->buttons())
            out.push_back(button->text());
        return out;
    }

    // Each member depends on those above it: the toolbar refers to the state, the state to the
    // controller. They are destroyed in the reverse order.
    test::TempHome home;
    SyncController sync;
    DashboardState state{sync};
    DashboardToolbar toolbar{state};
};

// From a detail width of 1140 on, every tab has its title. One below that, only the selected tab
// keeps it; Suggestions then shows its bare count, as "3", or nothing but the icon when the count
// is 0.
TEST_F(ToolbarTest, TabTitlesFollowWidthTabAndSuggestionCount)
{
    struct Case
    {
        double width;
        AppTab tab;
        int count;
        QStringList labels;
    };
    const QStringList all{QStringLiteral("Lifetime"),    QStringLiteral("Summary"), QStringLiteral("Acquisition"),
                          QStringLiteral("Monetization"), QStringLiteral("Usage"),  QStringLiteral("Suggestions"),
                          QStringLiteral("Next version")};
    QStringList withThree = all;
    // Index 5 is Suggestions, the one title that carries a count.
    withThree[5] = QStringLiteral("Suggestions (3)");
    QStringList withTwelve = all;
    withTwelve[5] = QStringLiteral("Suggestions (12)");
    // A null QString compares equal to the empty text of a button that shows an icon alone.
    const QString none;
    const Case cases[] = {
        {1140, AppTab::summary, 3, withThree},
        {1139, AppTab::summary, 3, {none, QStringLiteral("Summary"), none, none, none, QStringLiteral("3"), none}},
        {1139, AppTab::summary, 0, {none, QStringLiteral("Summary"), none, none, none, none, none}},
        {1139, AppTab::suggestions, 3, {none, none, none, none, none, QStringLiteral("Suggestions (3)"), none}},
        {1200, AppTab::lifetime, 12, withTwelve},
        {1200, AppTab::lifetime, 0, all},
    };
    state.setSelection(SidebarItem::app(kApp));
    for (const Case& c : cases) {
        suggestions(c.count);
        state.setDetailWidth(c.width);
        state.setTab(c.tab);
        // Names the failing case in the messages below.
        const std::string at = std::to_string(c.width) + " " + rawValue(c.tab).toStdString() + " " +
                               std::to_string(c.count);
        ASSERT_NE(toolbar.tabBar(), nullptr);
        EXPECT_EQ(labels(), c.labels) << at;
        for (const TabButton* button : toolbar.tabBar()->buttons()) {
            const bool selected = button->tab() == c.tab;
            EXPECT_EQ(button->isChecked(), selected) << at;
            // Tooltip and accessible name keep the whole title in a compact bar too.
            EXPECT_EQ(button->accessibleName(), tabTitle(button->tab(), c.count)) << at;
            // Only asks that the title be part of the tooltip, which may hold more than that.
            EXPECT_TRUE(button->toolTip().contains(button->accessibleName())) << at;
        }
    }
}

// The bar exists only while an app is selected, so a pointer to it must not be kept across a
// change of selection.
TEST_F(ToolbarTest, ClicksSetTheTabAndTheBarGoesWithThePortfolio)
{
    EXPECT_EQ(toolbar.tabBar(), nullptr);
    state.setSelection(SidebarItem::app(kApp));
    ASSERT_NE(toolbar.tabBar(), nullptr);
    // Index 4 is Usage in the order of the bar.
    toolbar.tabBar()->buttons().at(4)->click();
    EXPECT_EQ(state.tab(), AppTab::usage);
    EXPECT_TRUE(toolbar.tabBar()->buttons().at(4)->isChecked());
    state.setSelection(SidebarItem::overview());
    EXPECT_EQ(toolbar.tabBar(), nullptr);
    state.setSelection(std::nullopt);
    EXPECT_EQ(toolbar.tabBar(), nullptr);
}

TEST_F(ToolbarTest, CountDropsWhenTheControllerPublishesADismissal)
{
    suggestions(3);
    state.setSelection(SidebarItem::app(kApp));
    EXPECT_EQ(toolbar.tabBar()->buttons().at(5)->text(), QStringLiteral("Suggestions (3)"));
    // The derived value still has three findings; the count drops because dismissed keys are left
    // out. Each call replaces the whole set, so the next one names rule.0 again.
    sync.setDismissed({suggestionKey(kApp, QStringLiteral("rule.0"))});
    EXPECT_EQ(toolbar.tabBar()->buttons().at(5)->text(), QStringLiteral("Suggestions (2)"));
    sync.setDismissed({suggestionKey(kApp, QStringLiteral("rule.0")), suggestionKey(kApp, QStringLiteral("rule.1")),
                       suggestionKey(kApp, QStringLiteral("rule.2"))});
    EXPECT_EQ(toolbar.tabBar()->buttons().at(5)->text(), QStringLiteral("Suggestions"));
}

// The tooltips name the place each button leads to, and just the button when it leads nowhere.
TEST_F(ToolbarTest, BackAndForwardNameWhereTheyLead)
{
    EXPECT_FALSE(toolbar.backButton()->isEnabled());
    EXPECT_FALSE(toolbar.forwardButton()->isEnabled());
    EXPECT_EQ(toolbar.backButton()->toolTip(), plainToolTip(QStringLiteral("Back")));
    EXPECT_EQ(toolbar.forwardButton()->toolTip(), plainToolTip(QStringLiteral("Forward")));

    state.setSelection(SidebarItem::app(kApp));
    state.setTab(AppTab::summary);
    state.setTab(AppTab::usage);
    EXPECT_TRUE(toolbar.backButton()->isEnabled());
    // The places are the portfolio, Lifetime, Summary and now Usage, so one step back is Summary.
    EXPECT_EQ(toolbar.backButton()->toolTip(), plainToolTip(QStringLiteral("Back to Weather Log \u00B7 Summary (Ctrl+[)")));

    toolbar.backButton()->click();
    EXPECT_EQ(state.tab(), AppTab::summary);
    EXPECT_TRUE(toolbar.forwardButton()->isEnabled());
    EXPECT_EQ(toolbar.forwardButton()->toolTip(),
              plainToolTip(QStringLiteral("Forward to Weather Log \u00B7 Usage (Ctrl+])")));
    toolbar.forwardButton()->click();
    EXPECT_EQ(state.tab(), AppTab::usage);
    EXPECT_FALSE(toolbar.forwardButton()->isEnabled());
}

// The texts rank from weakest to strongest: what a check does, when the app was last read, a
// failed check, a running check, a full sync. Each step below adds a stronger condition while the
// weaker ones mostly stay set, so it is the order of the rules that is tested.
TEST_F(ToolbarTest, CheckHelpFollowsTheFirstRuleThatApplies)
{
    // Locale and time zone are passed in, so the time in the text doesn't depend on the machine
    // running the test.
    const icu::Locale locale("en_US");
    const std::unique_ptr<icu::TimeZone> utc(icu::TimeZone::createTimeZone("UTC"));
    const auto help = [&] { return checkHelp(state, locale, *utc); };
    const QString sales = QStringLiteral(" Sales and analytics come with the daily full sync.");

    EXPECT_EQ(help(), QStringLiteral("Check all apps again: new versions, listing changes and reviews, in seconds.") +
                          sales);
    state.setSelection(SidebarItem::app(kApp));
    EXPECT_EQ(help(), QStringLiteral("Check Weather Log again: its listing and next version, in seconds.") + sales);
    // 15:41 in UTC reads as 3:41 PM in this locale, with a narrow no-break space before PM.
    sync.setCheckedAt({{kApp, QDateTime(QDate(2025, 3, 5), QTime(15, 41), Qt::UTC)}});
    EXPECT_EQ(help(), QStringLiteral("Check Weather Log again: its listing and next version, in seconds. Last read "
                                     "at 3:41\u202FPM.") +
                          sales);
    // The time of the last read is still set, but the failure takes over the whole text.
    sync.setCheckFailed({{kApp, QStringLiteral("Timed out.")}});
    EXPECT_EQ(help(), QStringLiteral("Couldn't check Weather Log: Timed out. Click to try again."));
    EXPECT_TRUE(toolbar.checkButton()->isEnabled());

    // X is selected and Y is being checked, yet the text changes: any running check counts, and it
    // hides X's failure.
    sync.setCheckingApp(QStringLiteral("Y"));
    EXPECT_EQ(help(), QStringLiteral("Checking…"));
    sync.setCheckingApp(std::nullopt);
    sync.setQuickSyncing(true);
    EXPECT_EQ(help(), QStringLiteral("Checking…"));
    // The quick sync is still on, and the full sync outranks it in the help text. The button's own
    // label says "Checking…" for both.
    sync.setSyncing(true);
    EXPECT_EQ(help(), QStringLiteral("A full sync is running."));
    EXPECT_EQ(toolbar.checkButton()->text(), QStringLiteral("Checking…"));
    EXPECT_FALSE(toolbar.checkButton()->isEnabled());
    sync.setSyncing(false);
    sync.setQuickSyncing(false);
    EXPECT_EQ(toolbar.checkButton()->text(), QStringLiteral("Check again"));

    // The second argument turns on demo data, where checking is off altogether.
    SyncController demo(nullptr, true);
    DashboardState demoState(demo);
    DashboardToolbar demoBar(demoState);
    EXPECT_EQ(checkHelp(demoState, locale, *utc), QStringLiteral("Off with demo data"));
    EXPECT_EQ(demoBar.checkButton()->toolTip(), plainToolTip(QStringLiteral("Off with demo data")));
    EXPECT_FALSE(demoBar.checkButton()->isEnabled());
}

TEST_F(ToolbarTest, ArrowTurnsOnlyWhileBusyAndMotionIsAllowed)
{
    CheckButton* check = toolbar.checkButton();
    EXPECT_EQ(check->iconAngle(), 0);
    sync.setSyncing(true);
    // Stops here if the arrow isn't turning, since the angles compared below would mean nothing.
    ASSERT_TRUE(check->turning());
    const qreal first = check->iconAngle();
    test::spinFor(40);
    EXPECT_NE(check->iconAngle(), first);
    EXPECT_GE(check->iconAngle(), 0);
    EXPECT_LT(check->iconAngle(), 360);

    // The sync is still running, so it is the motion setting alone that stops the arrow and sets
    // it upright.
    Motion::setReduced(true);
    EXPECT_FALSE(check->turning());
    EXPECT_EQ(check->iconAngle(), 0);
    // Motion is allowed again before the sync ends, so the zero angle below comes from the end of
    // the sync.
    Motion::setReduced(false);
    sync.setSyncing(false);
    EXPECT_EQ(check->iconAngle(), 0);
}

// A connected controller over a store, so that a check really starts; the address refuses at once.
class CheckActionTest : public test::ControllerFixture
{
protected:
    void SetUp() override
    {
        // Set before the base set-up, so that it is in place by the time a controller is made;
        // TearDown undoes the two in reverse.
        qputenv("QUILLFEN_ASC_URL", "http://127.0.0.1:9");
        ControllerFixture::SetUp();
    }
    void TearDown() override
    {
        ControllerFixture::TearDown();
        qunsetenv("QUILLFEN_ASC_URL");
    }
};

TEST_F(CheckActionTest, ChecksTheSelectedAppOrEveryApp)
{
    SyncController& controller = startController();
    controller.setConnected(true);
    DashboardState state(controller);
    DashboardToolbar toolbar(state);

    QSignalSpy checking(&controller, &SyncController::checkingAppChanged);
    state.setSelection(SidebarItem::app(kApp));
    toolbar.checkButton()->click();
    // At least one change, not an exact count, because the check may already have ended and
    // cleared the app again.
    ASSERT_GE(checking.size(), 1);
    // Lets the first check finish, so that the second click meets an idle controller.
    EXPECT_TRUE(test::spinUntil([&] { return test::idle(controller); }));
    // Only the selected app was tried; with the portfolio selected, the same button starts a quick
    // sync instead.
    EXPECT_EQ(controller.checkTried().keys(), QStringList{kApp});

    QSignalSpy quick(&controller, &SyncController::quickSyncingChanged);
    state.setSelection(SidebarItem::overview());
    toolbar.checkButton()->click();
    EXPECT_GE(quick.size(), 1);
    // Waits for the work to end before the state and toolbar made here are destroyed.
    EXPECT_TRUE(test::spinUntil([&] { return test::idle(controller); }));
}

TEST_F(ToolbarTest, Screenshots)
{
    suggestions(3);
    test::inLightAndDark([&](const QString& look) {
        for (const int width : {1000, 1600}) {
            const QString size = QString::number(width);
            state.setSelection(SidebarItem::overview());
            // Sized after the selection, because the height hint is that of the toolbar's present
            // content.
            toolbar.resize(width, toolbar.sizeHint().height());
            test::saveScreenshot(toolbar, QStringLiteral("portfolio-%1-%2").arg(size, look));
            state.setSelection(SidebarItem::app(kApp));
            state.setTab(AppTab::summary);
            // Takes 240 off the window's width for the detail: 1000 gives 760, below 1140 and so
            // the compact bar, while 1600 gives 1360 and all titles.
            state.setDetailWidth(width - 240);
            toolbar.resize(width, toolbar.sizeHint().height());
            test::saveScreenshot(toolbar, QStringLiteral("app-%1-%2").arg(size, look));
            sync.setSyncing(true);
            test::saveScreenshot(toolbar, QStringLiteral("busy-%1-%2").arg(size, look));
            // Ends the sync so that the next size and look begin with an idle toolbar.
            sync.setSyncing(false);
        }
    });
}

} // namespace
} // namespace qf
