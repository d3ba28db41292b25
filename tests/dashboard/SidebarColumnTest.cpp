/*
 * Checks the sidebar's list of apps: its order, tooltips, badges, sort menu, row reuse, movement
 * and clicks. Apps, reviews and the chosen order go in through the dashboard state, computed
 * figures through the controller, and the tests then read the rows the column shows. The column is
 * built on the state and the state on the controller, so they are created in that order and taken
 * down in reverse. Tests that depend on layout, hover or animation show the column first and wait
 * until its window is exposed.
 */
#include "dashboard/DashboardState.h"
#include "dashboard/SidebarColumn.h"
#include "dashboard/SidebarRow.h"
#include "derived/Derived.h"
#include "platform/Clock.h"
#include "platform/Settings.h"
#include "store/DayKey.h"
#include "support/ControllerHarness.h"
#include "ui/theme/Motion.h"
#include "ui/widgets/AppIcon.h"
#include "ui/widgets/PlainText.h"

#include <QAction>
#include <QApplication>
#include <QBuffer>
#include <QImage>
#include <QEnterEvent>
#include <QMenu>
#include <QTest>
#include <QTextDocumentFragment>

#include <algorithm>
#include <cmath>
#include <gtest/gtest.h>

namespace qf {
namespace {

using test::ControllerFixture;
using test::spinUntil;

// Seconds since 1970, used as figures for the release order; the tooltips turn them into the dates
// Jun 10, 2024 and May 2, 2024.
constexpr double kJune10 = 1718035200; // 2024-06-10 16:00 UTC
constexpr double kMay2 = 1714665600;   // 2024-05-02 16:00 UTC

class SidebarColumnTest : public ControllerFixture
{
protected:
    void SetUp() override
    {
        ControllerFixture::SetUp();
        startController();
        state = std::make_unique<DashboardState>(*controller);
    }

    void TearDown() override
    {
        // The column goes first because it was built on the state. Reduced motion is a global
        // setting, so it is put back here or it would carry over into the next test.
        column.reset();
        state.reset();
        Motion::setReduced(false);
        ControllerFixture::TearDown();
    }

    // The apps by name, as the store query gives them; each looked at a day before now.
    void setApps(const QStringList& names)
    {
        Rows<TrackedApp> apps;
        News::AppSeen seen;
        for (int i = 0; i < names.size(); ++i) {
            // Ids come from the position, so {"Alpha", "Beta"} become id0 and id1. A second call
            // with other names gives the same ids to different apps.
            const QString id = QStringLiteral("id%1").arg(i);
            apps.push_back(std::make_shared<TrackedApp>(id, QStringLiteral("com.example.") + id, names[i]));
            // Seen a day ago, so that a review or result dated today counts as new.
            seen.at.insert(id, currentTime().addDays(-1));
        }
        state->setApps(apps);
        state->setAppSeen(seen);
    }

    SidebarColumn& makeColumn()
    {
        column = std::make_unique<SidebarColumn>(*state);
        // A fixed locale keeps texts such as "$1,234.50" and "Jun 10, 2024" the same on every
        // machine.
        column->setTextLocale(icu::Locale("en_US"));
        column->resize(260, 600);
        return *column;
    }

    QStringList shownNames() const
    {
        QStringList names;
        for (SidebarRow* row : column->appRows())
            names.append(row->title());
        return names;
    }

    // The tooltip as the user reads it.
    QString tooltipOf(const QString& name) const
    {
        // Tooltips are stored as HTML, so they are turned into plain text before comparing. An app
        // without a row gives an empty string.
        for (SidebarRow* row : column->appRows()) {
            if (row->title() == name)
                return QTextDocumentFragment::fromHtml(row->toolTip()).toPlainText();
        }
        return {};
    }

    // Returns -1 when the app has no row and 0 when its badge is hidden, so a missing row can't
    // pass for an app with nothing new.
    int badgeOf(const QString& name) const
    {
        for (SidebarRow* row : column->appRows()) {
            if (row->title() == name) {
                const CountBadge* badge = row->findChild<CountBadge*>();
                // isVisibleTo asks whether the badge would show if the row did, which also works
                // while the column itself was never shown; isVisible would be false there.
                return badge->isVisibleTo(row) ? badge->count() : 0;
            }
        }
        return -1;
    }

    // Looks in the state, not the column, so it can be used before the column exists but only
    // after setApps. An unknown name gives an empty id.
    QString idOf(const QString& name) const
    {
        for (const auto& app : state->apps()) {
            if (app->name == name)
                return app->appleID;
        }
        return {};
    }

    // Declared before the column, so that it would also be destroyed after it.
    std::unique_ptr<DashboardState> state;
    std::unique_ptr<SidebarColumn> column;
};

TEST_F(SidebarColumnTest, ListsAndTooltipsFollowTheOrderAndItsFigures)
{
    struct Case
    {
        const char* name;
        AppOrder order;
        QHash<QString, double> values; // by app name
        QStringList expected;
        QStringList tooltips; // the tooltip of each expected app, in order
    };
    const QStringList names{QStringLiteral("Alpha"), QStringLiteral("Beta"), QStringLiteral("Gamma")};
    // Apps with a figure come first, highest first; those without one follow in name order. For
    // the latest release, Gamma (June) leads Alpha (May), and Beta, which has none, ends the list.
    // Downloads differ by one, 12,346 against 12,345, so rounded figures could not settle the
    // order. In the name order Gamma's 5 changes nothing, and the tooltip is the name alone.
    const Case cases[] = {
        {"proceeds without figures", AppOrder::proceeds, {}, names,
         {"Alpha · no sales data", "Beta · no sales data", "Gamma · no sales data"}},
        {"latest release", AppOrder::release, {{"Alpha", kMay2}, {"Gamma", kJune10}},
         {"Gamma", "Alpha", "Beta"},
         {"Gamma · latest release Jun 10, 2024", "Alpha · latest release May 2, 2024",
          "Beta · no release in the sales data"}},
        {"impressions with analytics off for one", AppOrder::impressions, {{"Beta", 40}, {"Gamma", 900}},
         {"Gamma", "Beta", "Alpha"},
         {"Gamma · 900 impressions in the last 30 days", "Beta · 40 impressions in the last 30 days",
          "Alpha · no analytics"}},
        {"proceeds in the computation's currency", AppOrder::proceeds, {{"Beta", 1234.5}},
         {"Beta", "Alpha", "Gamma"},
         {"Beta · $1,234.50 in the last 30 days", "Alpha · no sales data", "Gamma · no sales data"}},
        {"downloads", AppOrder::downloads, {{"Alpha", 12345}, {"Gamma", 12346}},
         {"Gamma", "Alpha", "Beta"},
         {"Gamma · 12,346 first-time downloads in the last 30 days",
          "Alpha · 12,345 first-time downloads in the last 30 days", "Beta · no sales data"}},
        {"name", AppOrder::name, {{"Gamma", 5}}, names, names},
    };
    setApps(names);
    makeColumn();
    // One column serves all the cases, so each also checks that nothing of the previous order or
    // its figures stays behind.
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Derived d;
        // The currency of the computed figures, which gives the proceeds tooltip its dollar sign.
        d.base = QStringLiteral("USD");
        QHash<QString, double> byID;
        for (auto it = c.values.cbegin(); it != c.values.cend(); ++it)
            byID.insert(idOf(it.key()), it.value());
        // A case without values leaves the order out of the map altogether instead of adding an
        // empty entry.
        if (!byID.isEmpty())
            d.orderValues.insert(c.order, byID);
        controller->setD(d);
        state->setOrder(c.order);
        EXPECT_EQ(shownNames(), c.expected);
        QStringList tooltips;
        for (const QString& name : c.expected)
            tooltips.append(tooltipOf(name));
        EXPECT_EQ(tooltips, c.tooltips);
    }
}

TEST_F(SidebarColumnTest, NeedsALookCountsReviewsProgressAndResultsInEveryOrder)
{
    // Expected counts: Xenon 3, from two reviews and one result; Cobalt and Maple 1 each; Quartz
    // 0.
    setApps({QStringLiteral("Cobalt"), QStringLiteral("Maple"), QStringLiteral("Quartz"), QStringLiteral("Xenon")});
    const QString x = idOf(QStringLiteral("Xenon"));
    const QString maple = idOf(QStringLiteral("Maple"));
    const QString cobalt = idOf(QStringLiteral("Cobalt"));
    Rows<CustomerReview> reviews;
    for (const char* id : {"r1", "r2"})
        reviews.push_back(std::make_shared<CustomerReview>(QString::fromLatin1(id), x, todayKey(), 5,
                                                           QStringLiteral("USA"), QStringLiteral("T"), QStringLiteral("B")));
    // One new review each for Maple and Cobalt: equal counts, listed by name.
    reviews.push_back(std::make_shared<CustomerReview>(QStringLiteral("r3"), maple, todayKey(), 4,
                                                       QStringLiteral("USA"), QStringLiteral("T"), QStringLiteral("B")));
    // Cobalt's review is added after Maple's, so a tie settled by arrival would put Maple first.
    reviews.push_back(std::make_shared<CustomerReview>(QStringLiteral("r4"), cobalt, todayKey(), 4,
                                                       QStringLiteral("USA"), QStringLiteral("T"), QStringLiteral("B")));
    state->setReviews(reviews);
    Derived d;
    Brain::FixResult result;
    result.title = QStringLiteral("Shorter subtitle");
    // Dated today, later than the day-old visit from setApps, so the result counts as new too.
    result.day = todayKey();
    result.line = QStringLiteral("Downloads rose 12%");
    d.results.insert(x, {result});
    controller->setD(d);

    makeColumn();
    state->setOrder(AppOrder::needsALook);
    EXPECT_EQ(shownNames(), (QStringList{"Xenon", "Cobalt", "Maple", "Quartz"}));
    EXPECT_EQ(column->needsALookCount(x), 3);
    EXPECT_EQ(badgeOf(QStringLiteral("Xenon")), 3);
    EXPECT_EQ(tooltipOf(QStringLiteral("Xenon")), QStringLiteral("Xenon · 3 new"));
    EXPECT_EQ(badgeOf(QStringLiteral("Quartz")), 0);
    EXPECT_EQ(tooltipOf(QStringLiteral("Quartz")), QStringLiteral("Quartz · nothing new"));

    state->setOrder(AppOrder::name);
    // The badge stays in the other orders, but the tooltip gives the count only when that is what
    // the list is sorted by.
    EXPECT_EQ(shownNames(), (QStringList{"Cobalt", "Maple", "Quartz", "Xenon"}));
    EXPECT_EQ(badgeOf(QStringLiteral("Xenon")), 3);
    EXPECT_EQ(tooltipOf(QStringLiteral("Xenon")), QStringLiteral("Xenon"));

    // Looking at the app clears what was new.
    News::AppSeen seen = state->appSeen();
    // The visit is set eight days ahead, well past today's reviews and result, so neither is new
    // any more.
    seen.markSeen(x, currentTime().addDays(8), reviews);
    state->setAppSeen(seen);
    EXPECT_EQ(badgeOf(QStringLiteral("Xenon")), 0);
}

TEST_F(SidebarColumnTest, NamesCompareAsPeopleReadThem)
{
    // Numbers compare by value and case is ignored: 2, 9, 10. Comparing character by character
    // would give "App 10", "App 2", "app 9".
    setApps({QStringLiteral("App 10"), QStringLiteral("App 2"), QStringLiteral("app 9")});
    makeColumn();
    state->setOrder(AppOrder::name);
    EXPECT_EQ(shownNames(), (QStringList{"App 2", "app 9", "App 10"}));
}

TEST_F(SidebarColumnTest, TheOrderIsStoredAndAnUnknownWordReadsAsName)
{
    // A word that none of the menu's items uses.
    settings->setValue(QStringLiteral("sidebarOrder"), QStringLiteral("Sepia"));
    settings->sync();
    setApps({QStringLiteral("Beta"), QStringLiteral("Alpha")});
    makeColumn();
    EXPECT_EQ(state->order(), AppOrder::name);
    SortMenuButton* sort = column->sortButton();
    EXPECT_EQ(sort->toolTip(), QStringLiteral("Sort apps by name"));

    QStringList items;
    QAction* chosen = nullptr;
    for (QAction* action : sort->menu()->actions()) {
        items.append(action->text());
        EXPECT_TRUE(action->isCheckable());
        // Exactly the current order is ticked; the other items are checkable but clear.
        EXPECT_EQ(action->isChecked(), action->text() == QStringLiteral("Name"));
        if (action->text() == QStringLiteral("Needs a look"))
            chosen = action;
    }
    EXPECT_EQ(items, (QStringList{"Name", "Needs a look", "Proceeds", "Downloads", "Impressions", "Latest release"}));
    ASSERT_NE(chosen, nullptr);
    // Triggering the action does what picking it from the menu does.
    chosen->trigger();

    // A fresh Settings object shows that the choice was stored and not just kept in the state. The
    // stored word is the menu item's text.
    Settings reread;
    EXPECT_EQ(reread.string(QStringLiteral("sidebarOrder")), QStringLiteral("Needs a look"));
    EXPECT_TRUE(chosen->isChecked());
    EXPECT_EQ(sort->toolTip(), QStringLiteral("Sort apps by needs a look"));
    EXPECT_EQ(sort->accessibleName(), QStringLiteral("Sort apps, now by needs a look"));
}

TEST_F(SidebarColumnTest, AppsThatArriveAfterTheColumnShowsAreListed)
{
    // The column is shown while still empty, so the rows have to be added and laid out in a
    // visible window.
    setApps({});
    makeColumn();
    column->show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(column.get()));
    setApps({QStringLiteral("Alpha"), QStringLiteral("Beta")});
    // Once the list has been laid out again, which a posted layout request does.
    const auto laidOut = [&] {
        const QList<SidebarRow*> rows = column->appRows();
        // Having two rows is not enough: each needs a height, and the list must reach down to its
        // bottom edge, or the row would be cut off.
        return rows.size() == 2 && std::all_of(rows.begin(), rows.end(), [&](SidebarRow* row) {
                   return row->height() > 0 && column->list()->height() >= row->geometry().bottom();
               });
    };
    EXPECT_TRUE(test::spinUntil(laidOut, 5000));
    // The same measures again one by one, so that if the wait runs out, the failure tells which of
    // them is wrong.
    ASSERT_EQ(column->appRows().size(), 2);
    for (SidebarRow* row : column->appRows()) {
        EXPECT_TRUE(row->isVisible());
        EXPECT_GT(row->height(), 0);
        EXPECT_GE(column->list()->height(), row->geometry().bottom());
    }
}

TEST_F(SidebarColumnTest, NewReadsAndValuesKeepEachAppsRowAndIcon)
{
    // An icon that decodes, so that a second decode would show as a new image.
    QImage png(8, 8, QImage::Format_ARGB32);
    // A new QImage holds undefined pixels until it is filled.
    png.fill(Qt::red);
    QByteArray iconData;
    QBuffer buffer(&iconData);
    buffer.open(QIODevice::WriteOnly);
    png.save(&buffer, "PNG");
    // Each call builds new app objects with the same ids and icon bytes, so a row can only be kept
    // by matching ids, not by comparing pointers. Only the second app's name can differ.
    const auto read = [&](const QString& betaName) {
        Rows<TrackedApp> apps;
        for (const auto& [id, name] : {std::pair{QStringLiteral("a"), QStringLiteral("Alpha")},
                                       std::pair{QStringLiteral("b"), betaName}}) {
            apps.push_back(std::make_shared<TrackedApp>(id, QStringLiteral("com.example.") + id, name));
            apps.back()->iconData = iconData;
        }
        state->setApps(apps);
    };
    read(QStringLiteral("Beta"));
    makeColumn();
    column->show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(column.get()));
    SidebarRow* alpha = column->appRow(QStringLiteral("a"));
    ASSERT_TRUE(alpha);
    const auto* icon = static_cast<const AppIcon*>(alpha->icon());
    // An image decoded anew gets another cache key even when its pixels are the same, so an equal
    // key later means the icon was not decoded again.
    const qint64 decoded = icon->image().cacheKey();
    ASSERT_FALSE(icon->image().isNull());
    QEnterEvent enter(QPointF(2, 2), QPointF(2, 2), alpha->mapToGlobal(QPointF(2, 2)));
    // The hover is a second sign of reuse: a row built afresh would start without it.
    QApplication::sendEvent(alpha, &enter);
    ASSERT_TRUE(alpha->hovered());

    // Each sync reads the apps again and publishes a value with other figures.
    read(QStringLiteral("Beta Two"));
    Derived d;
    d.orderValues.insert(AppOrder::downloads, {{QStringLiteral("a"), 12}});
    controller->setD(d);
    // Lets posted work run, so that a rebuild put off until later would show up in the checks
    // below.
    QCoreApplication::processEvents();
    EXPECT_EQ(column->appRow(QStringLiteral("a")), alpha);
    EXPECT_EQ(alpha->icon(), icon);
    EXPECT_EQ(icon->image().cacheKey(), decoded);
    EXPECT_TRUE(alpha->hovered());
    // The kept row still has to take the new name.
    EXPECT_EQ(column->appRow(QStringLiteral("b"))->title(), QStringLiteral("Beta Two"));

    // An app that is gone loses its row; the others keep theirs.
    state->setApps({state->apps().front()});
    QCoreApplication::processEvents();
    // Compares pointers: the row that is left must be the very one from the start.
    EXPECT_EQ(column->appRows(), QList<SidebarRow*>{alpha});
    EXPECT_FALSE(column->appRow(QStringLiteral("b")));
}

TEST_F(SidebarColumnTest, RowsSlideToTheirNewPlacesWhenTheOrderChanges)
{
    setApps({QStringLiteral("Alpha"), QStringLiteral("Beta")});
    Derived d;
    // Only Beta has downloads, so that order moves it from second place to first.
    d.orderValues.insert(AppOrder::downloads, {{idOf(QStringLiteral("Beta")), 10}});
    controller->setD(d);
    makeColumn();
    column->show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(column.get()));
    SidebarRow* beta = column->appRow(idOf(QStringLiteral("Beta")));
    // Beta's place in the name order, used below both as the start of the slide and as the place
    // it returns to.
    const int lower = beta->y();

    state->setOrder(AppOrder::downloads);
    EXPECT_EQ(beta->y(), lower); // still on its way
    // The slide needs the event loop to run; it ends where the list says its first row rests.
    ASSERT_TRUE(spinUntil([&] { return beta->y() == column->list()->restingY(0); }, 3000));

    Motion::setReduced(true);
    state->setOrder(AppOrder::name);
    // No events run between the change and this check, so with reduced motion the row has to jump
    // within setOrder itself.
    EXPECT_EQ(beta->y(), lower);
}

TEST_F(SidebarColumnTest, ClicksSelectAndOnlyUnchosenRowsAndTheSortButtonGrow)
{
    setApps({QStringLiteral("Alpha"), QStringLiteral("Beta")});
    makeColumn();
    column->show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(column.get()));
    SidebarRow* alpha = column->appRow(idOf(QStringLiteral("Alpha")));
    // Clicks six pixels from the right edge, to show that the row takes clicks far from its icon.
    QTest::mouseClick(alpha, Qt::LeftButton, {}, QPoint(alpha->width() - 6, alpha->height() / 2));
    EXPECT_EQ(state->selection(), SidebarItem::app(idOf(QStringLiteral("Alpha"))));
    EXPECT_TRUE(alpha->selected());
    EXPECT_FALSE(column->portfolioRow()->selected());
    QTest::mouseClick(column->portfolioRow(), Qt::LeftButton);
    EXPECT_EQ(state->selection(), SidebarItem::overview());

    // Sends the enter event straight to the widget without moving the pointer, so several widgets
    // can count as hovered at the same time.
    auto hover = [](QWidget* w) {
        QEnterEvent enter(QPointF(2, 2), QPointF(2, 2), w->mapToGlobal(QPointF(2, 2)));
        QApplication::sendEvent(w, &enter);
    };
    SidebarRow* beta = column->appRow(idOf(QStringLiteral("Beta")));
    // Beta is now the chosen row, so it must keep its size under the pointer while Alpha grows.
    state->setSelection(SidebarItem::app(idOf(QStringLiteral("Beta"))));
    hover(beta);
    hover(alpha);
    hover(column->sortButton());
    EXPECT_TRUE(state->sortHovered());
    // Within 1e-9 of 1.06, which in practice means the easing has ended.
    const auto raised = [](qreal scale) { return std::abs(scale - 1.06) < 1e-9; };
    SortMenuButton* sort = column->sortButton();
    const auto bothRaised = [&] { return raised(alpha->iconScale()) && raised(sort->currentScale()); };
    EXPECT_TRUE(test::spinUntil(bothRaised, 5000))
        << "alpha " << alpha->iconScale() << ", sort " << sort->currentScale();
    // Checked after the wait, when Beta would have had time to grow as well.
    EXPECT_DOUBLE_EQ(beta->iconScale(), 1.0);

    // Back to rest at once, with nothing easing.
    Motion::setReduced(true);
    // No events run after the switch, so the scales must already be back when setReduced returns.
    EXPECT_DOUBLE_EQ(alpha->iconScale(), 1.0);
    EXPECT_DOUBLE_EQ(column->sortButton()->currentScale(), 1.0);
}

TEST_F(SidebarColumnTest, TheSettingsLinkOpensSettingsThroughTheWindowsCommand)
{
    setApps({});
    makeColumn();
    // The command is created after the column and its link, so the link can't have picked it up
    // while being built. It is a child of the column, which deletes it.
    auto* command = new QAction(column.get());
    command->setObjectName(QStringLiteral("settingsAction"));
    int opened = 0;
    QObject::connect(command, &QAction::triggered, [&] { ++opened; });
    SettingsLink* link = column->settingsLink();
    EXPECT_EQ(link->size(), QSize(64, 44));
    EXPECT_EQ(link->toolTip(), QStringLiteral("Settings (Ctrl+,)"));
    // One click must trigger the command exactly once.
    link->click();
    EXPECT_EQ(opened, 1);
}

} // namespace
} // namespace qf
