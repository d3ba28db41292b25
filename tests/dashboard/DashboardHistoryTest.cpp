/*
 * Checks how DashboardState records the places visited and steps through them. A place is a
 * selected item plus, for an app, its tab; leaving one puts it on the back list, and stepping back
 * moves the current one to the forward list. In both lists the nearest place is last. The tests
 * change the selection and tab through the state's setters, step with navigate(true) for back and
 * navigate(false) for forward, and compare the lists with expected ones.
 */
#include "dashboard/DashboardState.h"
#include "support/TempHome.h"
#include "sync/SyncController.h"

#include <QSignalSpy>
#include <gtest/gtest.h>

namespace qf {
namespace {

// The state over a controller without a store: places, titles and history need no rows but
// the apps, which the tests hand over directly.
class HistoryTest : public ::testing::Test
{
protected:
    HistoryTest()
    {
        Rows<TrackedApp> apps;
        for (const auto& [id, name] : {std::pair{"A", "Alpha"}, {"B", "Bravo"}, {"C", "Charlie"}, {"D", "Delta"},
                                       {"X", "Weather Log"}, {"Y", "Yonder"}})
            apps.push_back(std::make_shared<TrackedApp>(QString::fromLatin1(id), QString(), QString::fromLatin1(name)));
        state.setApps(apps);
    }

    // The tab defaults to Lifetime, the one an app opens on here as long as no other was chosen.
    static Destination app(const char* id, std::optional<AppTab> tab = AppTab::lifetime)
    {
        return Destination{SidebarItem::app(QString::fromLatin1(id)), tab};
    }
    // The portfolio has no tab, so this compares equal whatever tab the state holds meanwhile.
    static Destination portfolio() { return Destination{SidebarItem::overview(), std::nullopt}; }

    void select(const char* id) { state.setSelection(SidebarItem::app(QString::fromLatin1(id))); }

    test::TempHome home;
    SyncController sync;
    DashboardState state{sync};
};

// After A, B and C, two steps back leave A current, the portfolio behind it and the list C, B
// ahead. One step forward takes the last entry, B.
TEST_F(HistoryTest, StepsBackAndForwardThroughVisitedApps)
{
    for (const char* id : {"A", "B", "C"})
        select(id);
    state.navigate(true);
    state.navigate(true);
    EXPECT_EQ(state.currentDestination(), app("A"));
    EXPECT_EQ(state.history().back, QList<Destination>{portfolio()});
    EXPECT_EQ(state.history().forward, (QList<Destination>{app("C"), app("B")}));
    state.navigate(false);
    EXPECT_EQ(state.currentDestination(), app("B"));

    // A new choice after stepping back starts a new branch.
    state.navigate(true);
    // Choosing D while on A puts A on the back list and drops B and C, which were ahead.
    select("D");
    EXPECT_EQ(state.history().back.last(), app("A"));
    EXPECT_TRUE(state.history().forward.isEmpty());
    EXPECT_FALSE(state.navigating());
}

TEST_F(HistoryTest, BackKeepsOnlyTheLastFiftyPlaces)
{
    // The portfolio, then 51 changes between two apps: 51 places were left.
    for (int i = 0; i < 51; ++i)
        select(i % 2 ? "A" : "B");
    // The passes i = 0 to 50 start and end with B. The places left are the portfolio and the
    // choices of i = 0 to 49, which makes 51; dropping the oldest leaves the B of i = 0 first and
    // the A of i = 49 last.
    ASSERT_EQ(state.history().back.size(), DashboardState::historyLimit);
    EXPECT_EQ(state.history().back.first(), app("B")); // the portfolio, left first, is gone
    EXPECT_EQ(state.history().back.last(), app("A"));
}

TEST_F(HistoryTest, TabChangesAreChangesOfPlace)
{
    select("X");
    state.setTab(AppTab::summary);
    state.setTab(AppTab::usage);
    state.navigate(true);
    EXPECT_EQ(state.currentDestination(), app("X", AppTab::summary));
    EXPECT_EQ(state.destinationLabel(app("X", AppTab::usage)), QStringLiteral("Weather Log \u00B7 Usage"));
    EXPECT_EQ(state.destinationLabel(portfolio()), QStringLiteral("Portfolio"));
}

// The tab is remembered while the portfolio shows, but changing it there adds no entry. Each app
// entry carries its own tab, so going back to X brings Usage again and not the Summary set in
// between.
TEST_F(HistoryTest, ThePortfolioKeepsTheTabAndAnAppEntryRestoresItsOwn)
{
    select("X");
    state.setTab(AppTab::usage);
    state.setSelection(SidebarItem::overview());
    state.setTab(AppTab::summary); // no change of place on the portfolio
    EXPECT_EQ(state.history().back, (QList<Destination>{portfolio(), app("X"), app("X", AppTab::usage)}));

    state.navigate(true);
    EXPECT_EQ(state.currentDestination(), app("X", AppTab::usage));
    state.navigate(true);
    state.navigate(true);
    EXPECT_EQ(state.currentDestination(), portfolio());
    // Set by the app entry passed on the way; the portfolio's entry has no tab to put in its
    // place.
    EXPECT_EQ(state.tab(), AppTab::lifetime);
    state.navigate(false);
    state.navigate(false);
    EXPECT_EQ(state.currentDestination(), app("X", AppTab::usage));
}

// Setting the item and then the tab would leave Y on its first tab as a stop in between; setPlace
// changes both before anything is recorded.
TEST_F(HistoryTest, SelectionAndTabChangedTogetherRecordOnePlace)
{
    QSignalSpy places(&state, &DashboardState::currentDestinationChanged);
    state.setPlace(SidebarItem::app(QStringLiteral("Y")), AppTab::usage);
    EXPECT_EQ(places.count(), 1);
    EXPECT_EQ(state.history().back, QList<Destination>{portfolio()});
}

TEST_F(HistoryTest, OpenRequestsGoThroughTheHistoryAndAreCleared)
{
    struct Case
    {
        const char* name;
        std::optional<AppTab> requested;
        AppTab expected;
    };
    // A request without a tab keeps the current one, so Y opens on Usage, where X was.
    for (const Case& c : {Case{"with a tab", AppTab::suggestions, AppTab::suggestions},
                          Case{"without a tab", std::nullopt, AppTab::usage}}) {
        SCOPED_TRACE(c.name);
        // A new state over the same controller gives each case a history of its own.
        DashboardState fresh(sync);
        fresh.setApps(state.apps());
        fresh.setPlace(SidebarItem::app(QStringLiteral("X")), AppTab::usage);
        const qsizetype before = fresh.history().back.size();
        sync.setOpenRequest(Destination{SidebarItem::app(QStringLiteral("Y")), c.requested});
        fresh.applyOpenRequest(sync.openRequest());
        EXPECT_EQ(fresh.currentDestination(), app("Y", c.expected));
        EXPECT_EQ(fresh.history().back.size(), before + 1);
        EXPECT_EQ(fresh.history().back.last(), app("X", AppTab::usage));
        // Applying the request also takes it off the controller, so it can't be applied a second
        // time.
        EXPECT_FALSE(sync.openRequest().has_value());
    }
}

// Stepping at either end of the history emits no signal and leaves no navigation half begun.
TEST_F(HistoryTest, StepsWithNothingToStepThroughChangeNothing)
{
    QSignalSpy history(&state, &DashboardState::historyChanged);
    state.navigate(true);
    state.navigate(false);
    EXPECT_EQ(state.currentDestination(), portfolio());
    EXPECT_FALSE(state.navigating());
    EXPECT_EQ(history.count(), 0);
    EXPECT_FALSE(state.canGoBack());
}

TEST_F(HistoryTest, TitlesOfPlaces)
{
    EXPECT_EQ(state.itemTitle(SidebarItem::overview()), QStringLiteral("Portfolio"));
    EXPECT_EQ(state.itemTitle(SidebarItem::app(QStringLiteral("X"))), QStringLiteral("Weather Log"));
    // An id that no app has gives an empty title instead of an error.
    EXPECT_EQ(state.itemTitle(SidebarItem::app(QStringLiteral("gone"))), QString());
}

} // namespace
} // namespace qf
