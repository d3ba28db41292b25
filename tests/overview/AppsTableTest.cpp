/*
 * Drives the apps table as live widgets, with hover events, clicks and accessibility presses, and
 * checks what it shows and what it reports back. A fixture holds the portfolio, the hover keys and
 * callbacks that merely record orders and destinations. Results of clicks may arrive as posted
 * events and replaced widgets go by deferred deletion, so tests flush those queues before they
 * look. The last test leaves the fixture aside and runs the whole overview page, to see that a
 * ranking outlives a change of period.
 */
#include "OverviewFixtures.h"

#include "overview/AppsTable.h"
#include "overview/OverviewView.h"
#include "platform/Clock.h"
#include "support/TempHome.h"
#include "ui/widgets/AppIcon.h"
#include "ui/widgets/HoverButton.h"
#include "ui/widgets/HoverKey.h"
#include "ui/widgets/PlainLabel.h"
#include "ui/widgets/PlainText.h"

#include <QAccessible>
#include <QEnterEvent>
#include <QFrame>
#include <QGridLayout>
#include <QPointer>
#include <QSignalSpy>
#include <QTest>

#include <gtest/gtest.h>

namespace qf {
namespace {

using Row = PortfolioOverview::AppRow;

Row rowOf(const QString& id, const QString& name, double proceeds)
{
    Row row;
    row.id = id;
    row.name = name;
    row.proceeds = proceeds;
    return row;
}

// Sends the event straight to the widget, without moving the pointer. A test can thus choose the
// order of enters and leaves, including a leave that comes late.
void enter(QWidget* widget)
{
    QEnterEvent event(QPointF(1, 1), QPointF(1, 1), QPointF(1, 1));
    QCoreApplication::sendEvent(widget, &event);
}

void leave(QWidget* widget)
{
    QEvent event(QEvent::Leave);
    QCoreApplication::sendEvent(widget, &event);
}

// Two rows: "1" has a stored app and two markets, while "gone" has neither, and its name contains
// markup characters. Tests change the inputs or the portfolio first and then call make().
class AppsTableTest : public ::testing::Test
{
protected:
    AppsTableTest()
    {
        overview.base = QStringLiteral("USD");
        Row garden = rowOf("1", "Habit Garden", 120);
        garden.markets = {{"US", 0.5}, {"DE", 0.2}};
        garden.marketsByProceeds = true;
        overview.apps = {garden, rowOf("gone", "Tips & Tricks <b>", 40)};
        in.apps = {test::makeApp("1", "Habit Garden")};
        in.order = defaultPortfolioOrder();
        // Only records the order. Neither in.order nor the table is updated, so the heads go on
        // showing the order the table was built with.
        in.setOrder = [this](const PortfolioOrder& order) { orders.append(order); };
        in.hoveredRow = &hoveredRow;
        in.hoveredFlag = &hoveredFlag;
        in.open = [this](const Destination& d) { opened.append(d); };
        in.locale = test::kUS;
    }

    // Builds the table from the current state of overview and in, replacing an earlier one. The
    // fixture keeps ownership; the returned pointer is just for convenience.
    QWidget* make()
    {
        table.reset(appsTable(overview, overview.apps, in));
        table->resize(1200, 400);
        table->show();
        // EXPECT and not ASSERT, because ASSERT macros return without a value and so cannot be
        // used in a function that returns one.
        EXPECT_TRUE(QTest::qWaitForWindowExposed(table.get()));
        return table.get();
    }

    QList<QWidget*> rows() const { return table->findChildren<QWidget*>(QStringLiteral("appRow")); }

    PortfolioOverview overview;
    AppsTableInputs in;
    HoverKey hoveredRow;
    HoverKey hoveredFlag;
    QList<PortfolioOrder> orders;
    QList<Destination> opened;
    // Declared last so that it is destroyed first, while the hover keys that the table was given
    // pointers to still exist.
    std::unique_ptr<QWidget> table;
};

TEST_F(AppsTableTest, MovingStraightToTheNextFlagShowsItsPopover)
{
    make();
    const QList<MarketFlag*> flags = table->findChildren<MarketFlag*>();
    ASSERT_EQ(flags.size(), 2);
    EXPECT_EQ(flags[0]->accessibleName(), QStringLiteral("United States · 50% of proceeds"));
    enter(flags[0]);
    ASSERT_NE(flags[0]->popover(), nullptr);
    // The second flag is entered before the first is left. The late leave must not clear the key,
    // which by then is "1|DE"; otherwise the new popover would vanish at once.
    enter(flags[1]);
    leave(flags[0]);
    EXPECT_EQ(hoveredFlag.key(), QStringLiteral("1|DE"));
    EXPECT_EQ(flags[0]->popover(), nullptr);
    ASSERT_NE(flags[1]->popover(), nullptr);
    // The popover must not take activation from the window the user is pointing at.
    EXPECT_TRUE(flags[1]->popover()->testAttribute(Qt::WA_ShowWithoutActivating));
    EXPECT_EQ(flags[1]->popover()->findChild<PlainLabel*>(QStringLiteral("flagShare"))->text(),
              QStringLiteral("20% of proceeds"));
    // This flag still holds the key, so its leave does clear it.
    leave(flags[1]);
    EXPECT_EQ(hoveredFlag.key(), std::nullopt);
    EXPECT_EQ(flags[1]->popover(), nullptr);
}

TEST_F(AppsTableTest, ARowWithoutAStoredAppShowsItsNameLiterallyAndStillOpens)
{
    make();
    const QList<QWidget*> all = rows();
    ASSERT_EQ(all.size(), 2);
    const QList<PlainLabel*> names = table->findChildren<PlainLabel*>(QStringLiteral("rowName"));
    ASSERT_EQ(names.size(), 2);
    EXPECT_EQ(names[1]->text(), QStringLiteral("Tips & Tricks <b>"));
    // With automatic format detection the "<b>" in the name could be taken for markup and
    // disappear.
    EXPECT_EQ(names[1]->textFormat(), Qt::PlainText);
    // Qt tool tips also detect rich text by themselves, so the expected text goes through
    // plainToolTip.
    EXPECT_EQ(names[1]->parentWidget()->toolTip(), plainToolTip(QStringLiteral("Open Tips & Tricks <b>")));
    // The icon depends on a stored app: in.apps holds id "1" alone, so the second row has none.
    EXPECT_EQ(names[0]->parentWidget()->findChild<AppIcon*>() != nullptr, true);
    EXPECT_EQ(names[1]->parentWidget()->findChild<AppIcon*>(), nullptr);

    QTest::mouseClick(all[1], Qt::LeftButton, {}, QPoint(5, all[1]->height() / 2));
    // Opening waits for the click to end: it replaces the page.
    QCoreApplication::sendPostedEvents();
    EXPECT_EQ(opened, (QList<Destination>{{SidebarItem::app("gone"), AppTab::lifetime}}));

    // For assistive technology the row is one button named by its cells, whose press opens it.
    QAccessibleInterface* row = QAccessible::queryAccessibleInterface(all[1]);
    ASSERT_NE(row, nullptr);
    EXPECT_EQ(row->role(), QAccessible::Button);
    // The accessible name is the row's cell texts joined with commas, starting with the name and
    // the proceeds. Other tests here use it to read a whole row at once.
    EXPECT_TRUE(row->text(QAccessible::Name).startsWith(QStringLiteral("Tips & Tricks <b>, $40")));
    ASSERT_NE(row->actionInterface(), nullptr);
    row->actionInterface()->doAction(QAccessibleActionInterface::pressAction());
    QCoreApplication::sendPostedEvents();
    // One entry from the mouse click and one from the accessible press.
    EXPECT_EQ(opened.size(), 2);
}

TEST_F(AppsTableTest, OpeningMayDeleteTheTableThatHeldTheClickedRow)
{
    // Destroys the row whose click led to this call. That works because opening is posted and runs
    // after the row's own mouse handling has returned; a direct call would come back into a
    // deleted widget.
    in.open = [this](const Destination& d) {
        opened.append(d);
        table.reset();
    };
    make();
    // A QPointer turns null when its widget is destroyed, which is how the last check sees that
    // the row is gone.
    const QPointer<QWidget> row = rows()[0];
    QTest::mouseClick(row, Qt::LeftButton, {}, QPoint(5, row->height() / 2));
    QCoreApplication::sendPostedEvents();
    EXPECT_EQ(opened.size(), 1);
    EXPECT_TRUE(row.isNull());
}

TEST_F(AppsTableTest, HoveringARowTurnsItsNameTealUntilItLeaves)
{
    make();
    const QList<QWidget*> all = rows();
    const QList<PlainLabel*> names = table->findChildren<PlainLabel*>(QStringLiteral("rowName"));
    enter(all[0]);
    EXPECT_EQ(hoveredRow.key(), QStringLiteral("1"));
    EXPECT_EQ(names[0]->palette().color(QPalette::WindowText), Palette::teal());
    EXPECT_EQ(names[1]->palette().color(QPalette::WindowText), Palette::ink());
    // A late leave of another row leaves this one hovered.
    enter(all[1]);
    leave(all[0]);
    EXPECT_EQ(hoveredRow.key(), QStringLiteral("gone"));
    EXPECT_EQ(names[0]->palette().color(QPalette::WindowText), Palette::ink());
}

TEST_F(AppsTableTest, OnlyTheActiveHeadIsCheckedAndAClickRanks)
{
    // Starts with rating ascending, so that a click on that head has to turn it to descending.
    in.order = {{AppRowKey::ratingSortValue, Qt::AscendingOrder}};
    make();
    QStringList checked;
    HoverButton* app = nullptr;
    HoverButton* rating = nullptr;
    for (HoverButton* head : table->findChildren<HoverButton*>(QStringLiteral("sortHead"))) {
        if (head->isChecked())
            checked.append(head->text());
        if (head->text() == QStringLiteral("App"))
            app = head;
        if (head->text() == QStringLiteral("Rating"))
            rating = head;
    }
    EXPECT_EQ(checked, QStringList{"Rating"});
    ASSERT_TRUE(app && rating);
    // A checkable button flips its own state when clicked. As the order the table was given has
    // not changed, Rating must still be the checked head afterwards and App must not be.
    rating->click();
    app->click();
    QCoreApplication::sendPostedEvents();
    EXPECT_EQ(orders, (QList<PortfolioOrder>{{{AppRowKey::ratingSortValue, Qt::DescendingOrder}},
                                             {{AppRowKey::name, Qt::AscendingOrder}}}));
    EXPECT_TRUE(rating->isChecked());
    EXPECT_FALSE(app->isChecked());
}

TEST_F(AppsTableTest, NewRowsKeepTheWidgetsOfAppsThatStayAndSetTheirTexts)
{
    make();
    auto* shown = static_cast<AppsTable*>(table.get());
    QWidget* gardenRow = rows()[0];
    // Reads the name afresh at each call, so the same row widget can be checked before and after
    // the update.
    const auto gardenTexts = [&] { return gardenRow->accessibleName(); };
    EXPECT_TRUE(gardenTexts().startsWith(QStringLiteral("Habit Garden, $120")));

    Row garden = overview.apps[0];
    // From 150 to 300 is the +100% expected below.
    garden.proceeds = 300;
    garden.previousProceeds = 150;
    garden.markets = {{"JP", 1.0}};
    Row fresh = rowOf("2", "Fresh", 10);
    // The garden row moves from first to second place while "gone" drops out, so a widget reused
    // by position instead of by id would fail the checks.
    overview.apps = {fresh, garden};
    shown->setRows(overview, overview.apps, in);
    // Widgets that left may only be scheduled for deletion. No event loop is running here, so
    // without this flush findChildren could still return them.
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);

    const QList<QWidget*> now = rows();
    ASSERT_EQ(now.size(), 2); // "gone" left, "Fresh" came
    EXPECT_TRUE(now.contains(gardenRow));
    EXPECT_TRUE(gardenTexts().startsWith(QStringLiteral("Habit Garden, $300, +100%")));
    const QList<MarketFlag*> flags = table->findChildren<MarketFlag*>();
    ASSERT_EQ(flags.size(), 1);
    EXPECT_EQ(flags[0]->key(), QStringLiteral("1|JP"));
    // findChildren follows the order of the child list, which need not be the order on screen once
    // widgets are reused. The new row is therefore found by exclusion.
    QWidget* freshRow = now[0] == gardenRow ? now[1] : now[0];
    EXPECT_TRUE(freshRow->accessibleName().startsWith(QStringLiteral("Fresh, $10")));
    EXPECT_TRUE(freshRow->accessibleName().endsWith(QStringLiteral(", –")));

    // The reused row must still open its own app after its contents and place have changed.
    QTest::mouseClick(gardenRow, Qt::LeftButton, {}, QPoint(5, gardenRow->height() / 2));
    QCoreApplication::sendPostedEvents();
    EXPECT_EQ(opened, (QList<Destination>{{SidebarItem::app("1"), AppTab::lifetime}}));
}

TEST_F(AppsTableTest, ProceedsThatLeaveUnconvertedSalesOutShowTheConvertedPartMarked)
{
    make();
    // 400 over 800 downloads gives $0.50. The rise from 100 would read +300%, but it must not
    // appear, since the 400 covers only part of the sales.
    Row partial = rowOf("2", "Photo Fix", 400);
    partial.downloads = 800;
    partial.previousProceeds = 100;
    partial.unconverted = {QStringLiteral("EUR"), QStringLiteral("TWD")};
    partial.refunds = 12;
    partial.refundsUnconverted = {QStringLiteral("EUR")};
    // Nothing of this row's sales was converted, so its proceeds show a dash with the mark instead
    // of $0, and revenue per download and refunds do the same.
    Row none = rowOf("3", "Atlas", 0);
    none.downloads = 20;
    none.unconverted = {QStringLiteral("TWD")};
    none.refundsUnconverted = {QStringLiteral("TWD")};
    overview.apps = {overview.apps[0], partial, none};
    static_cast<AppsTable*>(table.get())->setRows(overview, overview.apps, in);
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    QHash<QString, QString> shown;
    // Keyed by the text before the first comma, the app name. This relies on the names used here
    // having no comma of their own.
    for (QWidget* row : rows())
        shown.insert(row->accessibleName().section(u',', 0, 0), row->accessibleName());
    // No change against a previous whole: the mark takes the change note's place.
    // Refunds name the refunds they leave out in the same way.
    EXPECT_TRUE(shown.value("Photo Fix")
                    .startsWith(QStringLiteral(
                        "Photo Fix, $400, leaves out EUR, TWD, 800, $0.50, leaves out EUR, TWD, $12, leaves out EUR, ")))
        << shown.value("Photo Fix").toStdString();
    EXPECT_TRUE(shown.value("Atlas").startsWith(
        QStringLiteral("Atlas, –, leaves out TWD, 20, –, leaves out TWD, –, leaves out TWD, ")))
        << shown.value("Atlas").toStdString();
}

// Ranks by name in one period, switches to another and expects the same ranking, both in the bound
// order and in the rows on screen.
TEST(AppsTablePageTest, TheRankingSurvivesAPeriodSwitch)
{
    test::TempHome home;
    setClockForTesting([] { return test::noonOn(QStringLiteral("2026-03-03")); });
    OverviewInputs in;
    in.apps = {test::makeApp("1", "Beta"), test::makeApp("2", "Alpha")};
    // Both periods get the same rows with Beta ahead on proceeds, so Alpha on top can only come
    // from the ranking by name.
    for (const Period period : {Period::weeks, Period::months}) {
        PortfolioOverview overview;
        overview.base = QStringLiteral("USD");
        overview.apps = {rowOf("1", "Beta", 50), rowOf("2", "Alpha", 10)};
        in.overviews[period] = overview;
    }
    // The view is bound to these two variables, so they are declared before it and outlive it. A
    // click on a head shows up in order.
    PortfolioOrder order = defaultPortfolioOrder();
    double scrollY = 0;
    OverviewView view(Binding<PortfolioOrder>::to(order), Binding<double>::to(scrollY), in.overviews, in.apps,
                      in.findings, in.lifetime, in.milestones, in.newSuggestions, in.results, in.reviews, in.progress,
                      in.dayWhy, in.moments, in.analyticsOff, in.demo, {});
    view.resize(1400, 800);
    view.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&view));
    // Top to bottom, by the grid rows the names' cells sit in.
    const auto shownNames = [&view] {
        // QMap sorts by its key, so values() yields the names by grid row however findChildren
        // lists them.
        QMap<int, QString> byRow;
        for (const PlainLabel* name : view.sections()->findChildren<PlainLabel*>(QStringLiteral("rowName"))) {
            QWidget* cell = name->parentWidget();
            auto* grid = qobject_cast<QGridLayout*>(cell->parentWidget()->layout());
            const int index = grid ? grid->indexOf(cell) : -1;
            if (index < 0)
                continue; // a row on its way out
            int row = 0, column = 0, rowSpan = 0, columnSpan = 0;
            grid->getItemPosition(index, &row, &column, &rowSpan, &columnSpan);
            byRow.insert(row, name->text());
        }
        return byRow.values();
    };
    EXPECT_EQ(shownNames(), (QStringList{"Beta", "Alpha"}));
    for (HoverButton* head : view.sections()->findChildren<HoverButton*>(QStringLiteral("sortHead"))) {
        if (head->text() == QStringLiteral("App"))
            head->click();
    }
    // The first flush delivers the new ranking; the second then removes widgets that it replaced,
    // so that their names are not found as well.
    QCoreApplication::sendPostedEvents();
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    EXPECT_EQ(order, (PortfolioOrder{{AppRowKey::name, Qt::AscendingOrder}}));
    EXPECT_EQ(shownNames(), (QStringList{"Alpha", "Beta"}));
    // The flush after the switch clears widgets left from the other period before the names are
    // read.
    view.setPeriod(Period::weeks);
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    EXPECT_EQ(order, (PortfolioOrder{{AppRowKey::name, Qt::AscendingOrder}}));
    EXPECT_EQ(shownNames(), (QStringList{"Alpha", "Beta"}));
    // The clock override is global and would otherwise carry over into later tests.
    setClockForTesting({});
}

} // namespace
} // namespace qf
