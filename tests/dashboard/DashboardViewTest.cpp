/*
 * Drives the dashboard window against a store, a controller, a clock and settings supplied by the
 * fixture. The tests write rows, publish a derived value or set controller flags, then read the
 * outcome from the dashboard's state, its shown page and the saved settings. Rows stored before
 * the dashboard is shown are read by that first show, while later ones need a publish or a save
 * before the state knows them. Seen markers are written after a pause and rows are read in the
 * background, so the tests wait on conditions or flush before they look.
 */
#include "dashboard/AppPage.h"
#include "overview/OverviewView.h"
#include "store/ModelContext.h"
#include "dashboard/support/DashboardFixture.h"
#include "demo/DemoBanner.h"
#include "demo/DemoSession.h"
#include "platform/Settings.h"

#include <QPointer>
#include <QScrollArea>
#include <QShowEvent>
#include <QSignalSpy>

#include <atomic>
#include <gtest/gtest.h>

namespace qf {
namespace {

using test::DashboardFixture;
using test::DerivedBuilder;

class DashboardViewTest : public DashboardFixture
{
protected:
    // The id need not belong to a stored app: one test passes "gone", which has no record.
    static SidebarItem app(const char* id) { return SidebarItem::app(QString::fromLatin1(id)); }
};

// Each row sets the controller's flags and names the detail that must win. A running sync that
// never ended before beats a selected app, but not in a demo. With no sync running, an unloaded
// controller gives busy even when an app is selected.
TEST_F(DashboardViewTest, DetailFollowsTheControllerAndTheSelection)
{
    storeApp(QStringLiteral("1"), QStringLiteral("Weather Log"));
    struct Case
    {
        const char* name;
        bool demo;
        bool syncing;
        bool synced;
        bool loaded;
        bool appSelected;
        DashboardView::Detail expected;
    };
    using D = DashboardView::Detail;
    const Case cases[] = {
        {"first sync on the portfolio", false, true, false, true, false, D::firstSync},
        {"first sync on an app", false, true, false, true, true, D::firstSync},
        {"first sync of a demo", true, true, false, true, false, D::overview},
        {"a later sync", false, true, true, true, true, D::app},
        {"nothing published yet", false, false, false, false, true, D::busy},
        {"an app", false, false, true, true, true, D::app},
        {"the portfolio", false, false, true, true, false, D::overview},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        DashboardView& dashboard = showDashboard(c.demo);
        // Rows without an app leave the selection alone and so rely on a new dashboard starting on
        // the portfolio.
        if (c.appSelected)
            state().setSelection(app("1"));
        // An empty optional stands for an account that never finished a sync; the time itself
        // plays no part in the expected detail.
        controller->setLastSyncedAt(c.synced ? std::optional(clock.now()) : std::nullopt);
        controller->setLoaded(c.loaded);
        controller->setSyncing(c.syncing);
        EXPECT_EQ(dashboard.detail(), c.expected);
        // Returns the flags to idle and loaded before the view is destroyed. The time of the last
        // sync needs no reset, because each pass sets it before checking.
        controller->setSyncing(false);
        controller->setLoaded(true);
        view.reset();
    }
}

// The banner needs both flags: a demo run alone, as with -demo, shows none.
TEST_F(DashboardViewTest, DemoBannerOnlyInADemoEnteredFromTheSettings)
{
    struct Case
    {
        const char* name;
        bool demoRun;
        bool demoInstance;
        bool banner;
    };
    for (const Case& c : {Case{"a demo entered through the settings", true, true, true},
                          Case{"a run started with -demo", true, false, false},
                          Case{"no demo", false, false, false}}) {
        SCOPED_TRACE(c.name);
        setDemoInstanceForTesting(c.demoInstance);
        DashboardView& dashboard = showDashboard(c.demoRun, QSize(1000, 560));
        // Cleared before the checks, so they cover a banner that was decided while the dashboard
        // was being built and shown, and the next case starts from a known flag.
        setDemoInstanceForTesting(false);
        // The cast gives null for a missing banner as well as for one of another type, so a single
        // comparison covers the cases with and without a banner.
        EXPECT_EQ(qobject_cast<DemoBanner*>(dashboard.banner()) != nullptr, c.banner);
        if (c.banner) {
            EXPECT_EQ(dashboard.banner()->width(), dashboard.detailWidget()->width());
            // QRect::bottom() is top + height - 1, so a banner that ends exactly where the detail
            // begins has a bottom one less than the detail's top.
            EXPECT_LE(dashboard.banner()->geometry().bottom(), dashboard.detailWidget()->geometry().top());
        }
        view.reset();
    }
}

TEST_F(DashboardViewTest, WindowTitleFollowsTheSelection)
{
    storeApp(QStringLiteral("1"), QStringLiteral("Weather Log"));
    DashboardView& dashboard = showDashboard();
    EXPECT_EQ(dashboard.title(), QStringLiteral("Portfolio"));
    state().setSelection(app("1"));
    EXPECT_EQ(dashboard.windowTitle(), QStringLiteral("Weather Log"));
    // An empty selection means the portfolio, just as it does before anything has been selected.
    state().setSelection(std::nullopt);
    EXPECT_EQ(dashboard.title(), QStringLiteral("Portfolio"));
    // An app whose record went away still gets a page, without a title or releases.
    state().setSelection(app("gone"));
    EXPECT_EQ(dashboard.title(), QString());
    // Has to be an assertion that stops the test, since the next line dereferences the page.
    ASSERT_NE(dashboard.appPage(), nullptr);
    EXPECT_TRUE(dashboard.appPage()->events().isEmpty());
}

TEST_F(DashboardViewTest, FirstShowMarksEveryAppSeenAndSaves)
{
    storeApp(QStringLiteral("1"), QStringLiteral("Weather Log"));
    storeApp(QStringLiteral("2"), QStringLiteral("Habit"));
    storeReview(QStringLiteral("r1"), QStringLiteral("1"), QStringLiteral("2025-03-01"));
    storeReview(QStringLiteral("r2"), QStringLiteral("2"), QStringLiteral("2025-03-02"));
    showDashboard();

    // Written after a short pause, so that clicking through apps writes once.
    EXPECT_FALSE(Settings().contains(QStringLiteral("appSeenAt")));
    ASSERT_TRUE(test::spinUntil([] { return Settings().contains(QStringLiteral("appSeenAt")); }));
    const News::AppSeen stored = News::AppSeen::load(Settings());
    // Exact equality is possible because the marks are taken from the fixture's clock, which does
    // not run on during the wait above.
    EXPECT_EQ(stored.at.value(QStringLiteral("1")), clock.now());
    EXPECT_EQ(stored.at.value(QStringLiteral("2")), clock.now());
    EXPECT_EQ(stored.reviews, (QSet<QString>{QStringLiteral("r1"), QStringLiteral("r2")}));
    // What was written must match the markers in memory, both the times per app and the set of
    // review ids.
    EXPECT_EQ(state().appSeen(), stored);

    // An app stored later starts with everything it has seen: nothing new.
    clock.advance(3600);
    storeApp(QStringLiteral("3"), QStringLiteral("Later"));
    storeReview(QStringLiteral("r3"), QStringLiteral("3"), QStringLiteral("2025-03-04"));
    // The publish makes the state read the store again and find app 3. It gets a mark at the
    // present time, while app 1 keeps its own, now 3600 seconds old: known apps are not marked
    // again by a publish.
    publish(DerivedBuilder());
    EXPECT_EQ(state().appSeen().at.value(QStringLiteral("3")), clock.now());
    EXPECT_EQ(state().appSeen().at.value(QStringLiteral("1")), clock.now().addSecs(-3600));
    EXPECT_EQ(News::newReviewCount(QStringLiteral("3"), state().reviews(), state().appSeen().at,
                                   state().appSeen().reviews),
              0);
}

// The process ends without destroying the dashboard: a marker still waiting for its pause goes to
// the write queue as the event loop ends, and the end of the process drains the queue.
TEST_F(DashboardViewTest, AQuitHandsOverTheMarkersWaitingForAPause)
{
    storeApp(QStringLiteral("1"), QStringLiteral("Weather Log"));
    showDashboard();
    // Waits for the write that the first show caused, so that the only marker pending at the quit
    // is the one from the selection below.
    ASSERT_TRUE(test::spinUntil([] { return Settings().contains(QStringLiteral("appSeenAt")); }));
    // Moves the clock so that the new mark differs from the one already saved. Without this the
    // last check would pass even if the pending marker were lost.
    clock.advance(60);
    state().setSelection(app("1"));
    // Queued, so that the quit is handled inside exec(); a quit called before the loop runs has no
    // effect.
    QMetaObject::invokeMethod(QCoreApplication::instance(), &QCoreApplication::quit, Qt::QueuedConnection);
    QCoreApplication::exec();
    EXPECT_EQ(News::AppSeen::load(Settings()).at.value(QStringLiteral("1")), clock.now());
}

TEST_F(DashboardViewTest, ADemoSeesEveryAppADayAgoAndWritesNothing)
{
    storeApp(QStringLiteral("1"), QStringLiteral("Weather Log"));
    storeReview(QStringLiteral("r1"), QStringLiteral("1"), QStringLiteral("2025-03-01"));
    showDashboard(/*demo=*/true);
    // 86400 seconds are 24 hours. In a demo the first show sets this older mark instead of the
    // present time and leaves the set of seen reviews empty, so r1 is not counted as seen.
    EXPECT_EQ(state().appSeen().at.value(QStringLiteral("1")), clock.now().addSecs(-86400));
    EXPECT_TRUE(state().appSeen().reviews.isEmpty());

    state().setSelection(app("1"));
    // Selecting an app moves its mark in memory as in an ordinary run; only the saving is left
    // out.
    EXPECT_EQ(state().appSeen().at.value(QStringLiteral("1")), clock.now());
    // Waits 200 ms beyond the save delay, so that a write scheduled by mistake would have reached
    // the settings before they are checked.
    test::spinFor(DashboardState::seenSaveDelayMs + 200);
    Settings settings;
    EXPECT_FALSE(settings.contains(QStringLiteral("appSeenAt")));
    EXPECT_FALSE(settings.contains(QStringLiteral("appSeenReviews")));
}

TEST_F(DashboardViewTest, SelectingAnAppMarksItSeenAndThePortfolioMarksNothing)
{
    storeApp(QStringLiteral("1"), QStringLiteral("Weather Log"));
    showDashboard();
    clock.advance(600);
    storeReview(QStringLiteral("r9"), QStringLiteral("1"), QStringLiteral("2025-03-05"));
    // The state must have read r9 before the app is selected, since the marker takes in the
    // reviews known at that moment.
    saved();

    state().setSelection(app("1"));
    // Writes the waiting marker at once instead of sitting out the pause.
    state().flushSeen();
    const News::AppSeen stored = News::AppSeen::load(Settings());
    EXPECT_EQ(stored.at.value(QStringLiteral("1")), clock.now());
    EXPECT_TRUE(stored.reviews.contains(QStringLiteral("r9")));

    // With the clock moved on, any mark set by the portfolio would differ from the copy taken
    // here.
    clock.advance(600);
    const News::AppSeen before = state().appSeen();
    state().setSelection(SidebarItem::overview());
    state().setSelection(std::nullopt);
    EXPECT_EQ(state().appSeen(), before);
}

TEST_F(DashboardViewTest, AttentionIsSeenOnThePortfolioOnly)
{
    // Builds the dashboard without showing it, so the first value arrives while the window is
    // still hidden and only the show can mark it seen.
    makeDashboard();
    const auto unseen = [this] { return controller->d().attention.size(); };
    publish(DerivedBuilder().attention(QStringLiteral("n1"), QStringLiteral("News")));
    view->resize(1100, 700);
    view->show();
    EXPECT_EQ(unseen(), 0); // shown first on the portfolio

    // Published while the portfolio is already up, yet still counted after the move to an app:
    // attention is marked by a show or a change of selection, not by the publish itself.
    publish(DerivedBuilder().attention(QStringLiteral("n2"), QStringLiteral("More")));
    state().setSelection(app("1"));
    EXPECT_EQ(unseen(), 1);
    state().setTab(AppTab::usage);
    EXPECT_EQ(unseen(), 1);
    state().setSelection(SidebarItem::overview());
    EXPECT_EQ(unseen(), 0);

    publish(DerivedBuilder().attention(QStringLiteral("n3"), QStringLiteral("Again")));
    // Going from the overview item to an empty selection still counts as arriving on the
    // portfolio, so n3 is marked seen.
    state().setSelection(std::nullopt);
    EXPECT_EQ(unseen(), 0);
}

TEST_F(DashboardViewTest, AttentionWaitsWhenFirstShownOnAnApp)
{
    makeDashboard();
    publish(DerivedBuilder().attention(QStringLiteral("n1"), QStringLiteral("News")));
    // Set before the show, which takes the request up, moves to its destination and clears it. The
    // portfolio is never on screen, so the attention item stays unseen.
    controller->setOpenRequest(Destination{app("1"), AppTab::suggestions});
    view->show();
    EXPECT_EQ(state().currentDestination(), (Destination{app("1"), AppTab::suggestions}));
    EXPECT_FALSE(controller->openRequest());
    EXPECT_EQ(controller->d().attention.size(), 1);
}

TEST_F(DashboardViewTest, NewSuggestionsCountOnlyAppsLookedAtBefore)
{
    storeApp(QStringLiteral("1"), QStringLiteral("Seen"));
    showDashboard();
    // One minute after the mark that showing the dashboard gave app 1, so progress with this date
    // is newer than the last look.
    const QDateTime later = clock.now().addSecs(60);
    publish(DerivedBuilder()
                .finding(QStringLiteral("1"), {QStringLiteral("a"), QStringLiteral("b")})
                .progress(QStringLiteral("1"), QStringLiteral("a"), later)
                .finding(QStringLiteral("2"), {QStringLiteral("a")})
                .progress(QStringLiteral("2"), QStringLiteral("a"), later));
    const QHash<QString, int> counts = state().newSuggestions();
    // App 1 has the findings a and b, but only a has progress dated after the mark, which gives 1.
    EXPECT_EQ(counts.value(QStringLiteral("1")), 1);
    // QHash::value() also returns 0 for a missing key, so without this check the next one could
    // not tell a count of zero from no entry at all.
    ASSERT_TRUE(counts.contains(QStringLiteral("2"))); // never looked at, everything new
    EXPECT_EQ(counts.value(QStringLiteral("2")), 0);
}

TEST_F(DashboardViewTest, StoreIsReadOnShowAndPublishNeverOnAChangeOfPlace)
{
    storeApp(QStringLiteral("1"), QStringLiteral("Weather Log"));
    showDashboard();
    const int afterShow = view->queries().runs();
    // The first show reads the store exactly once; the later counts build on this.
    EXPECT_EQ(afterShow, 1);
    state().setSelection(app("1"));
    state().setTab(AppTab::usage);
    state().setSelection(SidebarItem::overview()); // marks attention seen, which republishes
    state().navigate(true);
    // None of the moves above may read again, not even the one that republishes the value after
    // marking attention seen.
    EXPECT_EQ(view->queries().runs(), afterShow);

    // A published value and a saved context each cost one further read, even when no row has
    // changed.
    publish(DerivedBuilder());
    EXPECT_EQ(view->queries().runs(), afterShow + 1);
    state().contextSaved();
    EXPECT_EQ(view->queries().runs(), afterShow + 2);
}

// A value whose overview has a page, for the app "1".
Derived overviewOfOneApp()
{
    // One row in the months period is enough to give the overview a page; the fields not set here
    // keep their defaults.
    Derived value;
    PortfolioOverview::AppRow row;
    row.id = QStringLiteral("1");
    row.name = QStringLiteral("Weather Log");
    row.downloads = 10;
    value.overviews[Period::months].apps.append(row);
    return value;
}

// Notes every showing of the portfolio's empty state.
class EmptyStateWatch : public QObject
{
public:
    // Filtering on the application object catches the widget wherever and whenever it is created,
    // so no page has to be known beforehand.
    EmptyStateWatch() { QCoreApplication::instance()->installEventFilter(this); }
    ~EmptyStateWatch() override { QCoreApplication::instance()->removeEventFilter(this); }
    int shows = 0;

protected:
    bool eventFilter(QObject* watched, QEvent* event) override
    {
        // Matches by object name and counts Show events, which Qt sends when a widget really
        // becomes visible, so a showing that lasts a single turn of the event loop is counted too.
        if (event->type() == QEvent::Show && watched->objectName() == QLatin1String("overviewEmpty"))
            ++shows;
        // Lets the event go on, so that watching changes nothing in what is shown.
        return false;
    }
};

// The first sync records its end before its figures are computed: until they are in, the
// portfolio shows the sync's progress, never "No sales data yet".
TEST_F(DashboardViewTest, TheEndOfTheFirstSyncNeverShowsThePortfolioEmpty)
{
    storeApp(QStringLiteral("1"), QStringLiteral("Weather Log"));
    // Set by the sync's script and read by the computation, outside the test's own sequence, hence
    // atomic.
    std::atomic<bool> synced = false;
    test::Gate computed;
    // Before the sync the value passes through, so showing the dashboard does not block at the
    // gate. Afterwards the computation stops there until the test opens it, which only works
    // because it runs off the test's thread.
    computation = [&](Derived value, ModelContext&, Settings&) {
        if (!synced)
            return value;
        computed.wait();
        return overviewOfOneApp();
    };
    pipeline.setScript([&](int, const std::shared_ptr<ModelContainer>&, SyncReporter& reporter) {
        reporter.phase(0, QStringLiteral("Reading your apps…"), 1.0);
        reporter.phase(3, QStringLiteral("Reading ratings…"), 0.98);
        // Set as the script's last step, so the computation that follows the sync is the one held
        // at the gate.
        synced = true;
    });
    DashboardView& dashboard = showDashboard();
    controller->setConnected(true);
    // Installed once the dashboard is up, so an empty state shown before the sync is not counted.
    EmptyStateWatch watch;
    test::Started sync(controller->sync());
    ASSERT_TRUE(test::spinUntil([&] { return controller->syncing(); }));
    EXPECT_EQ(dashboard.detail(), DashboardView::Detail::firstSync);

    // Ended, and computing its figures.
    ASSERT_TRUE(test::spinUntil([&] { return controller->lastSyncedAt().has_value(); }));
    // Turns the event loop while the figures are still held back, giving an early switch to the
    // portfolio time to happen.
    test::spinFor(100);
    // This is the state in question: the end of the sync is recorded, but the controller counts as
    // syncing until the figures are in.
    EXPECT_TRUE(controller->syncing());
    EXPECT_EQ(dashboard.detail(), DashboardView::Detail::firstSync);
    computed.open();
    ASSERT_TRUE(sync.waitForEnd());
    ASSERT_TRUE(test::spinUntil([&] { return dashboard.overview() && dashboard.overview()->page(); }));
    EXPECT_EQ(dashboard.detail(), DashboardView::Detail::overview);
    EXPECT_EQ(watch.shows, 0) << "the portfolio said there was no data while the sync ended";

    // A sync that finds no sales after all says so once it is over. It is held while it runs:
    // an empty one can start and end between two looks.
    test::Gate finding;
    pipeline.setScript([&](int, const std::shared_ptr<ModelContainer>&, SyncReporter&) { finding.wait(); });
    // Lets the computation pass its value through again, so that the empty value set next stays
    // empty and the second sync adds no figures.
    synced = false;
    controller->setD(Derived());
    ASSERT_TRUE(test::spinUntil([&] { return dashboard.overview() && !dashboard.overview()->showsPage(); }));
    test::Started again(controller->sync());
    ASSERT_TRUE(test::spinUntil([&] { return controller->syncing(); }));
    // A sync has ended before, yet progress is shown again: a sync running over a portfolio
    // without a page is treated like a first one.
    EXPECT_EQ(dashboard.detail(), DashboardView::Detail::firstSync);
    finding.open();
    ASSERT_TRUE(again.waitForEnd());
    EXPECT_EQ(dashboard.detail(), DashboardView::Detail::overview);
}

TEST_F(DashboardViewTest, ANewValuesRowsAreReadAwayFromTheWindowAndThePageWaitsForThem)
{
    storeApp(QStringLiteral("1"), QStringLiteral("Weather Log"));
    DashboardView& dashboard = showDashboard();
    ASSERT_NE(dashboard.overview(), nullptr);
    QSignalSpy apps(&state(), &DashboardState::appsChanged);
    QSignalSpy reviews(&state(), &DashboardState::reviewsChanged);
    QSignalSpy read(&state(), &DashboardState::rowsRead);

    // A review written by a sync, then its value published: the page is not built for the value
    // before the rows are in, however the turns fall.
    storeReview(QStringLiteral("r1"), QStringLiteral("1"), QStringLiteral("2025-03-05"));
    publish(overviewOfOneApp());
    QPointer<QWidget> page = dashboard.overview()->page();
    ASSERT_NE(page, nullptr);
    // The apps spy is not cleared, so its count of zero below covers the first publish as well.
    reviews.clear();
    read.clear();
    storeReview(QStringLiteral("r2"), QStringLiteral("1"), QStringLiteral("2025-03-06"));
    // Sets the value without waiting as publish() does, so the test can look while the rows are
    // still being read.
    controller->setD(overviewOfOneApp());
    EXPECT_TRUE(state().readingRows());
    // Delivers the queued calls only. The old page must survive them, because the rows are not in
    // yet.
    QCoreApplication::sendPostedEvents(nullptr, QEvent::MetaCall);
    EXPECT_EQ(dashboard.overview()->page(), page.data());
    ASSERT_TRUE(test::spinUntil([&] { return !state().readingRows(); }));
    QCoreApplication::processEvents();
    // The QPointer turns null once the old page is deleted, so a new page at the same address
    // cannot be mistaken for it.
    EXPECT_NE(dashboard.overview()->page(), page.data());
    ASSERT_EQ(state().reviews().size(), 2u);
    EXPECT_EQ(state().reviews().front()->reviewID, QStringLiteral("r2"));
    EXPECT_EQ(reviews.count(), 1);
    EXPECT_EQ(apps.count(), 0) << "the same app, so nothing of it changed";
    EXPECT_EQ(read.count(), 1);

    // Nothing new in the store: no row changes, and the page is still built for the value.
    page = dashboard.overview()->page();
    publish(overviewOfOneApp());
    EXPECT_NE(dashboard.overview()->page(), page.data());
    EXPECT_EQ(reviews.count(), 1);
    EXPECT_EQ(apps.count(), 0);
    // The read is reported even though it changed no row; that report, not a change of rows, goes
    // with the new page.
    EXPECT_EQ(read.count(), 2);

    // A renamed app is a change, although the context hands out the same object for it.
    std::shared_ptr<TrackedApp> app = state().apps().front();
    auto renamed = context->fetchFirst(Query<TrackedApp>().where(&TrackedApp::appleID, QStringLiteral("1")));
    ASSERT_NE(renamed, nullptr);
    renamed->name = QStringLiteral("Weather Diary");
    context->save();
    publish(overviewOfOneApp());
    // The state holds the same object before and after the rename, as the last check shows, so
    // comparing the old and new pointers would miss this change.
    EXPECT_EQ(apps.count(), 1);
    ASSERT_EQ(state().apps().size(), 1u);
    EXPECT_EQ(state().apps().front()->name, QStringLiteral("Weather Diary"));
    EXPECT_EQ(state().apps().front(), app);
}

TEST_F(DashboardViewTest, ReadsAskedForDuringARead)
{
    storeApp(QStringLiteral("1"), QStringLiteral("Weather Log"));
    showDashboard();
    QSignalSpy reviews(&state(), &DashboardState::reviewsChanged);
    QSignalSpy read(&state(), &DashboardState::rowsRead);
    // Starts a read and returns without waiting, so that the next one is asked for while this one
    // is under way.
    controller->setD(DerivedBuilder());
    // Written after the first read started: the read asked for next sees it, and only the
    // newest rows are handed over.
    storeReview(QStringLiteral("r1"), QStringLiteral("1"), QStringLiteral("2025-03-05"));
    saved();
    ASSERT_EQ(state().reviews().size(), 1u);
    EXPECT_EQ(reviews.count(), 1);
    EXPECT_EQ(read.count(), 1);
    // One read for the show, one for the value and one for the save make 3, although only the last
    // was handed over.
    EXPECT_EQ(view->queries().runs(), 3);
}

// The latest day is taken per app and per metric. App 1 has ratings on 03-01 and 03-02, so only
// 03-02 stays, with both countries; its stars end on 03-01 and keep that day. The downloads row is
// left out although it is the newest.
TEST_F(DashboardViewTest, CountryRatingsHoldEachAppsLatestDayOnly)
{
    storeApp(QStringLiteral("1"), QStringLiteral("One"));
    storeApp(QStringLiteral("2"), QStringLiteral("Two"));
    const QString ratings = QStringLiteral("ratings.territory");
    const QString stars = QStringLiteral("ratingStars.territory");
    storeCountryRating(QStringLiteral("1"), QStringLiteral("2025-03-01"), ratings, QStringLiteral("US"), 10);
    storeCountryRating(QStringLiteral("1"), QStringLiteral("2025-03-02"), ratings, QStringLiteral("US"), 11);
    storeCountryRating(QStringLiteral("1"), QStringLiteral("2025-03-02"), ratings, QStringLiteral("DE"), 3);
    storeCountryRating(QStringLiteral("1"), QStringLiteral("2025-03-01"), stars, QStringLiteral("US"), 45);
    storeCountryRating(QStringLiteral("2"), QStringLiteral("2025-02-20"), ratings, QStringLiteral("FR"), 7);
    storeCountryRating(QStringLiteral("1"), QStringLiteral("2025-03-03"), QStringLiteral("downloads.territory"),
                       QStringLiteral("US"), 99);
    showDashboard();

    QStringList rows;
    for (const auto& row : state().countryRatings())
        rows << row->appleID + u' ' + row->day + u' ' + row->metric + u' ' + row->key;
    // Sorted because the order of the rows is not part of what is checked.
    rows.sort();
    EXPECT_EQ(rows, (QStringList{
                        QStringLiteral("1 2025-03-01 ratingStars.territory US"),
                        QStringLiteral("1 2025-03-02 ratings.territory DE"),
                        QStringLiteral("1 2025-03-02 ratings.territory US"),
                        QStringLiteral("2 2025-02-20 ratings.territory FR"),
                    }));
}

// b has the newest day and comes first; a and c share 03-01 and keep the order in which they were
// stored, giving b, a, c.
TEST_F(DashboardViewTest, ReviewsNewestDayFirstInTheOrderWritten)
{
    storeReview(QStringLiteral("a"), QStringLiteral("1"), QStringLiteral("2025-03-01"));
    storeReview(QStringLiteral("b"), QStringLiteral("1"), QStringLiteral("2025-03-02"));
    storeReview(QStringLiteral("c"), QStringLiteral("1"), QStringLiteral("2025-03-01"));
    showDashboard();
    QStringList ids;
    for (const auto& review : state().reviews())
        ids << review->reviewID;
    EXPECT_EQ(ids, (QStringList{QStringLiteral("b"), QStringLiteral("a"), QStringLiteral("c")}));
}

TEST_F(DashboardViewTest, ShowingTwiceInstallsOneMonitorAndHidingRemovesIt)
{
    DashboardView& dashboard = showDashboard();
    QObject* monitor = state().backMonitor();
    ASSERT_NE(monitor, nullptr);
    dashboard.show();
    // Calling show() on a visible widget sends no event, so one is sent by hand to run the show
    // handling a second time.
    QShowEvent again;
    QCoreApplication::sendEvent(&dashboard, &again);
    EXPECT_EQ(state().backMonitor(), monitor);
    dashboard.hide();
    EXPECT_EQ(state().backMonitor(), nullptr);
    dashboard.show();
    // The monitor has to come back after a hide, or going back would stop working once the window
    // had been hidden.
    EXPECT_NE(state().backMonitor(), nullptr);
}

} // namespace
} // namespace qf
