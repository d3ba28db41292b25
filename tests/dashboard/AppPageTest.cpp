/*
 * Drives the app page inside a whole dashboard and reads the outcome back from the widget tree.
 * Changes go in through the shared DashboardState (place, tab, pick, period, focus card) or the
 * controller (analytics state, derived value), and the page has to follow them by itself. Widgets
 * are found by object name in the page that currently fills the scroll area, so a lookup doesn't
 * see the pages kept for other tabs. FlashTest adds a Suggestions page long enough to scroll and
 * measures how long a card's flash lasts.
 */
#include "dashboard/AppPage.h"
#include "dashboard/DashboardSheets.h"
#include "dashboard/SheetPresenters.h"
#include "dashboard/release/ReleaseStrip.h"
#include "dashboard/support/DashboardFixture.h"
#include "ui/theme/Motion.h"
#include "ui/widgets/HoverButton.h"

#include <QElapsedTimer>
#include <QLabel>
#include <QPointer>
#include <QScrollArea>
#include <QScrollBar>
#include <QVariantAnimation>
#include <gtest/gtest.h>

namespace qf {
namespace {

using test::DashboardFixture;
using test::DerivedBuilder;

// Also the first half of every flash card value below, as in "1|rule.7".
const QString appID = QStringLiteral("1");

class AppPageTest : public DashboardFixture
{
protected:
    // Stores the app, shows the dashboard, publishes the value and only then goes to the place, so
    // the page opens on data already there. The page is reached through a pointer that is
    // dereferenced unchecked, so an app has to be selected before it is read.
    AppPage& openApp(AppTab tab, const Derived& value = DerivedBuilder())
    {
        storeApp(appID, QStringLiteral("Weather Log"));
        showDashboard();
        publish(value);
        state().setPlace(SidebarItem::app(appID), tab);
        return *view->appPage();
    }

    // Asks the scroll area anew on each call, since a change of tab can put another widget there;
    // a pointer held across setTab may belong to a page no longer shown.
    QWidget* content() const { return view->appPage()->scrollArea()->widget(); }
    template <class T = QWidget>
    T* find(const char* name) const
    {
        return content()->findChild<T*>(QString::fromLatin1(name));
    }
};

// The banner depends on both the tab and the analytics state, and its button on the state as well:
// "requested" still shows the banner but offers nothing to turn on.
TEST_F(AppPageTest, AnalyticsBannerOnAcquisitionAndUsageOnly)
{
    struct Case
    {
        const char* name;
        const char* state;
        AppTab tab;
        bool banner;
        bool turnOn;
    };
    const Case cases[] = {
        {"off on Usage", "off", AppTab::usage, true, true},
        {"off on Acquisition", "off", AppTab::acquisition, true, true},
        {"requested on Usage", "requested", AppTab::usage, true, false},
        {"off on Monetization", "off", AppTab::monetization, false, false},
        {"on, on Usage", "on", AppTab::usage, false, false},
    };
    openApp(AppTab::lifetime, DerivedBuilder().release(appID, QStringLiteral("e1"), QStringLiteral("1.0"),
                                                          QStringLiteral("2025-01-01")));
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // The state changes while Lifetime shows, so each case enters its tab with the new state
        // already set.
        controller->setAnalyticsState({{appID, QString::fromLatin1(c.state)}});
        state().setTab(c.tab);
        EXPECT_EQ(find("analyticsBanner") != nullptr, c.banner);
        EXPECT_EQ(find("turnOnButton") != nullptr, c.turnOn);
        // Leaves the tab again so that the next case starts from the same place.
        state().setTab(AppTab::lifetime);
    }
}

// The sheet and the state's flag have to move together: the click sets the flag and opens the
// sheet, and dismissing the sheet resets the flag.
TEST_F(AppPageTest, TurnOnOpensTheSheetAndClosingItClearsTheFlag)
{
    openApp(AppTab::usage);
    // The state arrives with Usage already open, so the button clicked next has to come from the
    // shown page updating itself.
    controller->setAnalyticsState({{appID, QStringLiteral("off")}});
    find<HoverButton>("turnOnButton")->click();
    EXPECT_TRUE(state().turningOnAnalytics());
    QDialog* sheet = view->sheets().turnOnSheet();
    ASSERT_NE(sheet, nullptr);
    // Window modality blocks only the windows the sheet belongs to, where application modality
    // would block all of them.
    EXPECT_EQ(sheet->windowModality(), Qt::WindowModal);
    // Rejecting is what Escape does to a QDialog, so the flag is checked for a sheet that was
    // dismissed, not completed.
    sheet->reject();
    EXPECT_FALSE(state().turningOnAnalytics());
}

TEST_F(AppPageTest, ReleaseTabsWithoutReleasesShowTheEmptyState)
{
    openApp(AppTab::lifetime);
    // Runs over the full list of tabs, so a tab added later is expected to show a normal page
    // unless it is named in the condition below.
    for (AppTab tab : allAppTabs()) {
        SCOPED_TRACE(rawValue(tab).toStdString());
        state().setTab(tab);
        const bool release = tab == AppTab::summary || tab == AppTab::acquisition || tab == AppTab::monetization ||
                             tab == AppTab::usage;
        EXPECT_EQ(find("releaseTabEmptyState") != nullptr, release);
        // The empty state takes the place of the tab's page; exactly one of the two is there.
        EXPECT_EQ(find("tabPage") != nullptr, !release);
        EXPECT_EQ(find("releaseStrip"), nullptr);
    }
}

// A pick is only a wish held in the state: the page resolves it against the app's own releases and
// uses the first one when there is no pick or no match.
TEST_F(AppPageTest, PickedReleaseFallsBackToTheFirst)
{
    AppPage& page = openApp(AppTab::summary, DerivedBuilder()
                                                 .release(QStringLiteral("2"), QStringLiteral("other"),
                                                          QStringLiteral("9.9"), QStringLiteral("2025-01-01"))
                                                 .release(appID, QStringLiteral("e1"), QStringLiteral("1.0"),
                                                          QStringLiteral("2025-01-01"))
                                                 .release(appID, QStringLiteral("e2"), QStringLiteral("1.1"),
                                                          QStringLiteral("2025-02-01")));
    // Three releases were published, but the one of app "2" doesn't count here, although it was
    // added first.
    EXPECT_EQ(page.events().size(), 2);
    EXPECT_EQ(page.pickedEvent()->id, QStringLiteral("e1"));
    state().setPicked({{appID, QStringLiteral("e2")}});
    EXPECT_EQ(find<ReleaseStrip>("releaseStrip")->pickedID(), QStringLiteral("e2"));
    // No release has this id, so the page goes back to e1 while the state's own entry stays as it
    // was set.
    state().setPicked({{appID, QStringLiteral("gone")}});
    EXPECT_EQ(page.pickedEvent()->id, QStringLiteral("e1"));
    EXPECT_EQ(state().picked().value(appID), QStringLiteral("gone")); // kept
    EXPECT_EQ(find<ReleaseStrip>("releaseStrip")->pickedID(), QStringLiteral("e1"));
}

// The old look is a picture laid over the viewport that fades out above a page already changed, so
// the new content can be checked at once, without waiting for the animation.
TEST_F(AppPageTest, AnotherReleaseOrPeriodFadesTheOldLookIntoTheNew)
{
    AppPage& page = openApp(AppTab::summary, DerivedBuilder()
                                                 .release(appID, QStringLiteral("e1"), QStringLiteral("1.0"),
                                                          QStringLiteral("2025-01-01"))
                                                 .release(appID, QStringLiteral("e2"), QStringLiteral("1.1"),
                                                          QStringLiteral("2025-02-01")));
    QCoreApplication::processEvents(); // the page shows
    QWidget* viewport = page.scrollArea()->viewport();
    // Looks among the viewport's direct children only, and looks afresh each time because the
    // picture comes and goes.
    const auto picture = [viewport] {
        return viewport->findChild<QWidget*>(QStringLiteral("fadingPicture"), Qt::FindDirectChildrenOnly);
    };
    for (const bool reduced : {false, true}) {
        SCOPED_TRACE(reduced);
        Motion::setReduced(reduced);
        // Each pass must really change the pick, or there would be nothing to fade: the first goes
        // from the fallback e1 to e2, the second from e2 back to e1.
        state().setPicked({{appID, reduced ? QStringLiteral("e1") : QStringLiteral("e2")}});
        // The new release shows at once; under reduced motion nothing covers it.
        EXPECT_EQ(find<ReleaseStrip>("releaseStrip")->pickedID(), reduced ? QStringLiteral("e1") : QStringLiteral("e2"));
        QWidget* fading = picture();
        ASSERT_EQ(fading != nullptr, !reduced);
        if (fading) {
            EXPECT_TRUE(fading->isVisible());
            // The picture has to cover the whole viewport, or the new content would show around
            // the old.
            EXPECT_EQ(fading->geometry(), viewport->rect());
            auto* fade = fading->findChild<QVariantAnimation*>();
            ASSERT_TRUE(fade);
            EXPECT_EQ(fade->duration(), Animation::slideMs);
            // Jumps to the end of the animation, which finishes it without waiting out its
            // duration.
            fade->setCurrentTime(fade->duration());
            // A widget released with deleteLater goes only when its deferred delete event is
            // handled, and no event loop runs here, so those events are sent by hand.
            QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
            EXPECT_FALSE(picture());
        }
        // The period alternates like the pick, days and then weeks, so that this too is a change
        // in both passes.
        state().setPeriods({{appID, reduced ? Period::weeks : Period::days}});
        EXPECT_EQ(picture() != nullptr, !reduced);
        // Takes away the second picture by hand, along with the animation it owns, so that the
        // reduced pass doesn't find it left over and fail.
        if (QWidget* period = picture()) {
            period->hide();
            delete period;
        }
    }
    // The setting is static and outlives the test, so it is put back for the tests that run after
    // this one.
    Motion::setReduced(false);
}

// Pages are kept by tab and shown again as the same widget, until something they were built from
// changes. Suggestions is the exception and is built on every visit.
TEST_F(AppPageTest, ATabShownAgainKeepsItsPageUntilTheInputsChange)
{
    openApp(AppTab::lifetime, DerivedBuilder()
                                  .release(appID, QStringLiteral("e1"), QStringLiteral("1.0"), QStringLiteral("2025-01-01"))
                                  .release(appID, QStringLiteral("e2"), QStringLiteral("1.1"), QStringLiteral("2025-02-01"))
                                  .finding(appID, {QStringLiteral("rule.1")}));
    QCoreApplication::processEvents();
    // A QPointer turns null when its widget is destroyed, so it can tell a page that is only
    // hidden from one that is gone.
    const QPointer<QWidget> lifetime = content();
    state().setTab(AppTab::summary);
    const QPointer<QWidget> summary = content();
    ASSERT_NE(summary.data(), lifetime.data());
    EXPECT_FALSE(lifetime->isVisible());

    // Back and forth: the same pages, shown again.
    state().setTab(AppTab::lifetime);
    EXPECT_EQ(content(), lifetime.data());
    EXPECT_TRUE(lifetime->isVisible());
    EXPECT_EQ(content()->accessibleName(), rawValue(AppTab::lifetime));
    state().setTab(AppTab::summary);
    EXPECT_EQ(content(), summary.data());
    EXPECT_EQ(find<ReleaseStrip>("releaseStrip")->pickedID(), QStringLiteral("e1"));

    // The Suggestions page is made anew on each visit.
    state().setTab(AppTab::suggestions);
    const QPointer<QWidget> suggestions = content();
    state().setTab(AppTab::summary);
    state().setTab(AppTab::suggestions);
    // Had the first page been destroyed, its QPointer would be null here, so a new widget that
    // happens to get the old address can't be taken for the old one.
    EXPECT_NE(content(), suggestions.data());

    // Another release: the kept Summary page goes, and the one built shows the new pick.
    state().setTab(AppTab::lifetime);
    // The pick changes while Summary is hidden, so its kept page is out of date before anybody
    // sees it again.
    state().setPicked({{appID, QStringLiteral("e2")}});
    state().setTab(AppTab::summary);
    EXPECT_NE(content(), summary.data());
    EXPECT_EQ(find<ReleaseStrip>("releaseStrip")->pickedID(), QStringLiteral("e2"));

    // A new value: no hidden page hears the stored rows read again for it, and each tab is
    // built from the new value when it shows.
    state().setTab(AppTab::lifetime);
    const QPointer<QWidget> shownLifetime = content();
    state().setTab(AppTab::summary);
    const QPointer<QWidget> section = shownLifetime->findChild<QWidget*>(QStringLiteral("lifetimeEmptyState"));
    ASSERT_NE(section, nullptr);
    // Setting the same value again counts as a new one: what matters is that it was set, not
    // whether it differs.
    controller->setD(controller->d());
    EXPECT_FALSE(section->isHidden()); // not rebuilt in place
    // The hidden page is still there right after the change, as the check above needs; it goes
    // once the pending events and the deferred deletes have run.
    QCoreApplication::processEvents();
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    EXPECT_TRUE(shownLifetime.isNull());
    state().setTab(AppTab::lifetime);
    EXPECT_NE(content(), nullptr);
    EXPECT_EQ(content()->accessibleName(), rawValue(AppTab::lifetime));
}

// The Suggestions page of an app with enough cards that the last one can reach the top.
class FlashTest : public AppPageTest
{
protected:
    // Opens Suggestions with twenty findings, rule.0 to rule.19, after the base set-up has made
    // the dashboard.
    void SetUp() override
    {
        AppPageTest::SetUp();
        QStringList keys;
        for (int i = 0; i < 20; ++i)
            keys << QStringLiteral("rule.%1").arg(i);
        openApp(AppTab::suggestions, DerivedBuilder().finding(appID, keys));
    }

    int scrollY() const { return view->appPage()->scrollArea()->verticalScrollBar()->value(); }
    // The card's top in the page's own coordinates. That equals the scroll value at which the card
    // touches the top of the viewport, so the tests compare it directly with scrollY(). The key
    // must have a card, as the pointer isn't checked.
    int cardY(const QString& key) const
    {
        return view->appPage()->cardFor(key)->mapTo(content(), QPoint(0, 0)).y();
    }
    // Starts `since` and notes, at each clearing of the flash while `watching` lives, the time
    // since.
    void timeClearing(QObject& watching, QElapsedTimer& since, qint64& clearedAfterMs)
    {
        // The lambda holds references to the caller's clock and result, so both must outlive
        // `watching`. The tests declare `watching` after them; it is destroyed first and takes the
        // connection with it.
        QObject::connect(&state(), &DashboardState::flashCardChanged, &watching, [&] {
            // The signal also fires when a flash is set, so only a change to no card is timed.
            if (!state().flashCard())
                clearedAfterMs = since.elapsed();
        });
        since.start();
    }
    // The flash's timer is a coarse one, which may end up to 5% early, and both clocks count
    // whole milliseconds.
    static constexpr qint64 shortestFlashMs = AppPage::flashMs - AppPage::flashMs / 20 - 2;
};

TEST_F(FlashTest, ScrollsTheCardToTheTopAndClearsBothLater)
{
    QElapsedTimer sinceRequest;
    qint64 clearedAfterMs = -1;
    QObject watching;
    timeClearing(watching, sinceRequest, clearedAfterMs);
    state().setFocusCard(QStringLiteral("rule.7"));
    EXPECT_EQ(scrollY(), cardY(QStringLiteral("rule.7")));
    // Rules out an empty success in which both the scroll value and the card's place are zero.
    EXPECT_GT(scrollY(), 0);
    EXPECT_EQ(state().flashCard(), QStringLiteral("1|rule.7"));
    // Returns as soon as the flash clears; the ten seconds are only the limit for a failing run.
    EXPECT_TRUE(test::spinUntil([this] { return !state().flashCard(); }, 10000));
    // Only the lower bound is checked, since a busy machine may run the timer late. The starting
    // value of -1 fails here if no clearing was seen.
    EXPECT_GE(clearedAfterMs, shortestFlashMs);
    EXPECT_FALSE(state().focusCard());
}

TEST_F(FlashTest, ANewerRequestFlashesItsFullTime)
{
    state().setFocusCard(QStringLiteral("rule.2"));
    // Lets part of the first flash pass. Were its timer left running, it would end the newer flash
    // about 800 ms too early. The tolerance is far smaller: a flash that fits the 10000 ms wait
    // below allows at most 10000 / 20 + 2 = 502 ms.
    test::spinFor(800);
    QElapsedTimer sinceNewer;
    qint64 clearedAfterMs = -1;
    QObject watching;
    timeClearing(watching, sinceNewer, clearedAfterMs);
    state().setFocusCard(QStringLiteral("rule.5"));
    EXPECT_EQ(state().flashCard(), QStringLiteral("1|rule.5"));
    EXPECT_EQ(state().focusCard(), QStringLiteral("rule.5"));
    EXPECT_TRUE(test::spinUntil([this] { return !state().flashCard(); }, 10000));
    EXPECT_GE(clearedAfterMs, shortestFlashMs) << "cleared when the first request's flash would end";
    EXPECT_FALSE(state().focusCard());
}

TEST_F(FlashTest, LeavingTheTabEndsTheFlashForGood)
{
    state().setFocusCard(QStringLiteral("rule.3"));
    // Leaving clears the flash and the request at once, without waiting for the timer; with no
    // request left, coming back has nothing to flash.
    state().setTab(AppTab::lifetime);
    EXPECT_FALSE(state().flashCard());
    EXPECT_FALSE(state().focusCard());
    state().setTab(AppTab::suggestions);
    EXPECT_FALSE(state().flashCard());
}

// A key without a card passes through the same steps as any other, so a request for a finding that
// isn't there doesn't stay in the state.
TEST_F(FlashTest, AnUnknownKeyScrollsNowhereButIsStillSetAndCleared)
{
    state().setFocusCard(QStringLiteral("rule.nothing"));
    EXPECT_EQ(scrollY(), 0);
    EXPECT_EQ(state().flashCard(), QStringLiteral("1|rule.nothing"));
    // Waits for the request to clear instead of the flash, and the flash must be gone by that same
    // moment.
    EXPECT_TRUE(test::spinUntil([this] { return !state().focusCard(); }, 10000));
    EXPECT_FALSE(state().flashCard());
}

TEST_F(FlashTest, NewDataKeepsThePlaceAndAnotherTabStartsAtTheTop)
{
    // A scroll bar clamps to its maximum, so this needs a page at least 500 pixels taller than the
    // viewport; the twenty cards provide that.
    view->appPage()->scrollArea()->verticalScrollBar()->setValue(500);
    // Publishes the value it already has, which is enough to make the page take in new data.
    publish(controller->d());
    EXPECT_EQ(scrollY(), 500);
    state().setTab(AppTab::nextVersion);
    state().setTab(AppTab::suggestions);
    EXPECT_EQ(scrollY(), 0);
}

// With another tab open the request just waits in the state; the flash and the scroll start when
// the Suggestions page shows.
TEST_F(FlashTest, AFocusSetBeforeTheTabFlashesWhenThePageShows)
{
    state().setTab(AppTab::lifetime);
    state().setFocusCard(QStringLiteral("rule.9"));
    EXPECT_FALSE(state().flashCard());
    state().setTab(AppTab::suggestions);
    EXPECT_EQ(state().flashCard(), QStringLiteral("1|rule.9"));
    EXPECT_EQ(scrollY(), cardY(QStringLiteral("rule.9")));
}

} // namespace
} // namespace qf
