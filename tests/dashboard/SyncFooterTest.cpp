/*
 * Checks the sync footer from its texts up to its behaviour under pointer and keyboard. The first
 * tests set a controller's state by hand and compare the line, the dot and the details derived
 * from it; the later ones show real widgets and send them events. Texts depend on a fixed clock,
 * the Los Angeles zone and an English locale, so the expected strings are exact. Where a full sync
 * is really started, the fixture's pipeline counts the runs. Waits spin the event loop until a
 * condition holds or a limit passes, as opening, closing and focus changes may come later than the
 * event that causes them.
 */
#include "dashboard/FirstSyncView.h"
#include "dashboard/SyncFooter.h"
#include "dashboard/SyncProgressBar.h"
#include "support/ControllerHarness.h"
#include "support/ProcessZone.h"
#include "ui/theme/Motion.h"
#include "ui/widgets/HoverButton.h"
#include "ui/widgets/PlainLabel.h"
#include "ui/widgets/TrayPresence.h"

#include <QAccessible>
#include <QApplication>
#include <QElapsedTimer>
#include <QPushButton>
#include <QPointer>
#include <QWindow>
#include <QTest>
#include <QVariantAnimation>

#include <gtest/gtest.h>

namespace qf {
namespace {

using test::ControllerFixture;
using test::spinUntil;

// Fixed, so that the texts don't depend on the machine's language. Its times have a narrow
// no-break space, U+202F, before AM and PM, which the expected strings spell out.
const icu::Locale kEnglish("en_US");

// Los Angeles is eight hours behind UTC on the March days used here, so utc(3, 5, 23, 41) reads as
// 3:41 PM on 5 March and utc(3, 6, 0, 41) as 4:41 PM on that same day.
QDateTime utc(int month, int day, int hour, int minute)
{
    return QDateTime(QDate(2025, month, day), QTime(hour, minute), Qt::UTC);
}

class SyncFooterTest : public ControllerFixture
{
protected:
    void SetUp() override
    {
        ControllerFixture::SetUp();
        // 3:59 PM on 5 March in Los Angeles.
        clock.set(utc(3, 5, 23, 59));
    }

    // A window with the footer along its bottom, shown and active.
    static SyncFooter* showFooter(QWidget& window, SyncController& sync)
    {
        // Taller than the footer, which starts at y = 150, so that the pointer has somewhere in
        // the window to go that isn't the line.
        window.resize(300, 200);
        // The window owns the footer, so the pointer returned is good only as long as the caller's
        // window.
        auto* footer = new SyncFooter(sync, &window);
        footer->setGeometry(0, 150, 300, footer->sizeHint().height());
        window.show();
        // EXPECT rather than ASSERT, which can't be used in a function that returns a value.
        EXPECT_TRUE(QTest::qWaitForWindowExposed(&window));
        // Key events and focus go to the active window, and the keyboard tests rely on both.
        QApplication::setActiveWindow(&window);
        return footer;
    }

    // Keeps the order of the lines, so that comparing the titles also checks the sorting.
    QStringList titles(const SyncDetails& details) const
    {
        QStringList out;
        for (const DetailLine& line : details.lines)
            out.append(line.title);
        return out;
    }

    // Built with the fixture, before SetUp runs, so times are shown and days are told apart in
    // this zone throughout a test.
    test::ProcessZone zone{"America/Los_Angeles"};
};

TEST_F(SyncFooterTest, FooterLineAndDotFollowTheControllersState)
{
    // One state of the controller: set brings a newly started controller into it, and line and dot
    // are what the footer should then show.
    struct Case
    {
        const char* name;
        std::function<void(SyncController&)> set;
        QString line;
        PaletteColor dot;
    };
    // One step failed and one went well. Only the failed one counts as an issue, so with the two
    // quick problems below the line says 3 issues.
    const auto failedStep = QList<SyncStep>{{QStringLiteral("Sales"), QStringLiteral("Couldn't read the report."), false},
                                            {QStringLiteral("Apps"), QStringLiteral("4 apps"), true}};
    const Case cases[] = {
        {"syncing", [](SyncController& s) { s.setSyncing(true); }, QStringLiteral("Syncing…"), PaletteColor::slate},
        {"failure",
         [](SyncController& s) {
             // A failure wins over an earlier success: the line names the failure although there
             // is a last sync time to show.
             s.setLastSyncedAt(utc(3, 5, 23, 41));
             s.setFailure(QStringLiteral("Stopped at Sales: no network"));
         },
         QStringLiteral("Sync failed · details"), PaletteColor::coral},
        {"never synced", [](SyncController&) {}, QStringLiteral("Not synced yet"), PaletteColor::teal},
        {"one failed step and two quick problems",
         [&](SyncController& s) {
             // Issues are counted in the line but leave the dot teal; in these cases only a
             // failure turns it coral.
             s.setLastSyncedAt(utc(3, 5, 23, 41));
             s.setSteps(failedStep);
             s.setQuickProblems({QStringLiteral("a"), QStringLiteral("b")});
         },
         QStringLiteral("Updated 3:41\u202FPM · 3 issues"), PaletteColor::teal},
        {"one issue",
         [](SyncController& s) {
             // A quick update alone is enough for the "Updated" line, with no full sync set. The
             // failed exchange rates count as the one issue.
             s.setLastQuick(utc(3, 5, 23, 41));
             s.setRates(SyncStep{QStringLiteral("Exchange rates"), QStringLiteral("Unavailable"), false});
         },
         QStringLiteral("Updated 3:41\u202FPM · 1 issue"), PaletteColor::teal},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Started anew for each case, so that nothing set by one case is left for the next.
        SyncController& sync = startController();
        c.set(sync);
        EXPECT_EQ(statusLine(sync, false, kEnglish), c.line);
        EXPECT_EQ(statusDotColor(sync), c.dot);
        sync.setSyncing(false);
    }

    SyncController& demo = startController(true);
    EXPECT_EQ(statusLine(demo, false, kEnglish), QStringLiteral("Demo data · sync is off"));
    // With true as the second argument a demo reads like a real account. The time is 25 minutes
    // before the clock's 3:59 PM, though the test sets none.
    EXPECT_EQ(statusLine(demo, true, kEnglish), QStringLiteral("Updated 3:34\u202FPM"));
    EXPECT_EQ(statusDotColor(demo), PaletteColor::teal);
}

TEST_F(SyncFooterTest, DetailsOfADemoHaveNoLinesAndNoLowerBlock)
{
    SyncController& demo = startController(true);
    // A check that would otherwise get a line of its own, to show that a demo leaves it out.
    demo.setCheckTried({{QStringLiteral("1"), utc(3, 5, 23, 50)}});
    const SyncDetails details = syncDetails(demo, kEnglish);
    EXPECT_EQ(details.title, QStringLiteral("Demo data"));
    EXPECT_EQ(details.note, QStringLiteral("Sync is off; nothing is read from App Store Connect."));
    EXPECT_FALSE(details.divider);
    EXPECT_TRUE(details.lines.isEmpty());
    EXPECT_FALSE(details.lowerBlock);
}

TEST_F(SyncFooterTest, DetailsWhileSyncingListEveryCheckAndOfferNoSync)
{
    // Only app 1 is in the store. The check of app 2 finds no name there and reads "Checked an
    // app".
    context->insert(std::make_shared<TrackedApp>(QStringLiteral("1"), QStringLiteral("com.example.one"),
                                                 QStringLiteral("Tide Table")));
    context->save();
    SyncController& sync = startController();
    sync.setLastSyncedAt(utc(3, 5, 20, 0));
    // Later than both checks, yet no "Quick update" line is expected while a sync runs.
    sync.setLastQuick(utc(3, 5, 23, 0));
    // 1:00 PM and 2:00 PM in Los Angeles. The newer check comes first in the details, whatever the
    // order of the ids.
    sync.setCheckTried({{QStringLiteral("1"), utc(3, 5, 21, 0)}, {QStringLiteral("2"), utc(3, 5, 22, 0)}});
    sync.setNextCheck(utc(3, 6, 0, 41));
    sync.setSyncing(true);
    sync.setStatus(QStringLiteral("Reading sales of Mar 2…"));
    // Sales, the second of the phases weighted 1, 4, 3 and 2: 0.1 + 0.4 × 0.8225 = 0.429.
    sync.setSyncProgress(SyncProgress{1, QStringLiteral("Reading sales of Mar 2…"), 0.8225});

    const SyncDetails details = syncDetails(sync, kEnglish);
    // The percentage is cut off, not rounded: 0.429 gives 42%, as 0.4299 would.
    EXPECT_EQ(details.title, QStringLiteral("Syncing… 42%"));
    EXPECT_EQ(details.note, QStringLiteral("Reading sales of Mar 2…"));
    EXPECT_EQ(titles(details), (QStringList{"Checked an app 2:00\u202FPM", "Checked Tide Table 1:00\u202FPM"}));
    EXPECT_TRUE(details.lowerBlock);
    // A running sync takes away both the offer of another and the text about the next check,
    // although a next check is set above.
    EXPECT_FALSE(details.canSyncNow);
    EXPECT_TRUE(details.nextCheck.isEmpty());
    sync.setSyncing(false);
}

TEST_F(SyncFooterTest, DetailsAfterAFailureShowTheStepsWithoutAFullSyncLine)
{
    SyncController& sync = startController();
    // A success from the day before. It gets no "Full sync" line here, because the failure heads
    // the details.
    sync.setLastSyncedAt(utc(3, 4, 23, 41));
    sync.setFailure(QStringLiteral("Stopped at Sales: The network connection was lost."));
    sync.setSteps({{QStringLiteral("Apps"), QStringLiteral("4 apps"), true},
                   {QStringLiteral("Sales"), QStringLiteral("Couldn't read the report."), false}});
    const SyncDetails details = syncDetails(sync, kEnglish);
    EXPECT_EQ(details.title, QStringLiteral("Last sync failed"));
    EXPECT_EQ(details.note, QStringLiteral("Stopped at Sales: The network connection was lost."));
    EXPECT_TRUE(details.noteIsFailure);
    // The last field is false as these steps stand on their own; listed below a "Full sync" line,
    // as in the next test, they have it true.
    EXPECT_EQ(details.lines, (QList<DetailLine>{{true, QStringLiteral("Apps"), QStringLiteral("4 apps"), false},
                                                {false, QStringLiteral("Sales"),
                                                 QStringLiteral("Couldn't read the report."), false}}));
}

TEST_F(SyncFooterTest, DetailsListLaterChecksThenQuickUpdateThenFullSyncWithItsSteps)
{
    context->insert(std::make_shared<TrackedApp>(QStringLiteral("1"), QStringLiteral("com.example.one"),
                                                 QStringLiteral("Tide Table")));
    context->insert(std::make_shared<TrackedApp>(QStringLiteral("2"), QStringLiteral("com.example.two"),
                                                 QStringLiteral("Moss")));
    context->save();
    SyncController& sync = startController();
    sync.setLastSyncedAt(utc(3, 5, 23, 41));
    // The last try, at 3:45 PM, dates the "Quick update" line. Its problems are joined with "; "
    // into one text after "Couldn't update:".
    sync.setQuickTriedAt(utc(3, 5, 23, 45));
    sync.setQuickProblems({QStringLiteral("Moss: timed out"), QStringLiteral("Tide Table: refused")});
    // Tide Table was checked at 3:50 PM, after the full sync of 3:41 PM, and gets a line. Moss was
    // checked at 3:40 PM, before it, and gets none.
    sync.setCheckTried({{QStringLiteral("1"), utc(3, 5, 23, 50)}, {QStringLiteral("2"), utc(3, 5, 23, 40)}});
    sync.setCheckProblem({{QStringLiteral("1"), QStringLiteral("The app was not found.")}});
    sync.setSteps({{QStringLiteral("Sales"), QStringLiteral("Through Mar 4"), true}});
    sync.setRates(SyncStep{QStringLiteral("Exchange rates"), QStringLiteral("As of Mar 4"), true});
    sync.setNextCheck(utc(3, 6, 0, 41));

    SyncDetails details = syncDetails(sync, kEnglish);
    EXPECT_EQ(details.title, QStringLiteral("Up to date"));
    EXPECT_TRUE(details.note.isEmpty());
    EXPECT_TRUE(details.divider);
    // No duration is set yet, so the "Full sync" line says what a full sync covers. The exchange
    // rates aren't among the steps, but are listed after them in the same way.
    const QList<DetailLine> expected{
        {false, QStringLiteral("Checked Tide Table 3:50\u202FPM"), QStringLiteral("Couldn't check: The app was not found.")},
        {false, QStringLiteral("Quick update 3:45\u202FPM"),
         QStringLiteral("Couldn't update: Moss: timed out; Tide Table: refused")},
        {true, QStringLiteral("Full sync today, 3:41\u202FPM"), QStringLiteral("Sales, analytics, ratings and everything else")},
        {true, QStringLiteral("Sales"), QStringLiteral("Through Mar 4"), true},
        {true, QStringLiteral("Exchange rates"), QStringLiteral("As of Mar 4"), true},
    };
    EXPECT_EQ(details.lines, expected);
    EXPECT_EQ(details.nextCheck, QStringLiteral("Checks hourly for new sales, listing changes and reviews; next check "
                                                "about 4:41\u202FPM."));
    EXPECT_TRUE(details.canSyncNow);

    // Yesterday's full sync with its duration, a clean quick update and a check of a nameless app.
    sync.setLastSyncedAt(utc(3, 4, 23, 41));
    // Two minutes are 120 of the 125.4 seconds; the 5.4 left over are shown as 5s. With a duration
    // known, it takes the place of the list of what was synced.
    sync.setLastDuration(125.4);
    // Without a try of its own the line falls back to the last quick update, 10:00 UTC or 2:00 AM.
    sync.setQuickTriedAt(std::nullopt);
    sync.setLastQuick(utc(3, 5, 10, 0));
    sync.setQuickProblems({});
    sync.setCheckTried({{QStringLiteral("9"), utc(3, 5, 11, 0)}});
    sync.setCheckProblem({});
    details = syncDetails(sync, kEnglish);
    // value() gives a default line where the list is too short, so a missing line fails the
    // comparison instead of reading past the end.
    EXPECT_EQ(details.lines.value(0), (DetailLine{true, QStringLiteral("Checked an app 3:00\u202FAM"),
                                                  QStringLiteral("Its listing and next version")}));
    EXPECT_EQ(details.lines.value(1), (DetailLine{true, QStringLiteral("Quick update 2:00\u202FAM"),
                                                  QStringLiteral("Versions, listing and new reviews for every app")}));
    EXPECT_EQ(details.lines.value(2),
              (DetailLine{true, QStringLiteral("Full sync yesterday, 3:41\u202FPM"), QStringLiteral("Took 2m 5s")}));
    EXPECT_EQ(tookText(125.4, kEnglish), QStringLiteral("Took 2m 5s"));
}

TEST_F(SyncFooterTest, ADetailRowReadsAsOneElement)
{
    DetailRow row(false, QStringLiteral("Sales"), QStringLiteral("Couldn't read the report."));
    // Qt keeps and owns the interface, so the test doesn't delete it. No children means that a
    // screen reader meets the row once, with the state spoken between title and text.
    QAccessibleInterface* accessible = QAccessible::queryAccessibleInterface(&row);
    ASSERT_NE(accessible, nullptr);
    EXPECT_EQ(accessible->text(QAccessible::Name), QStringLiteral("Sales, issue: Couldn't read the report."));
    EXPECT_EQ(accessible->childCount(), 0);
    EXPECT_EQ(detailLineAccessibleName(true, QStringLiteral("Apps"), QStringLiteral("4 apps")),
              QStringLiteral("Apps, done: 4 apps"));
}

// Shows the bar first, as it needs no sync, then opens the details and clicks their button. The
// run goes through the real controller and the fixture's pipeline, whose counter tells one sync
// from two.
TEST_F(SyncFooterTest, TheBarShowsWithProgressAndFullSyncNowRunsOneSync)
{
    SyncController& sync = startController();
    sync.setConnected(true);
    SyncFooter footer(sync);
    footer.resize(260, footer.sizeHint().height());
    footer.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&footer));
    EXPECT_EQ(footer.accessibleDescription(), QStringLiteral("Shows sync details"));
    EXPECT_FALSE(footer.progressBar()->isVisible());
    sync.setShowProgress(true);
    EXPECT_TRUE(footer.progressBar()->isVisible());
    // QRect::bottom() is the last row inside the rectangle, so one is added to get the edge: the
    // bar ends 2 above the footer's lower edge.
    EXPECT_EQ(footer.progressBar()->geometry().bottom() + 1, footer.height() - 2);
    sync.setShowProgress(false);

    footer.setShown(true);
    // A QPointer, because the details are rebuilt as the sync starts: it turns null once the old
    // button is deleted, where a plain pointer would dangle.
    QPointer<HoverButton> now = footer.popover()->fullSyncButton();
    ASSERT_NE(now, nullptr);
    EXPECT_EQ(now->text(), QStringLiteral("Full sync now · about 2 min"));
    EXPECT_TRUE(now->isEnabled());
    // The sync it starts rebuilds the details while the click is still on the button's stack.
    ASSERT_TRUE(QTest::qWaitForWindowExposed(footer.popover()));
    QTest::mouseClick(now, Qt::LeftButton, {}, now->rect().center());
    EXPECT_NE(footer.popover()->fullSyncButton(), now);
    // Both conditions are needed: idle on its own wouldn't show that a sync ran at all, and the
    // count on its own wouldn't show that it is over.
    ASSERT_TRUE(spinUntil([&] { return pipeline.runs() == 1 && test::idle(sync); }));
    // A second sync asked for by the click would start as the first ends, or from a posted
    // event.
    QCoreApplication::sendPostedEvents();
    EXPECT_TRUE(test::idle(sync));
    EXPECT_EQ(pipeline.runs(), 1);
    footer.setShown(false);
}

// Without a tray to point at, the first sync's line says what goes on once the window closes.
TEST_F(SyncFooterTest, TheFirstSyncLineNamesTheTrayOnlyWhereThereIsOne)
{
    SyncController& sync = startController();
    for (const bool tray : {true, false}) {
        SCOPED_TRACE(tray ? "tray" : "no tray");
        // Set before the view is made, and a new view is made in each pass, so the text is built
        // for the tray setting under test.
        setTrayShownForTesting(tray);
        FirstSyncView view(sync);
        auto* why = view.findChild<PlainLabel*>(QStringLiteral("firstSyncWhy"));
        ASSERT_NE(why, nullptr);
        EXPECT_EQ(why->text().contains(QStringLiteral("keeps going in the tray")), tray);
        EXPECT_EQ(why->text().contains(QStringLiteral("keeps syncing in the background, and opening Quillfen again "
                                                      "shows this window")),
                  !tray);
    }
    // The setting outlives the fixture, so it is taken back for the tests that follow.
    setTrayShownForTesting(std::nullopt);
}

// A changed time of the last update starts the pulse. The test jumps to its middle, lets it run
// out, then makes a second change with motion reduced and expects none.
TEST_F(SyncFooterTest, TheDotPulsesWhenTheLastUpdateMovesUnlessMotionIsReduced)
{
    SyncController& sync = startController();
    SyncFooter footer(sync);
    footer.resize(260, footer.sizeHint().height());
    footer.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&footer));
    sync.setLastQuick(utc(3, 5, 23, 50));
    ASSERT_TRUE(footer.pulsing());
    // Its peak half-way through, read there rather than caught between the ticks a busy machine
    // gives it.
    auto* pulse = footer.findChild<QVariantAnimation*>(QString(), Qt::FindDirectChildrenOnly);
    ASSERT_NE(pulse, nullptr);
    pulse->setCurrentTime(pulse->duration() / 2);
    EXPECT_NEAR(footer.dotScale(), 1.8, 1e-9);
    EXPECT_TRUE(spinUntil([&] { return !footer.pulsing(); }, 5000));
    EXPECT_EQ(footer.dotScale(), 1.0);

    // A pulse starts as the change is handled, if at all.
    Motion::setReduced(true);
    // Another time than before, as it is the change that sets off a pulse: the same value again
    // would prove nothing.
    sync.setLastQuick(utc(3, 5, 23, 55));
    EXPECT_FALSE(footer.pulsing());
    EXPECT_EQ(footer.dotScale(), 1.0);
    // Shared by the whole process, so it has to be put back for later tests.
    Motion::setReduced(false);
}

// Follows the pointer from the line to the details and then away from both. Leaving starts a wait,
// counted by closeWaits(), and the details close at its end only if the pointer is over neither.
TEST_F(SyncFooterTest, ThePointerOpensTheDetailsAndTheyWaitForItBeforeClosing)
{
    SyncController& sync = startController();
    QWidget window;
    SyncFooter* footer = showFooter(window, sync);

    QTest::mouseMove(footer, QPoint(40, 10));
    ASSERT_TRUE(spinUntil([&] { return footer->shown(); }, 2000));
    SyncDetailsPopover* popover = footer->popover();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(popover));
    // The details open beside the footer, not over it, so they don't cover the line that the
    // pointer is on.
    EXPECT_GE(popover->x(), footer->mapToGlobal(QPoint(footer->width(), 0)).x());
    EXPECT_EQ(popover->x(), footer->mapToGlobal(footer->popoverOffset()).x());
    EXPECT_EQ(popover->width(), 320);
    // A popup of the footer's window, which a compositor places relative to that window.
    EXPECT_EQ(popover->windowType(), Qt::ToolTip);
    ASSERT_NE(popover->windowHandle(), nullptr);
    EXPECT_EQ(popover->windowHandle()->transientParent(), window.windowHandle());

    // Over to the details within the grace: they stay once the grace is over.
    QTest::mouseMove(&window, QPoint(10, 10));
    QTest::mouseMove(popover, QPoint(20, 20));
    // Without this check the next wait would pass at once if leaving had started nothing, and the
    // test would show nothing about the grace.
    ASSERT_GT(footer->closeWaits(), 0) << "leaving the line started no wait";
    ASSERT_TRUE(spinUntil([&] { return footer->closeWaits() == 0; }, 5000));
    EXPECT_TRUE(footer->shown());

    // Away from both: closed when the grace ends, and not before.
    QElapsedTimer sinceLeaving;
    // Stays at -1 if the signal doesn't come, which then fails the comparison with the delay.
    qint64 closedAfterMs = -1;
    // Declared after the variables that the lambda uses and so destroyed before them. That ends
    // the connection, and a close during the window's destruction can't write to variables that
    // are gone.
    QObject watching;
    QObject::connect(popover, &SyncDetailsPopover::closed, &watching,
                     [&] { closedAfterMs = sinceLeaving.elapsed(); });
    // Started before the pointer leaves; started after it, the time could come out shorter than
    // the delay.
    sinceLeaving.start();
    QTest::mouseMove(&window, QPoint(10, 10));
    EXPECT_TRUE(footer->shown());
    ASSERT_TRUE(spinUntil([&] { return !footer->shown(); }, 5000));
    EXPECT_GE(closedAfterMs, SyncFooter::closeDelayMs);
    EXPECT_FALSE(popover->isVisible());
}

// A click on the line after the pointer opened the details keeps them open, now until a click
// closes them: on the line again, or anywhere outside them. Clicked open they are a popup that
// takes the keyboard.
TEST_F(SyncFooterTest, AClickKeepsOpenWhatThePointerOpenedAndOnlyAClickClosesIt)
{
    SyncController& sync = startController();
    sync.setConnected(true);
    QWidget window;
    SyncFooter* footer = showFooter(window, sync);
    SyncDetailsPopover* popover = footer->popover();
    // In the footer's coordinates, as are all points given to click, which maps them to the
    // window.
    const QPoint onLine(40, footer->height() / 2);
    // Clicks as the window system hands them over, so that an open popup takes them first.
    const auto click = [&](QPoint at) {
        QTest::mouseClick(window.windowHandle(), Qt::LeftButton, {}, footer->mapTo(&window, at));
    };
    // The offscreen platform tells a window, not a widget, that the pointer came or went: away
    // is out of the window.
    const auto away = [&] { QTest::mouseMove(&window, QPoint(-100, -100)); };

    // Both passes open with the pointer, pin with a click and wait out the grace; they differ only
    // in the click that closes. The second starts on the same footer, so it also shows that the
    // first left nothing behind.
    for (const bool clickOnLine : {true, false}) {
        SCOPED_TRACE(clickOnLine ? "closed by a click on the line" : "closed by a click outside");
        QTest::mouseMove(footer, onLine);
        ASSERT_TRUE(spinUntil([&] { return footer->shown(); }, 2000));
        // Shown and pinned are separate: the pointer only shows the details, a click also pins
        // them.
        EXPECT_FALSE(footer->pinned());
        click(onLine);
        EXPECT_TRUE(footer->shown()) << "the click closed what the pointer opened";
        EXPECT_TRUE(footer->pinned());
        ASSERT_TRUE(QTest::qWaitForWindowExposed(popover));
        // The same popover changes from a tooltip window to a popup, so it is waited for again
        // above. Its parent window and its place stay the same.
        EXPECT_EQ(popover->windowType(), Qt::Popup);
        EXPECT_EQ(popover->windowHandle()->transientParent(), window.windowHandle());
        EXPECT_EQ(popover->x(), footer->mapToGlobal(footer->popoverOffset()).x());
        ASSERT_NE(popover->fullSyncButton(), nullptr);
        EXPECT_TRUE(spinUntil([&] { return popover->fullSyncButton()->hasFocus(); }, 2000));

        // The pointer leaving no longer closes them, once its grace is over either.
        away();
        ASSERT_GT(footer->closeWaits(), 0) << "leaving the line started no wait";
        ASSERT_TRUE(spinUntil([&] { return footer->closeWaits() == 0; }, 5000));
        EXPECT_TRUE(footer->shown());

        // The footer starts at y = 150 of the window, so (150, -100) lands at (150, 50), inside
        // the window but above the line.
        click(clickOnLine ? onLine : QPoint(150, -100));
        EXPECT_TRUE(spinUntil([&] { return !footer->shown(); }, 2000));
        EXPECT_FALSE(popover->isVisible());
        EXPECT_FALSE(footer->pinned());
        // Takes the pointer off the line so that the next move onto it counts as entering, and
        // gives a late reopening the chance to show.
        away();
        ASSERT_TRUE(spinUntil([&] { return footer->closeWaits() == 0; }, 5000));
        EXPECT_FALSE(footer->shown()) << "the closing click opened them again";
    }

    // A click with nothing open opens them; once closed, the pointer opens them as before.
    click(onLine);
    EXPECT_TRUE(footer->pinned());
    click(onLine);
    EXPECT_TRUE(spinUntil([&] { return !footer->shown(); }, 2000));
    away();
    QTest::mouseMove(footer, onLine);
    ASSERT_TRUE(spinUntil([&] { return footer->shown(); }, 2000));
    // Back to the tooltip window: the popup of the earlier clicks doesn't stick to the popover.
    EXPECT_EQ(popover->windowType(), Qt::ToolTip);
    EXPECT_FALSE(footer->pinned());
}

// From the keyboard: Space on the line opens the details with "Full sync now" focused, Tab
// stays inside them, Escape closes them and gives the focus back to the line. Read aloud they
// are a dialog named "Sync details".
TEST_F(SyncFooterTest, TheDetailsAndFullSyncNowAreReachedByKeyboard)
{
    SyncController& sync = startController();
    sync.setConnected(true);
    QWidget window;
    // Made before the footer, because Tab goes through widgets in the order they were made: one
    // Tab from here reaches the footer.
    auto* before = new QPushButton(QStringLiteral("Before"), &window);
    SyncFooter* footer = showFooter(window, sync);
    before->setFocus();
    QTest::keyClick(&window, Qt::Key_Tab);
    ASSERT_TRUE(spinUntil([&] { return footer->hasFocus(); }, 2000));

    QTest::keyClick(footer, Qt::Key_Space);
    ASSERT_TRUE(footer->pinned());
    SyncDetailsPopover* popover = footer->popover();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(popover));
    QPointer<HoverButton> now = popover->fullSyncButton();
    ASSERT_NE(now, nullptr);
    ASSERT_TRUE(spinUntil([&] { return now->hasFocus(); }, 2000));
    // Sent to whatever has the focus at that moment, as a real key press would be, not to a widget
    // that the test picked.
    QTest::keyClick(QApplication::focusWidget(), Qt::Key_Tab);
    EXPECT_TRUE(popover->isAncestorOf(QApplication::focusWidget())) << "Tab left the details";

    QAccessibleInterface* read = QAccessible::queryAccessibleInterface(popover);
    ASSERT_NE(read, nullptr);
    EXPECT_EQ(read->role(), QAccessible::Dialog);
    EXPECT_EQ(read->text(QAccessible::Name), QStringLiteral("Sync details"));

    QTest::keyClick(QApplication::focusWidget(), Qt::Key_Escape);
    EXPECT_TRUE(spinUntil([&] { return !footer->shown(); }, 2000));
    EXPECT_FALSE(popover->isVisible());
    EXPECT_TRUE(spinUntil([&] { return footer->hasFocus(); }, 2000));

    // Space again, then Space on "Full sync now": one full sync.
    QTest::keyClick(footer, Qt::Key_Space);
    // The button is asked for anew on each try, and checked for null, since the details may have
    // been rebuilt since the last one.
    ASSERT_TRUE(spinUntil([&] { return popover->fullSyncButton() && popover->fullSyncButton()->hasFocus(); }, 2000));
    QTest::keyClick(popover->fullSyncButton(), Qt::Key_Space);
    ASSERT_TRUE(spinUntil([&] { return pipeline.runs() == 1 && test::idle(sync); }));
    footer->setShown(false);
}

// The focus shows on the line and on "Full sync now" when it came from the keyboard, drawn over
// what the widget shows without it; Return presses the focused button as Space does.
TEST_F(SyncFooterTest, TheKeyboardFocusShowsAndReturnPressesFullSyncNow)
{
    SyncController& sync = startController();
    sync.setConnected(true);
    QWidget window;
    auto* before = new QPushButton(QStringLiteral("Before"), &window);
    SyncFooter* footer = showFooter(window, sync);
    before->setFocus();
    // Lets the focus change be handled before the picture, which has to show the line without the
    // focus.
    QCoreApplication::processEvents();
    const QImage lineWithout = footer->grab().toImage();
    QTest::keyClick(&window, Qt::Key_Tab);
    ASSERT_TRUE(spinUntil([&] { return footer->hasFocus(); }, 2000));
    EXPECT_TRUE(footer->showsFocusRing());
    // The pictures are compared as well as the flag, so a ring that is reported but not drawn
    // fails.
    EXPECT_NE(footer->grab().toImage(), lineWithout) << "the focused line looks as without the focus";

    QTest::keyClick(footer, Qt::Key_Space);
    ASSERT_TRUE(footer->pinned());
    SyncDetailsPopover* popover = footer->popover();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(popover));
    QPointer<HoverButton> now = popover->fullSyncButton();
    ASSERT_NE(now, nullptr);
    ASSERT_TRUE(spinUntil([&] { return now->hasFocus(); }, 2000));
    EXPECT_TRUE(now->showsFocusRing());
    const QImage buttonWith = now->grab().toImage();
    now->clearFocus();
    EXPECT_FALSE(now->showsFocusRing());
    EXPECT_NE(now->grab().toImage(), buttonWith) << "the focused button looks as without the focus";
    // Given back with the Tab reason, as the reason decides whether the ring shows. Return then
    // goes to a button focused as from the keyboard.
    now->setFocus(Qt::TabFocusReason);

    QTest::keyClick(now, Qt::Key_Return);
    ASSERT_TRUE(spinUntil([&] { return pipeline.runs() == 1 && test::idle(sync); }));
    footer->setShown(false);
    // The focus back on the line from the details still shows.
    EXPECT_TRUE(spinUntil([&] { return footer->hasFocus(); }, 2000));
    EXPECT_TRUE(footer->showsFocusRing());

    // Opened by the pointer's click, the details focus their button without a ring.
    QTest::mouseClick(window.windowHandle(), Qt::LeftButton, {}, footer->mapTo(&window, QPoint(40, 10)));
    ASSERT_TRUE(footer->pinned());
    ASSERT_TRUE(spinUntil([&] { return popover->fullSyncButton() && popover->fullSyncButton()->hasFocus(); }, 2000));
    EXPECT_FALSE(popover->fullSyncButton()->showsFocusRing());
    footer->setShown(false);
}

TEST_F(SyncFooterTest, TheFirstSyncScreenStartsAtZeroAndFollowsThePhases)
{
    SyncController& sync = startController();
    // Set before the view is made: the screen has to read a sync that is already under way, still
    // without progress.
    sync.setSyncing(true);
    FirstSyncView view(sync);
    EXPECT_EQ(view.phaseText(), QStringLiteral("Starting…"));
    EXPECT_EQ(view.percentText(), QStringLiteral("0%"));
    EXPECT_EQ(view.bar()->height(), 8);
    // The same phase and fraction as in the details test: 0.1 + 0.4 × 0.8225 = 0.429, shown as
    // 42%. The texts are read right after, so the view has to follow without the event loop.
    sync.setSyncProgress(SyncProgress{1, QStringLiteral("Reading sales of Mar 2…"), 0.8225});
    EXPECT_EQ(view.phaseText(), QStringLiteral("Reading sales of Mar 2…"));
    EXPECT_EQ(view.percentText(), QStringLiteral("42%"));
    sync.setSyncing(false);
}

} // namespace
} // namespace qf
