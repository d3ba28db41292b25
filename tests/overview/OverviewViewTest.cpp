/*
 * Runs a real OverviewView through its life: page or empty state, stored period, rolling numbers,
 * layout, scrolling, new inputs, clicks in the brief and the seen markers. The fixture owns the
 * inputs, the order, the scroll offset and the list of opened destinations; makeView builds a view
 * on them and showAndLoad starts its visit. A test passes later changes of the inputs on with
 * setInputs. Much of the view's work is posted, so tests run the posted events before they look,
 * and they wait for the write queue before they read the settings file. Rebuilt pages are compared
 * with fresh ones as images.
 */
#include "OverviewFixtures.h"

#include "overview/BriefCard.h"
#include "overview/OverviewSeenState.h"
#include "overview/OverviewSections.h"
#include "overview/OverviewView.h"
#include "overview/PeriodPill.h"
#include "platform/Clock.h"
#include "platform/Settings.h"
#include "platform/SettingsWriteQueue.h"
#include "support/TempHome.h"
#include "ui/theme/Motion.h"
#include "ui/widgets/NumberRoll.h"
#include "ui/widgets/PlainLabel.h"

#include <QFile>
#include <QLabel>
#include <QPointer>
#include <QScrollBar>
#include <QSignalSpy>
#include <QTest>
#include <QVariantAnimation>
#include <QVBoxLayout>

#include <support/Screenshot.h>

#include <gtest/gtest.h>

namespace qf {
namespace {

// The clock stands at noon of this day, while the fixture's newest data is from the day before.
const QString kToday = QStringLiteral("2026-03-03");
const QString kYesterday = QStringLiteral("2026-03-02");

// How many widgets of the kind the view shows.
template <class T>
int shownIn(QWidget& view)
{
    int count = 0;
    // Visibility is judged relative to the view, so a replaced page that is hidden but not yet
    // deleted does not count. Each visible widget adds one, as true converts to 1.
    for (T* widget : view.findChildren<T*>())
        count += widget->isVisibleTo(&view);
    return count;
}

class OverviewViewTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        setClockForTesting([] { return test::noonOn(kToday); });
        in.apps = {test::makeApp(QStringLiteral("1"), QStringLiteral("Habit Garden")),
                   test::makeApp(QStringLiteral("2"), QStringLiteral("Photo Fix"))};
        // Just one of the two stored apps has a row here, in the one period the fixture fills.
        in.overviews[Period::months] = test::overviewWith({QStringLiteral("Habit Garden")});
        in.lifetime[QStringLiteral("1")] =
            test::lifetimeOf({{"2026-02-28", {30, 12}}, {"2026-03-01", {25, 9}}, {kYesterday, {41, 20}}});
    }
    void TearDown() override { setClockForTesting({}); }

    // The view is made but not shown, so its visit has not begun. Scroll offset and order are
    // bound to the fixture, which lets a second view take over where the first one stopped. A view
    // must not outlive the fixture.
    std::unique_ptr<OverviewView> makeView()
    {
        return std::make_unique<OverviewView>(Binding<PortfolioOrder>::to(order), Binding<double>::to(scrollY),
                                              in.overviews, in.apps, in.findings, in.lifetime, in.milestones,
                                              in.newSuggestions, in.results, in.reviews, in.progress, in.dayWhy,
                                              in.moments, in.analyticsOff, in.demo,
                                              [this](const Destination& d) { opened.append(d); });
    }

    // The spy is set up before show, as the signal can arrive while the window is being exposed. A
    // failed ASSERT leaves just this helper, and the calling test goes on.
    static void showAndLoad(OverviewView& view)
    {
        QSignalSpy loaded(&view, &OverviewView::seenLoaded);
        view.show();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(&view));
        ASSERT_TRUE(loaded.count() > 0 || loaded.wait(2000));
        QCoreApplication::sendPostedEvents();
    }

    // A Settings made without a path uses settings.json in here, so a test starts without stored
    // values.
    test::TempHome home;
    OverviewInputs in;
    PortfolioOrder order = defaultPortfolioOrder();
    double scrollY = 0;
    QList<Destination> opened;
};

TEST_F(OverviewViewTest, PageOrEmptyState)
{
    const PortfolioOverview none = test::overviewWith({});
    const PortfolioOverview some = test::overviewWith({QStringLiteral("Habit Garden")});
    // No period is stored, so the view picks months. It shows the page when months has an overview
    // and at least one period has rows. An empty months is fine if weeks has rows, but rows in
    // weeks do not help when months is missing altogether.
    const struct {
        const char* name;
        QMap<Period, PortfolioOverview> overviews;
        bool page;
    } cases[] = {
        {"no overviews", {}, false},
        {"no overview has rows", {{Period::months, none}, {Period::days, none}}, false},
        {"only another period has rows", {{Period::months, none}, {Period::weeks, some}}, true},
        {"rows but no overview of the period", {{Period::weeks, some}}, false},
        {"the period has rows", {{Period::months, some}}, true},
    };
    for (const auto& c : cases) {
        in.overviews = c.overviews;
        auto view = makeView();
        // Three signs of the same choice, which must agree: the flag, the page itself and the
        // widget of the empty state.
        EXPECT_EQ(view->showsPage(), c.page) << c.name;
        EXPECT_EQ(view->page() != nullptr, c.page) << c.name;
        EXPECT_EQ(view->findChild<QWidget*>(QStringLiteral("overviewEmpty")) != nullptr, !c.page) << c.name;
    }
}

TEST_F(OverviewViewTest, PeriodComesFromTheSetting)
{
    // Together with the fixture's months, every period now has rows, so the page and its pill
    // exist in all cases.
    for (const Period period : {Period::days, Period::weeks, Period::years})
        in.overviews[period] = test::overviewWith({QStringLiteral("Habit Garden")});
    // The stored word must match exactly: "Weeks" is taken, while "weeks", the number 3 and an
    // empty value fall back to months.
    const struct {
        QVariant stored;
        Period period;
    } cases[] = {
        {QVariant(), Period::months},
        {QStringLiteral("Weeks"), Period::weeks},
        {QStringLiteral("Days"), Period::days},
        {QStringLiteral("weeks"), Period::months},
        {3, Period::months},
    };
    for (const auto& c : cases) {
        {
            // The block ends the life of this object before the view reads the setting, and sync
            // puts the value into the file first.
            Settings settings;
            settings.setValue(QStringLiteral("portfolioPeriod"), c.stored);
            settings.sync();
        }
        auto view = makeView();
        EXPECT_EQ(view->period(), c.period) << c.stored.toString().toStdString();
        // The pill selects the period the page shows, also for a word that names none.
        ASSERT_TRUE(view->pill());
        EXPECT_EQ(view->pill()->selection(), c.period) << c.stored.toString().toStdString();
    }
    auto view = makeView();
    view->setPeriod(Period::years);
    SettingsWriteQueue::waitForWrites();
    // A pick is stored through the write queue, hence the wait above.
    EXPECT_EQ(Settings().string(QStringLiteral("portfolioPeriod")), QStringLiteral("Years"));
    // A page made at once after picks, before their writes could land, shows the last one.
    view->setPeriod(Period::days);
    view->setPeriod(Period::weeks);
    EXPECT_EQ(makeView()->period(), Period::weeks);
}

// The numbers a period shows in the KPI tiles and the apps table, in order.
QStringList periodNumbers(const OverviewView& view)
{
    // The texts are grouped by object name and not by place on the page. That is enough, since
    // lists from this same function are compared with each other.
    QStringList texts;
    for (const char* name : {"kpiFigure", "kpiChangeNote", "cellNumber", "cellChange"}) {
        for (const QLabel* label : view.findChildren<QLabel*>(QString::fromLatin1(name))) {
            // Labels of hidden widgets would add texts that the user does not see.
            if (label->isVisibleTo(&view))
                texts.append(label->text());
        }
    }
    return texts;
}

// Writes at once, unlike a pick in the view, which goes through the queue. Call it before the view
// is made.
void storePeriod(Period period)
{
    Settings settings;
    settings.setValue(QStringLiteral("portfolioPeriod"), rawValue(period));
    settings.sync();
}

// Runs every roll of the page to its end, as the clock would.
void finishRolls(const OverviewView& view)
{
    // Labels without a roll give null and are skipped. Setting an animation's time to its full
    // duration ends it at once, so no test has to wait for it.
    for (const QLabel* label : view.findChildren<QLabel*>()) {
        if (NumberRoll* roll = NumberRoll::find(label); roll && roll->rolling())
            roll->animation()->setCurrentTime(roll->animation()->duration());
    }
}

// Looks at hidden labels too, so a roll left running out of sight is also found.
bool anyRolling(const OverviewView& view)
{
    for (const QLabel* label : view.findChildren<QLabel*>()) {
        if (NumberRoll* roll = NumberRoll::find(label); roll && roll->rolling())
            return true;
    }
    return false;
}

TEST_F(OverviewViewTest, APeriodSwitchRollsTheNumbersToThePeriodsOwnTexts)
{
    // Two periods whose figures and changes all differ.
    for (const auto& [period, scale] : {std::pair{Period::weeks, 1.0}, std::pair{Period::months, 4.5}}) {
        PortfolioOverview overview = test::overviewWith({QStringLiteral("Habit Garden"), QStringLiteral("Photo Fix")});
        overview.previous = PortfolioOverview::Previous{QStringLiteral("before"), 900 * scale, qint64(1500 * scale), {}};
        for (qsizetype i = 0; i < overview.apps.size(); ++i) {
            PortfolioOverview::AppRow& row = overview.apps[i];
            // With the scales 1 and 4.5 the first row reads 1234 and 5553 in proceeds, and 2049
            // and 9220 in downloads, where the half is dropped. Adding the index keeps the two
            // rows apart, so mixed-up rows would show.
            row.proceeds = 1234.0 * scale + double(i);
            row.downloads = qint64(2049 * scale) + i;
            row.previousProceeds = 1000.0 * scale;
            row.previousDownloads = qint64(1800 * scale);
            row.sessionsPerDay = 3.5 * scale;
        }
        in.overviews[period] = overview;
    }
    // What each period shows when the page opens on it, without motion.
    QMap<Period, QStringList> plain;
    // Opening on a period involves no switch, so these are the plain texts that each roll has to
    // end on.
    for (const Period period : {Period::weeks, Period::months}) {
        storePeriod(period);
        auto view = makeView();
        showAndLoad(*view);
        plain[period] = periodNumbers(*view);
    }
    // If both periods read the same, the comparisons below would prove nothing.
    ASSERT_NE(plain[Period::weeks], plain[Period::months]);

    // With reduced motion the new texts must be there at once. Without it the numbers roll first
    // and reach the same texts when the rolls end.
    for (const bool reduced : {true, false}) {
        SCOPED_TRACE(reduced);
        Motion::setReduced(reduced);
        storePeriod(Period::months);
        auto view = makeView();
        showAndLoad(*view);
        view->setPeriod(Period::weeks);
        QCoreApplication::sendPostedEvents(); // new tiles show on the next turn of the loop
        EXPECT_EQ(anyRolling(*view), !reduced);
        if (reduced) {
            EXPECT_EQ(periodNumbers(*view), plain[Period::weeks]);
        }
        // Does nothing in the reduced pass, where no roll was started.
        finishRolls(*view);
        EXPECT_EQ(periodNumbers(*view), plain[Period::weeks]);

        // A switch back while the numbers roll ends on the other period's texts.
        view->setPeriod(Period::months);
        // Nothing moves the rolls on between these picks, so each pick meets the unfinished rolls
        // of the one before, and the last must win.
        view->setPeriod(Period::weeks);
        view->setPeriod(Period::months);
        QCoreApplication::sendPostedEvents();
        finishRolls(*view);
        EXPECT_FALSE(anyRolling(*view));
        EXPECT_EQ(periodNumbers(*view), plain[Period::months]);
    }
    Motion::setReduced(false);
}

TEST_F(OverviewViewTest, AWideWindowKeepsThePageAtTheLeft)
{
    auto view = makeView();
    // Wider than the page can grow, so 760 pixels stay free at its right.
    view->resize(2000, 700);
    showAndLoad(*view);
    ASSERT_NE(view->page(), nullptr);
    const QRect page = view->page()->geometry();
    EXPECT_EQ(page.x(), 0);
    EXPECT_EQ(page.width(), 1240);
    // The padding is inside that width; the title row sits above the brief.
    EXPECT_EQ(view->titleRow()->mapTo(view->page(), QPoint(0, 0)).x(), 36);
    // The header is nested inside the page, so its position is mapped to the page before it is
    // compared.
    EXPECT_EQ(view->page()->findChild<QWidget*>(QStringLiteral("overviewHeader"))->mapTo(view->page(), QPoint(0, 0)),
              QPoint(36, 36));
    EXPECT_EQ(view->brief()->mapTo(view->page(), QPoint(0, 0)).x(), 36);
    // 1240 less 36 at either side leaves 1168.
    EXPECT_EQ(view->brief()->width(), 1240 - 2 * 36);
}

TEST_F(OverviewViewTest, ANewValueThenAResizeShowOnePageDrawnAsAFreshOne)
{
    auto view = makeView();
    view->resize(900, 600);
    showAndLoad(*view);

    in.overviews[Period::months] = test::overviewWith({QStringLiteral("Habit Garden"), QStringLiteral("Photo Fix")});
    in.overviews[Period::months].apps[1].proceeds = 300;
    // No events run between the new inputs and the resize, so both have to be settled in the same
    // turn without leaving two pages on show.
    view->setInputs(in);
    view->resize(1300, 760);
    QCoreApplication::sendPostedEvents();
    // The old page may still exist at this point, but it must not be visible.
    EXPECT_EQ(shownIn<PeriodPill>(*view), 1);
    EXPECT_EQ(shownIn<HeadlineLabel>(*view), 1);
    // A plain sendPostedEvents leaves deferred deletions waiting; naming the event type carries
    // them out, and then a single page may remain.
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    EXPECT_EQ(view->findChildren<PeriodPill*>().size(), 1);
    EXPECT_EQ(view->findChildren<HeadlineLabel*>().size(), 1);

    auto fresh = makeView();
    fresh->resize(1300, 760);
    showAndLoad(*fresh);
    // The clock stands still, so both views show the same time of the last visit. The sizes must
    // match as well for the images to be equal.
    EXPECT_EQ(view->grab().toImage(), fresh->grab().toImage());
}

TEST_F(OverviewViewTest, ScrollPositionIsKeptAndRestoredBeforeTheMarkersAreRead)
{
    // Makes the page tall enough to scroll to 600. The filler belongs to that one page, so a new
    // view needs its own, added before it is shown.
    auto tall = [](OverviewView& view) {
        auto* filler = new QWidget;
        filler->setFixedHeight(3000);
        view.page()->layout()->addWidget(filler);
    };
    auto view = makeView();
    tall(*view);
    view->resize(600, 400);
    showAndLoad(*view);
    // Moving the bar writes through the binding into the fixture, from where a later view reads
    // its offset.
    view->verticalScrollBar()->setValue(600);
    EXPECT_EQ(scrollY, 600);

    // Coming back to the page, in the same view or in a new one.
    for (const bool fresh : {false, true}) {
        view->hide();
        if (fresh) {
            // The new view is made before the assignment destroys the old one.
            view = makeView();
            tall(*view);
            view->resize(600, 400);
        }
        // Stays at -1 if the signal never comes, which no scroll position can be mistaken for.
        int valueWhenLoaded = -1;
        QObject::connect(view.get(), &OverviewView::seenLoaded, view.get(),
                         [&] { valueWhenLoaded = view->verticalScrollBar()->value(); });
        showAndLoad(*view);
        // The offset must be back by the time the markers are read, not just at the end. The check
        // after it makes sure that it also stays.
        EXPECT_EQ(valueWhenLoaded, 600) << (fresh ? "new view" : "same view");
        EXPECT_EQ(view->verticalScrollBar()->value(), 600);
        EXPECT_EQ(scrollY, 600);
    }
    EXPECT_TRUE(Settings().date(QStringLiteral("portfolioSeenAt")).has_value());
}

TEST_F(OverviewViewTest, ANewValueKeepsTheScrollPosition)
{
    auto view = makeView();
    view->resize(700, 260);
    showAndLoad(*view);
    QScrollBar* bar = view->verticalScrollBar();
    // Without enough room to scroll, the bar would clamp the 60 below and the test would check
    // nothing.
    ASSERT_GT(bar->maximum(), 60);
    bar->setValue(60);

    view->setInputs(in);
    // The rebuild's layout and the restore are posted: let every one of them run.
    for (int pass = 0; pass < 3; ++pass) {
        QCoreApplication::sendPostedEvents();
        QCoreApplication::processEvents();
    }
    EXPECT_EQ(bar->value(), 60);
    EXPECT_EQ(scrollY, 60);
}

// New data for a table longer than a turn can make: the new page is made out of sight while the
// old one stays, then takes its place whole, where the user had scrolled to, as a fresh one.
TEST_F(OverviewViewTest, ALongTableForNewDataShowsOnceWhole)
{
    std::vector<QString> names;
    for (int i = 1; i <= 40; ++i)
        names.push_back(QStringLiteral("App %1").arg(i));
    PortfolioOverview& months = in.overviews[Period::months];
    // Starts from an overview without rows; the forty are added by hand so that each has its own
    // id, name and proceeds.
    months = test::overviewWith({});
    for (int i = 0; i < int(names.size()); ++i) {
        PortfolioOverview::AppRow row;
        row.id = QString::number(i + 1);
        row.name = names[i];
        row.proceeds = 100 + i;
        months.apps.append(row);
    }
    // The same forty rows for weeks, needed when the period is switched at the end.
    in.overviews[Period::weeks] = months;
    auto view = makeView();
    view->resize(900, 600);
    showAndLoad(*view);
    QScrollBar* bar = view->verticalScrollBar();
    ASSERT_GT(bar->maximum(), 400);
    bar->setValue(400);

    // Doubling the proceeds makes the new page differ visibly from the old one.
    for (PortfolioOverview::AppRow& row : in.overviews[Period::months].apps)
        row.proceeds *= 2;
    // A second value while the first one's page is still being made replaces it.
    for (int value = 0; value < 2; ++value) {
        // A QPointer turns null when its widget is deleted, so it can be used safely in the
        // comparisons below even if the page is gone.
        const QPointer<QWidget> old = view->page();
        view->setInputs(in);
        // setInputs returns with the new page unfinished, and page() goes on giving the old one.
        EXPECT_TRUE(view->makingNextPage());
        EXPECT_EQ(view->page(), old.data());
        QCoreApplication::sendPostedEvents();
        EXPECT_TRUE(old->isVisible()) << "the old page stays until the new one is whole";
    }
    const QPointer<QWidget> old = view->page();
    // Waiting runs the event loop, and in its turns the rest of the page is made. Ten seconds is
    // the limit, not the expected time.
    ASSERT_TRUE(QTest::qWaitFor([&] { return !view->makingNextPage(); }, 10000));
    EXPECT_NE(view->page(), old.data());
    EXPECT_TRUE(view->page()->isVisible());
    // Removes the replaced page and whatever was left of the abandoned one, so that one pill
    // remains.
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    EXPECT_EQ(view->findChildren<PeriodPill*>().size(), 1);

    auto fresh = makeView();
    fresh->resize(900, 600);
    showAndLoad(*fresh);
    EXPECT_EQ(bar->value(), 400);
    EXPECT_EQ(scrollY, 400);
    // The fresh view opens at 400 because it reads the offset the first view left in the fixture;
    // without that the images would differ.
    EXPECT_EQ(fresh->verticalScrollBar()->value(), 400);
    EXPECT_EQ(view->grab().toImage(), fresh->grab().toImage());

    // A period picked while the page is made finishes it first.
    view->setInputs(in);
    // Makes sure the pick below really meets an unfinished page.
    ASSERT_TRUE(view->makingNextPage());
    view->setPeriod(Period::weeks);
    EXPECT_FALSE(view->makingNextPage());
    ASSERT_NE(view->page(), nullptr);
    // Both periods have forty rows, so a smaller number would mean that the table was left half
    // made.
    EXPECT_EQ(view->page()->findChildren<QWidget*>(QStringLiteral("appRow")).size(), 40);
}

TEST_F(OverviewViewTest, BriefRowsOpenTheirAppAndTab)
{
    in.demo = true; // a day back: the review and the day are told
    // The review belongs to app 2, and its id r1 comes back in the id of the row.
    in.reviews = {test::makeReview("r1", "2", kYesterday, 2, "USA", "Edges got worse")};
    auto view = makeView();
    view->resize(900, 600);
    showAndLoad(*view);
    const QList<BriefRow*> rows = view->brief()->rows();
    ASSERT_EQ(rows.size(), 2);
    EXPECT_EQ(rows[0]->line().id, QStringLiteral("review.r1"));
    EXPECT_TRUE(rows[0]->isEnabled());
    EXPECT_EQ(rows[1]->line().id, QStringLiteral("day.2026-03-02"));
    // The row for the day leads nowhere, so it is disabled and the click on it below must open
    // nothing.
    EXPECT_FALSE(rows[1]->isEnabled());

    QTest::mouseClick(rows[1], Qt::LeftButton, {}, QPoint(20, 8));
    QCoreApplication::sendPostedEvents();
    EXPECT_TRUE(opened.isEmpty());
    // Opening waits for the click to end: it replaces the page.
    QTest::mouseClick(rows[0], Qt::LeftButton, {}, QPoint(20, 8));
    QCoreApplication::sendPostedEvents();
    ASSERT_EQ(opened.size(), 1);
    EXPECT_EQ(opened[0], (Destination{SidebarItem::app(QStringLiteral("2")), AppTab::lifetime}));
    // In a demo the last look is one day before the clock's March 3. Without a time the heading
    // leaves out the dot and the date.
    EXPECT_EQ(BriefCard::heading(view->seen().seenAt, test::kUS), QStringLiteral("SINCE YOU LAST LOOKED · Mar 2"));
    EXPECT_EQ(BriefCard::heading(std::nullopt), QStringLiteral("SINCE YOU LAST LOOKED"));
}

TEST_F(OverviewViewTest, TheWatchersRunOnChangesDuringAVisitOnly)
{
    in.milestones.reached = {test::reachedMilestone("money.10", std::nullopt, "$10 Proceeds", "2026-03-01")};
    auto view = makeView();
    const QString settingsFile = home.file(QStringLiteral("settings.json"));

    // Before the visit the markers wait for it, so that it still sees the new day as new.
    OverviewInputs newer = in;
    // Adds today to a copy, so the fixture's own inputs still end with yesterday.
    newer.lifetime[QStringLiteral("1")].daily.insert(*dayFormatter().parse(kToday), DayTotals{3, 1});
    // The newest day changes twice, forward and back, while the view has not been shown. Neither
    // change may store a marker.
    view->setInputs(newer);
    view->setInputs(in);
    EXPECT_FALSE(Settings().contains(QStringLiteral("portfolioSeenDay")));
    SettingsWriteQueue::waitForWrites();
    // Checked after the queue is through, so a late write cannot slip past.
    EXPECT_FALSE(QFile::exists(settingsFile));

    view->resize(800, 500);
    showAndLoad(*view);
    // The queue has not been waited for here, so this relies on Settings knowing values that are
    // still on their way to the file.
    EXPECT_EQ(Settings().string(QStringLiteral("portfolioSeenDay")), kYesterday);
    // The file's own text: once the queue is through.
    SettingsWriteQueue::waitForWrites();
    QFile file(settingsFile);
    ASSERT_TRUE(file.open(QIODevice::ReadOnly));
    const QByteArray afterLoad = file.readAll();
    file.close();

    // Equal inputs are no change, so the file must keep exactly the bytes it had after loading.
    view->setInputs(in); // the same data again
    SettingsWriteQueue::waitForWrites();
    ASSERT_TRUE(file.open(QIODevice::ReadOnly));
    EXPECT_EQ(file.readAll(), afterLoad);
    file.close();

    // A milestone reached during the visit is stored as seen at once, although the newest day is
    // still the same.
    in.milestones.reached.prepend(test::reachedMilestone("money.50", std::nullopt, "$50 Proceeds", kYesterday));
    view->setInputs(in);
    EXPECT_EQ(Settings().value(QStringLiteral("milestonesSeen")).toStringList(),
              (QStringList{"money.10", "money.50"}));

    in.lifetime[QStringLiteral("1")].daily.insert(*dayFormatter().parse(kToday), DayTotals{3, 1});
    view->setInputs(in);
    // The stored day moves on to today for the next visit, while this visit goes on comparing with
    // yesterday.
    EXPECT_EQ(Settings().string(QStringLiteral("portfolioSeenDay")), kToday);
    EXPECT_EQ(view->seen().seenDay, kYesterday); // the visit's own, kept
    const QList<BriefRow*> rows = view->brief()->rows();
    ASSERT_FALSE(rows.isEmpty());
    // The milestone is already stored as seen, yet the brief still tells it, because the visit
    // keeps the markers it began with.
    EXPECT_EQ(rows.last()->line().id, QStringLiteral("milestone.money.50"));
}

TEST(BriefCardTest, RowsWrapAndTheHeadingIsSpacedOut)
{
    const BriefLine line{QStringLiteral("day.x"), Symbol::bolt, PaletteColor::teal,
                         QStringLiteral("Yesterday: $120 from 45 first-time downloads, a usual day is $80. Most of "
                                        "the extra downloads came from search in Germany."),
                         std::nullopt, std::nullopt};
    BriefRow row(line);
    // A width of 220 must take more than twice the height of 2000, which shows that the text wraps
    // and that the row's height follows its width.
    EXPECT_GT(row.heightForWidth(220), 2 * row.heightForWidth(2000));
    // The smallest height is that of the wide row. A layout has to ask heightForWidth for the room
    // that a narrow one needs.
    EXPECT_EQ(row.minimumSizeHint().height(), row.heightForWidth(2000));

    // No time of a last look is given, so the heading has no date.
    BriefCard card({line}, std::nullopt, {});
    auto* heading = card.findChild<QLabel*>(QStringLiteral("briefHeading"));
    ASSERT_NE(heading, nullptr);
    EXPECT_EQ(heading->text(), QStringLiteral("SINCE YOU LAST LOOKED"));
    EXPECT_EQ(heading->font().weight(), QFont::DemiBold);
    EXPECT_NEAR(heading->font().letterSpacing(), 0.8, 0.01); // stored in 1/64 pixels
    EXPECT_EQ(card.rows().size(), 1);
}

} // namespace
} // namespace qf
