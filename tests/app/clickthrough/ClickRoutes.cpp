#include "ClickRoutes.h"

#include "ClickDriver.h"
#include "WindowChangeRoutes.h"

#include "app/Application.h"
#include "app/MainWindow.h"
#include "dashboard/AppPage.h"
#include "dashboard/DashboardState.h"
#include "dashboard/DashboardView.h"
#include "dashboard/SidebarColumn.h"
#include "dashboard/SyncFooter.h"
#include "derived/Derived.h"
#include "insight/Formatters.h"
#include "overview/KpiTiles.h"
#include "dashboard/release/ReleaseStrip.h"
#include "overview/OverviewView.h"
#include "overview/PeriodPill.h"
#include "sync/SyncController.h"
#include "support/DonutSlicePoint.h"
#include "ui/widgets/Donut.h"
#include "ui/widgets/HoverKey.h"
#include "ui/widgets/NumberRoll.h"

#include <QAbstractButton>
#include <QApplication>
#include <QClipboard>
#include <QFile>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QPointer>
#include <QScopeGuard>
#include <QScreen>
#include <QSet>
#include <QScrollArea>
#include <QTemporaryDir>
#include <QTest>

#include <algorithm>
#include <cmath>
#include <numbers>

namespace qf::test {

namespace {

// Ends the route when no app offered what it goes through: every data set the test runs on
// offers every route, so one that went away is a failure.
#define QF_OFFERED(found, what)                                                                        \
    do {                                                                                               \
        if (!(found))                                                                                  \
            FAIL() << "no app offers " << QString(what).toStdString();                                \
    } while (false)

// A new derived value while the overview shows, as a sync's recompute publishes one: the page is
// built anew under the pointer. Returns once the new page shows.
void publishNewValue(ClickDriver& d)
{
    const OverviewView* overview = d.dashboard() ? d.dashboard()->overview() : nullptr;
    ASSERT_NE(overview, nullptr) << "a new value is published while the overview shows";
    const QPointer<QWidget> page = overview->page();
    SyncController& controller = d.app().controller();
    Derived value = controller.d();
    // Every app's proceeds grow alike: the shares and ranks stay.
    for (PortfolioOverview& period : value.overviews) {
        for (auto& app : period.apps)
            app.proceeds *= 1.01;
    }
    controller.setD(value);
    ASSERT_TRUE(d.waitFor([&] {
        const OverviewView* now = d.dashboard() ? d.dashboard()->overview() : nullptr;
        return now && now->page() && now->page() != page.data() && now->page()->isVisible();
    })) << "the overview was not built anew for the new value";
}

QAbstractButton* sidebarRow(ClickDriver& d, const QString& appleID)
{
    QWidget* sidebar = d.one(QStringLiteral("sidebar"));
    return qobject_cast<QAbstractButton*>(d.labelled(QStringLiteral("appRow"), d.appName(appleID), sidebar));
}

void openApp(ClickDriver& d, const QString& appleID, std::optional<AppTab> tab = std::nullopt)
{
    d.click(sidebarRow(d, appleID));
    ASSERT_TRUE(d.showsApp(appleID));
    if (!tab)
        return;
    d.click(d.one(QStringLiteral("tab.") + rawValue(*tab)));
    ASSERT_TRUE(d.showsApp(appleID, *tab));
}

void backToPortfolio(ClickDriver& d)
{
    d.press(Qt::Key_BracketLeft, Qt::ControlModifier);
    ASSERT_TRUE(d.showsPortfolio());
}

// The apps named on screen by widgets of that object name, whose accessible names start with the
// app's name followed by `separator`, in screen order.
QList<QPair<QString, QWidget*>> namedRows(ClickDriver& d, const QString& objectName, const QString& separator,
                                          const QWidget* root)
{
    QList<QPair<QString, QWidget*>> rows;
    for (QWidget* row : d.shown(objectName, root)) {
        for (const QString& id : d.appIDs()) {
            if (row->accessibleName().startsWith(d.appName(id) + separator))
                rows.append({id, row});
        }
    }
    return rows;
}

void clickEachNamedRow(ClickDriver& d, const QString& objectName, const QString& separator, const QString& within)
{
    const auto rowsNow = [&] {
        const QWidget* root = d.only(within);
        return root ? namedRows(d, objectName, separator, root) : QList<QPair<QString, QWidget*>>();
    };
    QStringList apps;
    for (const auto& [id, row] : rowsNow())
        apps.append(id);
    QF_OFFERED(!apps.isEmpty(), objectName);
    for (const QString& id : apps) {
        // The overview is built afresh on the way back, so each row is looked up again.
        const auto rowNow = [&]() -> QWidget* {
            for (const auto& [rowApp, widget] : rowsNow()) {
                if (rowApp == id)
                    return widget;
            }
            return nullptr;
        };
        ASSERT_TRUE(d.waitFor([&] { return rowNow() != nullptr; })) << objectName.toStdString();
        const QPoint at(8, rowNow()->height() / 2);
        d.hover(rowNow(), at);
        ASSERT_NO_FATAL_FAILURE(publishNewValue(d));
        ASSERT_NO_FATAL_FAILURE(d.click(rowNow, at));
        ASSERT_TRUE(d.showsApp(id, AppTab::lifetime)) << "from " << objectName.toStdString();
        backToPortfolio(d);
    }
}

// Sorts the sidebar's apps through the menu of its sort button, as the user does.
void sortSidebar(ClickDriver& d, AppOrder order)
{
    auto* button = d.one<SortMenuButton>(QStringLiteral("sortMenuButton"), d.one(QStringLiteral("sidebar")));
    ASSERT_NE(button, nullptr);
    d.click(button);
    QMenu* menu = button->menu();
    ASSERT_TRUE(d.waitFor([&] { return menu->isVisible(); })) << "the sort button opened no menu";
    QAction* item = nullptr;
    for (QAction* action : menu->actions()) {
        if (action->text() == rawValue(order))
            item = action;
    }
    ASSERT_NE(item, nullptr) << "the sort menu offers no " << rawValue(order).toStdString();
    d.click(menu, menu->actionGeometry(item).center());
    const QString now = QStringLiteral("Sort apps, now by ") + rawValue(order).toLower();
    ASSERT_TRUE(d.waitFor([&] { return !menu->isVisible() && button->accessibleName() == now; }))
        << "the sort button reads \"" << button->accessibleName().toStdString() << "\" after a click on "
        << rawValue(order).toStdString();
}

// In every order of the sidebar, each row opens the app it names.
void sidebarApps(ClickDriver& d)
{
    // A data set's own figures may rank its apps as their names do in every order: a value
    // whose downloads rank them the other way round makes the Downloads order differ.
    ASSERT_NO_FATAL_FAILURE(sortSidebar(d, AppOrder::name));
    const QStringList byName = d.appIDs();
    SyncController& controller = d.app().controller();
    Derived value = controller.d();
    QHash<QString, double> downloads;
    for (qsizetype i = 0; i < byName.size(); ++i)
        downloads.insert(byName[i], double(i + 1));
    value.orderValues[AppOrder::downloads] = downloads;
    controller.setD(value);
    ASSERT_TRUE(d.waitUntilIdle());
    // Two orders that differ can't both be the stored one: a row taken at its stored place
    // opens another app in one of them at least.
    QSet<QStringList> orders;
    for (const AppOrder order : allAppOrders()) {
        ASSERT_NO_FATAL_FAILURE(sortSidebar(d, order));
        const QStringList shown = d.appIDs();
        ASSERT_GE(shown.size(), 2);
        orders.insert(shown);
        for (const QString& id : shown) {
            d.click(sidebarRow(d, id));
            ASSERT_TRUE(d.showsApp(id)) << "from its row in the sidebar sorted by " << rawValue(order).toStdString()
                                        << ", shown as " << shown.indexOf(id) + 1 << " of " << shown.size();
            d.click(d.one(QStringLiteral("portfolioRow")));
            ASSERT_TRUE(d.showsPortfolio());
        }
    }
    if (orders.size() < 2) {
        QStringList names;
        for (const QString& id : *orders.begin())
            names << d.appName(id);
        FAIL() << "every sort order showed the apps as " << names.join(QStringLiteral(", ")).toStdString()
               << ": no click tells a sorted row from a stored one";
    }
}

// A new value while an app's page shows, its lifetime downloads grown: the page shows them.
void newValueOnAppPages(ClickDriver& d)
{
    bool offered = false;
    for (const QString& id : d.appIDs()) {
        openApp(d, id, AppTab::lifetime);
        ASSERT_TRUE(d.waitUntilIdle());
        const auto sentence = [&] {
            const auto* label = d.only<QLabel>(QStringLiteral("lifetimeFirstSentence"));
            return label ? label->text() : QString();
        };
        SyncController& controller = d.app().controller();
        Derived value = controller.d();
        if (sentence().isEmpty() || !value.lifetime.contains(id))
            continue;
        offered = true;
        const qint64 downloads = value.lifetime[id].downloads + 1000;
        value.lifetime[id].downloads = downloads;
        const QString expected = groupedWholeNumber(downloads) + QStringLiteral(" first-time downloads");
        controller.setD(value);
        ASSERT_TRUE(d.waitFor([&] { return sentence().contains(expected); }))
            << "a new value with " << expected.toStdString() << " came while the page of "
            << d.appName(id).toStdString() << " showed; it still reads \"" << sentence().toStdString() << "\"";
        ASSERT_TRUE(d.showsApp(id, AppTab::lifetime));
    }
    QF_OFFERED(offered, "a Lifetime page with figures");
}

void appsTableRows(ClickDriver& d)
{
    clickEachNamedRow(d, QStringLiteral("appRow"), QStringLiteral(", "), QStringLiteral("appsTable"));
}

// Each sortable head ranks the table by its column; the App head puts the names in order.
void appsTableHeads(ClickDriver& d)
{
    const auto heads = [&] {
        const QWidget* table = d.only(QStringLiteral("appsTable"));
        return table ? d.shown<QAbstractButton>(QStringLiteral("sortHead"), table) : QList<QAbstractButton*>();
    };
    const auto head = [&](const QString& title) -> QAbstractButton* {
        for (QAbstractButton* button : heads()) {
            if (button->accessibleName() == title)
                return button;
        }
        return nullptr;
    };
    QStringList titles;
    for (QAbstractButton* button : heads())
        titles.append(button->accessibleName());
    QF_OFFERED(titles.size() >= 2, "the apps table's heads");
    for (const QString& title : titles) {
        ASSERT_NO_FATAL_FAILURE(d.click([&]() -> QWidget* { return head(title); }));
        ASSERT_TRUE(d.waitFor([&] { return head(title) && head(title)->isChecked(); }))
            << "\"" << title.toStdString() << "\" did not become the ranking; the checked heads: " << [&] {
                   QStringList checked;
                   for (QAbstractButton* button : heads())
                       checked.append(button->accessibleName() + (button->isChecked() ? "*" : ""));
                   return checked.join(QStringLiteral(", ")).toStdString();
               }();
        for (QAbstractButton* other : heads())
            EXPECT_TRUE(other->accessibleName() == title || !other->isChecked()) << other->accessibleName().toStdString();
        if (title != QStringLiteral("App"))
            continue;
        QMap<int, QString> byTop;
        for (const auto& [id, row] : namedRows(d, QStringLiteral("appRow"), QStringLiteral(", "),
                                              d.only(QStringLiteral("appsTable"))))
            byTop.insert(row->mapTo(row->window(), QPoint()).y(), d.appName(id));
        QStringList sorted = byTop.values();
        std::sort(sorted.begin(), sorted.end());
        EXPECT_EQ(byTop.values(), sorted) << "the App head did not put the names in order";
    }
    ASSERT_TRUE(d.showsPortfolio());
}

void shareLegendRows(ClickDriver& d)
{
    clickEachNamedRow(d, QStringLiteral("sliceLegendRow"), QStringLiteral(" "), QStringLiteral("overviewBody"));
}

std::optional<QPoint> slicePoint(const Donut& donut, const QString& key)
{
    return test::donutSlicePoint(donut, key, donut.sizeHint().width());
}

void shareDonutSlices(ClickDriver& d)
{
    const auto donutNow = [&]() -> Donut* {
        QWidget* tile = d.only(QStringLiteral("shareTile"));
        return tile ? tile->findChild<Donut*>() : nullptr;
    };
    // Without every sale in the base currency there are no shares to draw.
    QF_OFFERED(!d.shown(QStringLiteral("shareTile")).isEmpty(), "the share of proceeds");
    Donut* donut = donutNow();
    ASSERT_NE(donut, nullptr);
    QStringList apps;
    for (const QString& id : d.appIDs()) {
        if (slicePoint(*donut, d.appName(id)))
            apps.append(id);
    }
    QF_OFFERED(!apps.isEmpty(), "a slice of the share donut");
    for (const QString& id : apps) {
        donut = donutNow();
        ASSERT_NE(donut, nullptr);
        const QString name = d.appName(id);
        const QPoint at = *slicePoint(*donut, name);
        // Pointed at, the slice lights up; new data then builds the donut anew under the resting
        // pointer, lit nowhere, and the click follows at once.
        d.hover(donut, at);
        ASSERT_TRUE(d.waitFor([&] {
            const Donut* now = donutNow();
            return now && now->highlighted() == name;
        })) << "the pointer in the middle of the slice of " << name.toStdString() << " lit "
            << (donutNow() && donutNow()->highlighted() ? donutNow()->highlighted()->toStdString() : std::string("nothing"));
        ASSERT_NO_FATAL_FAILURE(publishNewValue(d));
        ASSERT_NO_FATAL_FAILURE(d.click([&]() -> QWidget* { return donutNow(); }, at));
        ASSERT_TRUE(d.showsApp(id, AppTab::lifetime)) << "from the donut";
        backToPortfolio(d);
    }
}

void backAndForward(ClickDriver& d)
{
    const QStringList apps = d.appIDs();
    ASSERT_GE(apps.size(), 2);
    openApp(d, apps[0]);
    openApp(d, apps[1], AppTab::summary);
    d.press(Qt::Key_BracketLeft, Qt::ControlModifier);
    ASSERT_TRUE(d.showsApp(apps[1], AppTab::lifetime));
    d.press(Qt::Key_BracketLeft, Qt::ControlModifier);
    ASSERT_TRUE(d.showsApp(apps[0]));
    d.press(Qt::Key_BracketLeft, Qt::ControlModifier);
    ASSERT_TRUE(d.showsPortfolio());
    d.press(Qt::Key_BracketRight, Qt::ControlModifier);
    ASSERT_TRUE(d.showsApp(apps[0]));
    d.press(Qt::Key_BracketRight, Qt::ControlModifier);
    d.press(Qt::Key_BracketRight, Qt::ControlModifier);
    ASSERT_TRUE(d.showsApp(apps[1], AppTab::summary));
}

// The figures of the tiles under `holder`, by tile and figure, as they end once rolled.
QMap<QString, QString> tileFigures(const QWidget* holder)
{
    QMap<QString, QString> figures;
    for (const QLabel* label : holder->findChildren<QLabel*>()) {
        const NumberRoll* roll = NumberRoll::find(label);
        const QWidget* card = label->parentWidget();
        while (card && card->objectName() != QStringLiteral("kpiTile"))
            card = card->parentWidget();
        if (roll && card)
            figures.insert(card->accessibleName() + QStringLiteral(" · ") + label->objectName(), roll->finalText());
    }
    return figures;
}

// The figures the period's tiles of the current value show.
QMap<QString, QString> expectedTileFigures(ClickDriver& d, Period period)
{
    const Derived& value = d.app().controller().d();
    QWidget holder;
    HoverKey hovered;
    const Rows<TrackedApp> apps = d.state().apps();
    for (QWidget* tile : kpiTiles(value.overviews.value(period), TileInputs{apps, value.milestones.next, &hovered, {}}))
        tile->setParent(&holder);
    return tileFigures(&holder);
}

std::string figuresText(const QMap<QString, QString>& figures)
{
    QStringList lines;
    for (auto it = figures.cbegin(); it != figures.cend(); ++it)
        lines.append(it.key() + QStringLiteral(": ") + it.value());
    return lines.join(QStringLiteral("; ")).toStdString();
}

void periodPill(ClickDriver& d)
{
    QSet<QString> distinct;
    for (const PeriodChoice& choice : periodChoices()) {
        const QMap<QString, QString> expected = expectedTileFigures(d, choice.period);
        distinct.insert(QString::fromStdString(figuresText(expected)));
        auto* pill = d.one<PeriodPill>(QStringLiteral("periodPill"));
        ASSERT_NE(pill, nullptr);
        d.click(pill->segment(choice.period));
        // The capsule settles under the picked choice, on a portfolio that is still shown.
        ASSERT_TRUE(d.waitFor([&] {
            auto* now = d.only<PeriodPill>(QStringLiteral("periodPill"));
            return now && now->selection() == choice.period && !now->sliding() &&
                   now->segment(choice.period)->geometry().contains(now->capsule().center().toPoint());
        })) << choice.longLabel.toStdString();
        ASSERT_TRUE(d.showsPortfolio());
        // The tiles show the picked period's figures, not only the pill.
        const auto shownFigures = [&] {
            const QWidget* tiles = d.only(QStringLiteral("kpiGrid"));
            return tiles ? tileFigures(tiles) : QMap<QString, QString>();
        };
        ASSERT_TRUE(d.waitFor([&] { return shownFigures() == expected; }))
            << choice.longLabel.toStdString() << " picked, the tiles show " << figuresText(shownFigures())
            << "\n  where the period's figures are " << figuresText(expected);
    }
    QF_OFFERED(distinct.size() >= 2, "periods with different figures");
}

// Rows the table lists for a value: the apps and as many more that sold in the period (apps
// taken off the store since, say), so that the page for a new value is made over many turns.
constexpr int kRetiredApps = 84;
const QString kRetiredName = QStringLiteral("Retired App ");

// The current value grown a little, its every period listing the retired apps too.
Derived longTableValue(ClickDriver& d)
{
    Derived value = d.app().controller().d();
    for (PortfolioOverview& period : value.overviews) {
        if (period.apps.isEmpty())
            continue;
        const bool listed = std::any_of(period.apps.cbegin(), period.apps.cend(),
                                        [](const auto& row) { return row.name.startsWith(kRetiredName); });
        for (auto& row : period.apps)
            row.proceeds *= 1.01;
        if (listed)
            continue;
        const PortfolioOverview::AppRow model = period.apps.last();
        for (int i = 0; i < kRetiredApps; ++i) {
            PortfolioOverview::AppRow row;
            row.id = QString::number(8700000001LL + i);
            row.name = kRetiredName + QString::number(i + 1);
            row.downloads = i % 7;
            row.proceeds = (i % 5) * 0.7;
            row.rating = model.rating;
            period.apps.append(row);
        }
    }
    return value;
}

// How many rows the shown apps table lists.
qsizetype tableRows(ClickDriver& d)
{
    const QWidget* table = d.only(QStringLiteral("appsTable"));
    return table ? d.shown(QStringLiteral("appRow"), table).size() : 0;
}

// Notes whether the page for new data was still being made when the press reached the widget.
class PressDuringBuild : public QObject
{
public:
    PressDuringBuild(QWidget* widget, const OverviewView* overview) : m_overview(overview)
    {
        widget->installEventFilter(this);
    }
    std::optional<bool> building() const { return m_building; }

protected:
    bool eventFilter(QObject*, QEvent* event) override
    {
        if (event->type() == QEvent::MouseButtonPress && !m_building)
            m_building = m_overview && m_overview->makingNextPage();
        return false;
    }

private:
    const OverviewView* m_overview; // alive until the press at least
    std::optional<bool> m_building;
};

// With the pointer resting on a widget of the page shown, a new value starts the page for it,
// made a part per turn; the widget is clicked while the old page still shows.
void clickDuringBuild(ClickDriver& d, const std::function<QWidget*()>& find, QPoint at, const char* what)
{
    QWidget* target = find();
    QF_OFFERED(target, what);
    d.hover(target, at);
    const OverviewView* overview = d.dashboard()->overview();
    ASSERT_NE(overview, nullptr);
    d.app().controller().setD(longTableValue(d));
    ASSERT_TRUE(d.waitFor([&] { return overview->makingNextPage(); }))
        << "a new value listing " << d.app().controller().d().overviews.value(overview->period()).apps.size()
        << " apps was not made in turns; the overview lists "
        << overview->inputs().overviews.value(overview->period()).apps.size();
    target = find();
    ASSERT_NE(target, nullptr) << what << " went away while the new page was made";
    const PressDuringBuild watch(target, overview);
    ASSERT_NO_FATAL_FAILURE(d.click(target, at));
    ASSERT_TRUE(watch.building().has_value()) << "the press never reached " << what;
    ASSERT_TRUE(*watch.building()) << "the page for the new value was whole before the press on " << what;
}

// The overview of a table longer than a turn makes: a new value is made over several turns while
// the page shown stays, and the pointer clicks that page meanwhile: its period pill, a ranking
// head and an app's row, which hides and retires the overview in the middle of the build.
void longTableBuiltInTurns(ClickDriver& d)
{
    const auto overviewNow = [&] { return d.dashboard() ? d.dashboard()->overview() : nullptr; };
    const auto whole = [&](Period period) {
        const qsizetype rows = d.app().controller().d().overviews.value(period).apps.size();
        return d.waitFor([&] {
            const OverviewView* overview = overviewNow();
            return overview && !overview->makingNextPage() && d.showsOverview() && tableRows(d) == rows;
        }, 30000);
    };
    d.app().controller().setD(longTableValue(d));
    ASSERT_TRUE(overviewNow());
    ASSERT_TRUE(whole(overviewNow()->period()))
        << "the long table never showed whole: " << tableRows(d) << " rows of "
        << d.app().controller().d().overviews.value(overviewNow()->period()).apps.size();

    // The pill: the pick finishes the page for the new value and shows the period on it.
    Period picked = overviewNow()->period();
    for (const PeriodChoice& choice : periodChoices()) {
        if (choice.period != picked && !d.app().controller().d().overviews.value(choice.period).apps.isEmpty()) {
            picked = choice.period;
            break;
        }
    }
    const auto segment = [&]() -> QWidget* {
        auto* pill = d.only<PeriodPill>(QStringLiteral("periodPill"));
        return pill ? pill->segment(picked) : nullptr;
    };
    ASSERT_NO_FATAL_FAILURE(clickDuringBuild(d, segment, segment() ? segment()->rect().center() : QPoint(),
                                             "the pill of the page shown"));
    ASSERT_TRUE(whole(picked)) << "after a pick during the build the table lists " << tableRows(d) << " rows";
    ASSERT_TRUE(d.waitFor([&] {
        const auto* pill = d.only<PeriodPill>(QStringLiteral("periodPill"));
        return pill && pill->selection() == picked;
    })) << "the period picked during the build is not the one shown";
    const QMap<QString, QString> expected = expectedTileFigures(d, picked);
    const auto shownFigures = [&] {
        const QWidget* tiles = d.only(QStringLiteral("kpiGrid"));
        return tiles ? tileFigures(tiles) : QMap<QString, QString>();
    };
    ASSERT_TRUE(d.waitFor([&] { return shownFigures() == expected; }))
        << "after a pick during the build the tiles show " << figuresText(shownFigures()) << "\n  where they are "
        << figuresText(expected);

    // A ranking head: the new page shows whole, ranked by it.
    const auto head = [&]() -> QWidget* {
        const QWidget* table = d.only(QStringLiteral("appsTable"));
        for (QAbstractButton* button : table ? d.shown<QAbstractButton>(QStringLiteral("sortHead"), table)
                                             : QList<QAbstractButton*>()) {
            if (button->accessibleName() == QStringLiteral("App"))
                return button;
        }
        return nullptr;
    };
    ASSERT_NO_FATAL_FAILURE(clickDuringBuild(d, head, head() ? head()->rect().center() : QPoint(),
                                             "the App head of the page shown"));
    ASSERT_TRUE(whole(picked)) << "after a head's click during the build the table lists " << tableRows(d) << " rows";
    ASSERT_TRUE(d.waitFor([&] {
        const auto* button = qobject_cast<QAbstractButton*>(head());
        return button && button->isChecked();
    })) << "the head clicked during the build is not the ranking of the page shown";

    // An app's row: its page replaces the overview while the overview's next page is made.
    QString app;
    const auto row = [&]() -> QWidget* {
        const QWidget* table = d.only(QStringLiteral("appsTable"));
        if (!table)
            return nullptr;
        for (const auto& [id, widget] : namedRows(d, QStringLiteral("appRow"), QStringLiteral(", "), table)) {
            if (app.isEmpty() || app == id) {
                app = id;
                return widget;
            }
        }
        return nullptr;
    };
    QWidget* first = row();
    ASSERT_NO_FATAL_FAILURE(clickDuringBuild(d, row, first ? QPoint(8, first->height() / 2) : QPoint(),
                                             "an app's row of the page shown"));
    ASSERT_TRUE(d.showsApp(app, AppTab::lifetime)) << "from its row clicked during the build";
    backToPortfolio(d);
    ASSERT_TRUE(whole(picked)) << "back on the portfolio the table lists " << tableRows(d) << " rows";
}

void everyTab(ClickDriver& d)
{
    for (const QString& id : d.appIDs()) {
        for (AppTab tab : allAppTabs())
            openApp(d, id, tab);
        // The tab already shown, clicked again, stays the one selected.
        d.click(d.one(QStringLiteral("tab.") + rawValue(allAppTabs().last())));
        ASSERT_TRUE(d.showsApp(id, allAppTabs().last()));
    }
}

void releaseStripMarks(ClickDriver& d)
{
    bool offered = false;
    for (const QString& id : d.appIDs()) {
        openApp(d, id, AppTab::summary);
        for (const ReleaseEvent& event : d.appPage()->events()) {
            auto* strip = d.one<ReleaseStrip>(QStringLiteral("releaseStrip"));
            ASSERT_NE(strip, nullptr);
            const std::optional<QPointF> at = strip->markCentre(event.id);
            if (!at)
                continue;
            offered = true;
            d.click(strip, at->toPoint());
            ASSERT_TRUE(d.waitFor([&] {
                auto* now = d.only<ReleaseStrip>(QStringLiteral("releaseStrip"));
                return now && now->pickedID() == event.id;
            })) << event.version.toStdString();
            ASSERT_TRUE(d.showsApp(id, AppTab::summary));
        }
    }
    QF_OFFERED(offered, "a release on the strip");
}

// Clicks each button of that name on the app's tab, one after another, and checks the tab and
// release it leads to.
void clickEachRelease(ClickDriver& d, AppTab from, const QString& objectName, AppTab to)
{
    bool offered = false;
    for (const QString& id : d.appIDs()) {
        openApp(d, id, from);
        QStringList versions;
        for (QAbstractButton* button : d.shown<QAbstractButton>(objectName)) {
            if (button->isEnabled())
                versions.append(button->text());
        }
        for (const QString& version : versions) {
            if (d.shownTab() != from)
                d.click(d.one(QStringLiteral("tab.") + rawValue(from)));
            ASSERT_TRUE(d.waitFor([&] { return d.labelled(objectName, version) != nullptr; }))
                << "no " << objectName.toStdString() << " " << version.toStdString() << " on "
                << (d.shownTab() ? rawValue(*d.shownTab()).toStdString() : std::string("no tab")) << " among "
                << [&] {
                       QStringList texts;
                       for (QAbstractButton* button : d.shown<QAbstractButton>(objectName))
                           texts.append(button->text());
                       return texts.join(u' ').toStdString();
                   }();
            d.click([&] { return d.labelled(objectName, version); });
            offered = true;
            ASSERT_TRUE(d.showsApp(id, to));
            ASSERT_TRUE(d.waitFor([&] {
                const AppPage* page = d.appPage();
                const std::optional<ReleaseEvent> picked = page ? page->pickedEvent() : std::nullopt;
                auto* strip = d.only<ReleaseStrip>(QStringLiteral("releaseStrip"));
                return picked && version.contains(picked->version) && strip && strip->pickedID() == picked->id;
            })) << "release " << version.toStdString() << ", the page shows "
                << (d.appPage() && d.appPage()->pickedEvent() ? d.appPage()->pickedEvent()->version.toStdString() : "none")
                << " on the strip " << (d.only<ReleaseStrip>(QStringLiteral("releaseStrip"))
                                            ? d.only<ReleaseStrip>(QStringLiteral("releaseStrip"))->pickedID().toStdString()
                                            : "none");
        }
    }
    QF_OFFERED(offered, objectName);
}

void lifetimeReleases(ClickDriver& d)
{
    clickEachRelease(d, AppTab::lifetime, QStringLiteral("releaseVersion"), AppTab::summary);
}

void usageVersions(ClickDriver& d)
{
    clickEachRelease(d, AppTab::usage, QStringLiteral("usageVersion"), AppTab::usage);
}

void seeAllSuggestions(ClickDriver& d)
{
    bool offered = false;
    for (const QString& id : d.appIDs()) {
        openApp(d, id, AppTab::summary);
        if (d.shown(QStringLiteral("seeAllSuggestions")).isEmpty())
            continue;
        offered = true;
        d.click([&] { return d.only(QStringLiteral("seeAllSuggestions")); });
        ASSERT_TRUE(d.showsApp(id, AppTab::suggestions));
    }
    QF_OFFERED(offered, "\"See all\"");
}

enum class CloseBy { done, escape, ctrlW };

const char* closeName(CloseBy how)
{
    return how == CloseBy::done ? "Done" : how == CloseBy::escape ? "Escape" : "Ctrl+W";
}

// Closes a sheet or window as the user does: with its Done button, or with a key once it has
// the focus. Then waits until no shown window of that name is left.
void closeWindow(ClickDriver& d, QWidget* window, CloseBy how)
{
    const QString name = window->objectName();
    if (how == CloseBy::done) {
        d.click(d.one(QStringLiteral("doneButton"), window));
    } else {
        window->activateWindow();
        d.waitFor([&] { return QApplication::activeWindow() == window; }, 2000);
        if (how == CloseBy::escape) {
            // A field typed in takes the first Escape: a search is cleared, any other field left.
            auto* field = qobject_cast<QLineEdit*>(window->focusWidget());
            if (field && (field->isModified() || (field->isClearButtonEnabled() && !field->text().isEmpty()))) {
                d.press(Qt::Key_Escape);
                QCoreApplication::processEvents();
                ASSERT_NE(d.topLevel(name), nullptr) << name.toStdString() << " closed by the Escape its field took";
            }
            d.press(Qt::Key_Escape);
        } else {
            d.press(Qt::Key_W, Qt::ControlModifier);
        }
    }
    ASSERT_TRUE(d.waitFor([&] { return d.topLevel(name) == nullptr; }))
        << name.toStdString() << " still open after " << closeName(how);
    // What closes the sheet or window leaves the main window open.
    ASSERT_TRUE(d.window() && d.window()->isVisible() && d.dashboard())
        << closeName(how) << " in " << name.toStdString() << " closed the main window";
}

// Opens the sheet with the first button of that name on any app's Lifetime tab; null without one.
QWidget* openSheet(ClickDriver& d, const QStringList& buttonNames, const QString& sheetName, QString& app)
{
    for (const QString& id : d.appIDs()) {
        openApp(d, id, AppTab::lifetime);
        // The page as the app's current value builds it.
        if (!d.waitUntilIdle())
            ADD_FAILURE() << "the application stayed busy";
        for (const QString& name : buttonNames) {
            if (d.shown(name).isEmpty())
                continue;
            d.click([&] {
                const QList<QWidget*> buttons = d.shown(name);
                return buttons.isEmpty() ? nullptr : buttons.first();
            });
            app = id;
            if (!d.waitFor([&] { return d.topLevel(sheetName) != nullptr; }, 5000))
                ADD_FAILURE() << name.toStdString() << " opened no " << sheetName.toStdString();
            return d.topLevel(sheetName);
        }
    }
    return nullptr;
}

// Opens the sheet, works in it and closes it with Done; then again for Escape and for Ctrl+W.
void sheetRoute(ClickDriver& d, const QStringList& buttonNames, const QString& sheetName,
                const std::function<void(ClickDriver&, QWidget*)>& work)
{
    for (const CloseBy how : {CloseBy::done, CloseBy::escape, CloseBy::ctrlW}) {
        QString app;
        QWidget* sheet = openSheet(d, buttonNames, sheetName, app);
        QF_OFFERED(sheet, sheetName + QStringLiteral(" to close with ") + QLatin1String(closeName(how)));
        ASSERT_TRUE(sheet->isModal() || sheet->windowModality() != Qt::NonModal);
        if (work)
            work(d, sheet);
        ASSERT_NO_FATAL_FAILURE(closeWindow(d, sheet, how));
        ASSERT_TRUE(d.showsApp(app, AppTab::lifetime));
    }
}

void reviewSheet(ClickDriver& d)
{
    sheetRoute(d, {QStringLiteral("allReviews"), QStringLiteral("countryWritten")}, QStringLiteral("reviewSheet"),
               [](ClickDriver& driver, QWidget* sheet) {
                   driver.type(driver.one(QStringLiteral("searchField"), sheet), QStringLiteral("zqxv"));
                   ASSERT_TRUE(driver.waitFor([&] {
                       const QList<QWidget*> placeholders = driver.shown(QStringLiteral("searchPlaceholder"), sheet);
                       if (placeholders.isEmpty())
                           return false;
                       const auto* title = placeholders.first()->findChild<QLabel*>(QStringLiteral("emptyStateTitle"));
                       return title && title->text().contains(QStringLiteral("\u201Czqxv\u201D"));
                   })) << "no \"No results\" for a search that matches nothing";
               });
}

void marketsSheet(ClickDriver& d)
{
    sheetRoute(d, {QStringLiteral("allCountries")}, QStringLiteral("marketsSheet"), {});
}

QWidget* openSettings(ClickDriver& d)
{
    d.press(Qt::Key_Comma, Qt::ControlModifier);
    if (!d.waitFor([&] { return d.topLevel(QStringLiteral("settings")) != nullptr; }, 5000))
        ADD_FAILURE() << "Ctrl+, opened no Settings window";
    return d.topLevel(QStringLiteral("settings"));
}

void settingsPanes(ClickDriver& d)
{
    QWidget* settings = openSettings(d);
    ASSERT_NE(settings, nullptr);
    QStringList panes;
    for (QWidget* row : settings->findChildren<QWidget*>()) {
        if (row->objectName().startsWith(QStringLiteral("pane:")))
            panes.append(row->objectName());
    }
    ASSERT_GE(panes.size(), 2);
    // Each pane and back to the first, so that the first is also shown after a swap.
    panes.append(panes.first());
    for (const QString& pane : panes) {
        d.click(d.one(pane, settings));
        const QString title = pane.mid(5);
        ASSERT_TRUE(d.waitFor([&] { return settings->windowTitle() == title; }))
            << "the Settings window shows \"" << settings->windowTitle().toStdString() << "\", not " << title.toStdString();
        ASSERT_NE(d.one(QStringLiteral("pane"), settings), nullptr);
    }
}

// Settings opens centred over the main window with the focus, and its keys close it.
void settingsKeys(ClickDriver& d)
{
    for (const CloseBy how : {CloseBy::escape, CloseBy::ctrlW}) {
        QWidget* settings = openSettings(d);
        ASSERT_NE(settings, nullptr);
        ASSERT_TRUE(d.waitFor([&] { return QApplication::activeWindow() == settings; }))
            << "Settings opened without the focus";
        const QPoint off = settings->frameGeometry().center() - d.window()->frameGeometry().center();
        EXPECT_LE(off.manhattanLength(), 4) << "Settings opened " << off.x() << ", " << off.y()
                                            << " away from the main window's centre";
        ASSERT_NO_FATAL_FAILURE(closeWindow(d, settings, how));
        ASSERT_TRUE(d.showsPortfolio());
    }
}

// The sync details open beside the footer while the pointer is on it and close once it has
// left; a click on the footer keeps them open until another click on it. (Staying open under
// the pointer is left to the footer's own test: the offscreen platform hands the pointer to the
// main window under them.)
void syncDetails(ClickDriver& d)
{
    QWidget* footer = d.one(QStringLiteral("syncFooter"), d.one(QStringLiteral("sidebar")));
    ASSERT_NE(footer, nullptr);
    const QPoint onFooter(40, footer->height() / 2);
    const auto details = [&] { return d.topLevel(QStringLiteral("syncDetails")); };
    const auto leave = [&] {
        d.hover(d.window(), d.window()->rect().center());
        ASSERT_TRUE(d.waitFor([&] { return details() == nullptr; }))
            << "the sync details stayed open after the pointer left";
    };

    d.hover(footer, onFooter);
    ASSERT_TRUE(d.waitFor([&] { return details() != nullptr; })) << "pointing at the footer showed no details";
    QWidget* popover = details();
    const QRect line(footer->mapToGlobal(QPoint()), footer->size());
    const QRect shown = popover->frameGeometry();
    // On the footer's trailing side, next to it, and level with it.
    EXPECT_GT(shown.left(), line.right());
    EXPECT_LE(shown.left() - line.right(), 16) << "the details open " << shown.left() - line.right()
                                                << " px right of the footer";
    EXPECT_TRUE(shown.top() <= line.bottom() && shown.bottom() >= line.top())
        << "the details span " << shown.top() << ".." << shown.bottom() << ", the footer " << line.top() << ".."
        << line.bottom();
    auto* title = d.one<QLabel>(QStringLiteral("syncDetailsTitle"), popover);
    ASSERT_NE(title, nullptr);
    EXPECT_FALSE(title->text().isEmpty());
    if (d.app().controller().demo()) {
        EXPECT_EQ(title->text(), QStringLiteral("Demo data"));
    }

    ASSERT_NO_FATAL_FAILURE(leave());

    // Pointed at again, then clicked: the click keeps them open after the pointer leaves; the
    // next click on the footer closes them.
    d.hover(footer, onFooter);
    ASSERT_TRUE(d.waitFor([&] { return details() != nullptr; }));
    d.click(footer, onFooter);
    ASSERT_NE(details(), nullptr) << "the click on the footer closed the details the pointer opened";
    const auto* syncFooter = qobject_cast<SyncFooter*>(footer);
    ASSERT_NE(syncFooter, nullptr);
    EXPECT_TRUE(syncFooter->pinned()) << "the details would close when the pointer leaves";
    d.click(footer, onFooter);
    ASSERT_TRUE(d.waitFor([&] { return details() == nullptr; })) << "a second click left the details open";
    ASSERT_NO_FATAL_FAILURE(leave());
    ASSERT_TRUE(d.showsPortfolio());
}

// "Copy prompt for AI" on the first suggestion of the first app that has one.
void copyPrompt(ClickDriver& d)
{
    QClipboard* clipboard = QGuiApplication::clipboard();
    for (const QString& id : d.appIDs()) {
        openApp(d, id, AppTab::suggestions);
        const auto buttons = [&] { return d.shown<QAbstractButton>(QStringLiteral("copyPrompt")); };
        if (buttons().isEmpty())
            continue;
        for (QAbstractButton* button : buttons())
            ASSERT_EQ(button->text(), QStringLiteral("Copy prompt for AI"));
        clipboard->setText(QStringLiteral("before"));
        d.click([&]() -> QWidget* { return buttons().isEmpty() ? nullptr : buttons().first(); });
        // The card copied from reads "Copied", the others still offer their prompt.
        ASSERT_TRUE(d.waitFor([&] {
            return !buttons().isEmpty() && buttons().first()->text() == QStringLiteral("Copied");
        })) << "the button reads \"" << (buttons().isEmpty() ? "" : buttons().first()->text().toStdString())
                  << "\" after the copy";
        for (QAbstractButton* other : buttons().mid(1))
            EXPECT_EQ(other->text(), QStringLiteral("Copy prompt for AI"));
        const QString prompt = clipboard->text();
        EXPECT_NE(prompt, QStringLiteral("before"));
        EXPECT_TRUE(prompt.contains(d.appName(id))) << "the clipboard holds \"" << prompt.toStdString() << "\"";
        ASSERT_TRUE(d.showsApp(id, AppTab::suggestions));
        return;
    }
    QF_OFFERED(false, "\"Copy prompt for AI\"");
}

// Opens the turn-on sheet from the Acquisition tab of the first app that offers "Turn on…".
QWidget* openTurnOnSheet(ClickDriver& d)
{
    for (const QString& id : d.appIDs()) {
        if (d.shownApp() != id || d.shownTab() != AppTab::acquisition)
            openApp(d, id, AppTab::acquisition);
        if (d.shown(QStringLiteral("turnOnButton")).isEmpty())
            continue;
        d.click([&] { return d.only(QStringLiteral("turnOnButton")); });
        if (!d.waitFor([&] { return d.topLevel(QStringLiteral("turnOnSheet")) != nullptr; }, 5000))
            ADD_FAILURE() << "\"Turn on…\" opened no sheet";
        return d.topLevel(QStringLiteral("turnOnSheet"));
    }
    return nullptr;
}

void turnOnSheet(ClickDriver& d)
{
    QWidget* sheet = openTurnOnSheet(d);
    QF_OFFERED(sheet, "\"Turn on…\"");
    ASSERT_TRUE(d.waitFor([&] { return !d.shown(QStringLiteral("setUpButton"), sheet).isEmpty(); }));
    d.click(d.one(QStringLiteral("setUpButton"), sheet));
    ASSERT_TRUE(d.waitFor([&] { return !d.shown(QStringLiteral("revealButton"), sheet).isEmpty(); }));
    auto* reveal = qobject_cast<QAbstractButton*>(d.shown(QStringLiteral("revealButton"), sheet).first());
    ASSERT_EQ(reveal->text(), QStringLiteral("Show me how"));
    d.click(reveal);
    ASSERT_TRUE(d.waitFor([&] { return !d.shown(QStringLiteral("howLine"), sheet).isEmpty(); }))
        << "\"Show me how\" showed no steps";
    EXPECT_EQ(reveal->text(), QStringLiteral("Hide"));

    // The sheet stays on the screen and its body scrolls: the wheel brings "Check" into view.
    d.settle();
    const QRect screen = sheet->screen()->availableGeometry();
    EXPECT_TRUE(screen.contains(sheet->frameGeometry()))
        << "the sheet spans y " << sheet->frameGeometry().top() << ".." << sheet->frameGeometry().bottom()
        << " of a screen " << screen.height() << " px high";
    auto* scroll = d.one<QScrollArea>(QStringLiteral("turnOnScroll"), sheet);
    QWidget* check = d.one(QStringLiteral("checkButton"), sheet);
    ASSERT_TRUE(scroll && check);
    d.hover(check, check->rect().center());
    const QRect inView(check->mapTo(scroll->viewport(), QPoint()), check->size());
    EXPECT_TRUE(scroll->viewport()->rect().contains(inView))
        << "\"Check\" at y " << inView.top() << ".." << inView.bottom() << " of a view " << scroll->viewport()->height()
        << " px high";
    EXPECT_TRUE(screen.contains(QRect(check->mapToGlobal(QPoint()), check->size()))) << "\"Check\" is off the screen";
    EXPECT_TRUE(check->isEnabled());
    ASSERT_NO_FATAL_FAILURE(closeWindow(d, sheet, CloseBy::escape));

    sheet = openTurnOnSheet(d);
    ASSERT_NE(sheet, nullptr);
    ASSERT_NO_FATAL_FAILURE(closeWindow(d, sheet, CloseBy::ctrlW));
    EXPECT_EQ(d.shownTab(), AppTab::acquisition);
}

// With no browser or terminal to start, the sheet says so and offers the address and the
// command to copy.
void turnOnSheetWhenNothingStarts(ClickDriver& d)
{
    QTemporaryDir emptyBin;
    ASSERT_TRUE(emptyBin.isValid());
    const QByteArray path = qgetenv("PATH");
    const QByteArray browser = qgetenv("BROWSER");
    const QByteArray defaultBrowser = qgetenv("DEFAULT_BROWSER");
    const auto restore = qScopeGuard([&] {
        qputenv("PATH", path);
        qputenv("BROWSER", browser);
        qputenv("DEFAULT_BROWSER", defaultBrowser);
    });
    qputenv("PATH", QFile::encodeName(emptyBin.path()));
    qunsetenv("BROWSER");
    qunsetenv("DEFAULT_BROWSER");

    QWidget* sheet = openTurnOnSheet(d);
    QF_OFFERED(sheet, "\"Turn on…\"");
    ASSERT_TRUE(d.waitFor([&] { return !d.shown(QStringLiteral("setUpButton"), sheet).isEmpty(); }));
    d.click(d.one(QStringLiteral("setUpButton"), sheet));
    ASSERT_TRUE(d.waitFor([&] { return !d.shown(QStringLiteral("openTeamKeysButton"), sheet).isEmpty(); }));
    QClipboard* clipboard = QGuiApplication::clipboard();

    d.click(d.shown(QStringLiteral("openTeamKeysButton"), sheet).first());
    ASSERT_TRUE(d.waitFor([&] { return !d.shown(QStringLiteral("copyAddressButton"), sheet).isEmpty(); }))
        << "a link that could not open said nothing";
    auto* address = d.one<QLineEdit>(QStringLiteral("pageAddress"), sheet);
    ASSERT_NE(address, nullptr);
    clipboard->setText(QStringLiteral("before"));
    auto* copyAddress = qobject_cast<QAbstractButton*>(d.shown(QStringLiteral("copyAddressButton"), sheet).first());
    d.click(copyAddress);
    ASSERT_TRUE(d.waitFor([&] { return copyAddress->text() == QStringLiteral("Copied"); }));
    EXPECT_EQ(clipboard->text(), address->text());
    EXPECT_TRUE(address->text().startsWith(QStringLiteral("https://")));

    d.click(d.one(QStringLiteral("openTerminalButton"), sheet));
    ASSERT_TRUE(d.waitFor([&] { return !d.shown(QStringLiteral("terminalProblem"), sheet).isEmpty(); }))
        << "a terminal that could not start said nothing";
    clipboard->setText(QStringLiteral("before"));
    d.click(d.one(QStringLiteral("copyCommandButton"), sheet));
    ASSERT_TRUE(d.waitFor([&] { return clipboard->text() != QStringLiteral("before"); }))
        << "Copy command put nothing on the clipboard";
    ASSERT_NO_FATAL_FAILURE(closeWindow(d, sheet, CloseBy::escape));
}

} // namespace

const std::vector<ClickRoute>& dashboardRoutes()
{
    static const std::vector<ClickRoute> routes{
        {"SidebarApps", sidebarApps},
        {"AppsTableRows", appsTableRows},
        {"AppsTableHeads", appsTableHeads},
        {"ShareLegendRows", shareLegendRows},
        {"ShareDonutSlices", shareDonutSlices},
        {"BackAndForward", backAndForward},
        {"PeriodPill", periodPill},
        {"NewValueOnAppPages", newValueOnAppPages},
        {"LongTableBuiltInTurns", longTableBuiltInTurns},
        {"EveryTab", everyTab},
        {"ReleaseStripMarks", releaseStripMarks},
        {"LifetimeReleases", lifetimeReleases},
        {"UsageVersions", usageVersions},
        {"SeeAllSuggestions", seeAllSuggestions},
        {"ReviewSheet", reviewSheet},
        {"MarketsSheet", marketsSheet},
        {"SettingsPanes", settingsPanes},
        {"SettingsKeys", settingsKeys},
        {"SyncDetails", syncDetails},
        {"CopyPrompt", copyPrompt},
        {"TurnOnSheet", turnOnSheet},
        {"TurnOnSheetWhenNothingStarts", turnOnSheetWhenNothingStarts},
        // The window at its moments of change.
        {"SyncDetailsThroughASync", syncDetailsThroughASync},
        {"AppsTableAtTheFirstSize", appsTableAtTheFirstSize},
        {"LegendHoverReachesEveryCard", legendHoverReachesEveryCard},
    };
    return routes;
}

} // namespace qf::test
