#include "ClickDriver.h"

#include "app/Application.h"
#include "app/MainWindow.h"
#include "dashboard/AppPage.h"
#include "dashboard/DashboardState.h"
#include "dashboard/DashboardView.h"
#include "dashboard/TabBar.h"
#include "overview/OverviewView.h"

#include <QAbstractButton>
#include <QApplication>
#include <QElapsedTimer>
#include <QPointer>
#include <QScrollArea>
#include <QScrollBar>
#include <QTest>
#include <QWheelEvent>

#include <stdexcept>

namespace qf::test {

ClickDriver::ClickDriver(Application& app) : m_app(app) {}

MainWindow* ClickDriver::window() const
{
    return m_app.mainWindow();
}

DashboardView* ClickDriver::dashboard() const
{
    return window() ? window()->findChild<DashboardView*>() : nullptr;
}

DashboardState& ClickDriver::state() const
{
    DashboardView* view = dashboard();
    if (!view)
        throw std::logic_error("no dashboard on screen");
    return view->state();
}

AppPage* ClickDriver::appPage() const
{
    DashboardView* view = dashboard();
    AppPage* page = view ? view->appPage() : nullptr;
    return page && page->isVisible() ? page : nullptr;
}

QList<QWidget*> ClickDriver::shownWidgets(const QString& objectName, const QWidget* root) const
{
    QList<QWidget*> found;
    const QList<QWidget*> roots = root ? QList<QWidget*>{const_cast<QWidget*>(root)} : QApplication::topLevelWidgets();
    for (QWidget* top : roots) {
        if (!top->isVisible())
            continue;
        if (top->objectName() == objectName && !found.contains(top))
            found.append(top);
        // A dialog is a window of its own and a child of its owner's: it counts once.
        for (QWidget* widget : top->findChildren<QWidget*>(objectName)) {
            if (widget->isVisible() && !found.contains(widget))
                found.append(widget);
        }
    }
    return found;
}

QWidget* ClickDriver::labelled(const QString& objectName, const QString& name, const QWidget* root) const
{
    for (QWidget* widget : shownWidgets(objectName, root)) {
        const auto* button = qobject_cast<QAbstractButton*>(widget);
        if (widget->accessibleName() == name || (button && button->text() == name))
            return widget;
    }
    return nullptr;
}

QWidget* ClickDriver::topLevel(const QString& objectName) const
{
    for (QWidget* top : QApplication::topLevelWidgets()) {
        if (top->isVisible() && top->objectName() == objectName && top != window())
            return top;
    }
    return nullptr;
}

void ClickDriver::scrollIntoView(QWidget* target, QPoint at)
{
    const QPointer<QWidget> widget(target);
    // Innermost scroll area first: a row in a sideways scroller inside the page's own.
    QList<QPointer<QAbstractScrollArea>> areas;
    for (QWidget* up = target->parentWidget(); up; up = up->parentWidget()) {
        if (auto* area = qobject_cast<QAbstractScrollArea*>(up); area && area->viewport()->isAncestorOf(target))
            areas.append(area);
    }
    for (const QPointer<QAbstractScrollArea>& area : areas) {
        if (!widget || !area)
            return;
        QWidget* viewport = area->viewport();
        // A rebuild may take the page out of the view while it scrolls.
        for (int step = 0; step < 400 && widget && viewport->isAncestorOf(widget); ++step) {
            const QPoint inView = widget->mapTo(viewport, at);
            const int dy = inView.y() < 8 ? 1 : inView.y() > viewport->height() - 8 ? -1 : 0;
            const int dx = inView.x() < 8 ? 1 : inView.x() > viewport->width() - 8 ? -1 : 0;
            if (dx == 0 && dy == 0)
                break;
            const QPoint centre = viewport->rect().center();
            // A tilt of the wheel scrolls sideways.
            QWheelEvent wheel(centre, viewport->mapToGlobal(centre), QPoint(),
                              dy == 0 ? QPoint(120 * dx, 0) : QPoint(0, 120 * dy), Qt::NoButton, Qt::NoModifier,
                              Qt::NoScrollPhase, false);
            const int before = area->verticalScrollBar()->value() + area->horizontalScrollBar()->value();
            QApplication::sendEvent(viewport, &wheel);
            settle();
            if (!area)
                return;
            if (area->verticalScrollBar()->value() + area->horizontalScrollBar()->value() == before)
                break;
        }
    }
}

namespace {

QString labelOf(const QWidget* widget)
{
    const auto* button = qobject_cast<const QAbstractButton*>(widget);
    return !widget->accessibleName().isEmpty() ? widget->accessibleName() : button ? button->text() : QString();
}

} // namespace

std::function<QWidget*()> ClickDriver::locator(QWidget* widget) const
{
    // What the user sees of it: its name, its label and its place among the alike ones.
    const QString name = widget->objectName();
    const QString label = labelOf(widget);
    const QByteArray type = widget->metaObject()->className();
    const auto alike = [this, name, label, type] {
        QList<QWidget*> found;
        for (QWidget* candidate : shownWidgets(name, nullptr)) {
            if (labelOf(candidate) == label && type == candidate->metaObject()->className())
                found.append(candidate);
        }
        return found;
    };
    const qsizetype index = alike().indexOf(widget);
    return [alike, index]() -> QWidget* {
        const QList<QWidget*> found = alike();
        return index >= 0 && index < found.size() ? found[index] : nullptr;
    };
}

void ClickDriver::click(QWidget* widget, std::optional<QPoint> at)
{
    ASSERT_NE(widget, nullptr);
    ASSERT_TRUE(widget->isVisible()) << widget->objectName().toStdString() << " is hidden";
    click(locator(widget), at);
}

void ClickDriver::click(const std::function<QWidget*()>& find, std::optional<QPoint> at)
{
    // What the user looks for may still be on its way (a page built anew for new data).
    const auto found = [&find]() -> QWidget* {
        QWidget* now = nullptr;
        waitFor([&] { return (now = find()) != nullptr && now->isVisible(); }, 5000);
        return now;
    };
    QPointer<QWidget> widget = found();
    ASSERT_NE(widget, nullptr) << "nothing to click on screen";
    const QString name = widget->objectName();
    const QPoint point = at.value_or(widget->rect().center());
    // New data may rebuild the page while it scrolls or the pointer travels; the user clicks
    // what shows under the pointer once it stays. (The events go to the widget itself, so a
    // replaced one must not get them.)
    for (int tries = 0; tries < 10; ++tries) {
        scrollIntoView(widget, point);
        if (!widget) {
            widget = found();
            ASSERT_NE(widget, nullptr) << name.toStdString() << " went away while it scrolled into view";
            continue;
        }
        QTest::mouseMove(widget, point);
        settle();
        QWidget* now = found();
        ASSERT_NE(now, nullptr) << name.toStdString() << " went away while the pointer came to it";
        if (now == widget)
            break;
        widget = now;
    }
    ASSERT_NE(widget, nullptr) << name.toStdString() << " never stayed on screen";
    ASSERT_TRUE(widget->isVisible()) << name.toStdString() << " is hidden";
    ASSERT_TRUE(widget->isEnabled()) << name.toStdString() << " is disabled";
    // Laid out again meanwhile (a tab's title folding away), its middle may have moved.
    QTest::mouseClick(widget, Qt::LeftButton, Qt::NoModifier, at.value_or(widget->rect().center()));
    settle();
}

void ClickDriver::hover(QWidget* widget, QPoint at)
{
    ASSERT_NE(widget, nullptr);
    scrollIntoView(widget, at);
    QTest::mouseMove(widget, at);
    settle();
}

void ClickDriver::press(Qt::Key key, Qt::KeyboardModifiers modifiers)
{
    QWidget* active = QApplication::activeWindow();
    // A window manager hands the focus back to the main window once the active one has closed;
    // the offscreen platform leaves it with the closed one.
    if (!active || !active->isVisible()) {
        active = window();
        ASSERT_NE(active, nullptr);
        active->activateWindow();
        waitFor([&] { return QApplication::activeWindow() == active; }, 2000);
    }
    ASSERT_NE(active, nullptr);
    pressOn(active->focusWidget() ? active->focusWidget() : active, key, modifiers);
}

void ClickDriver::pressOn(QWidget* target, Qt::Key key, Qt::KeyboardModifiers modifiers)
{
    ASSERT_NE(target, nullptr);
    QTest::keyClick(target, key, modifiers);
    settle();
}

void ClickDriver::type(QWidget* field, const QString& text)
{
    click(field);
    QTest::keyClicks(field, text);
    settle();
}

bool ClickDriver::waitFor(const std::function<bool()>& done, int timeoutMs)
{
    QElapsedTimer timer;
    timer.start();
    while (!done()) {
        if (timer.elapsed() > timeoutMs)
            return false;
        settle();
    }
    return true;
}

void ClickDriver::settle()
{
    QCoreApplication::processEvents(QEventLoop::AllEvents, 5);
}

QString ClickDriver::title() const
{
    return window() ? window()->windowTitle() : QString();
}

QString ClickDriver::shownApp() const
{
    const AppPage* page = appPage();
    return page ? page->appleID() : QString();
}

std::optional<AppTab> ClickDriver::shownTab() const
{
    const AppPage* page = appPage();
    if (!page || !page->scrollArea()->widget())
        return std::nullopt;
    // The page's content says which tab built it, and the bar must show the same one checked.
    const std::optional<AppTab> built = appTabFromRawValue(page->scrollArea()->widget()->accessibleName());
    const TabBar* bar = window()->findChild<TabBar*>(QStringLiteral("tabBar"));
    if (!built || !bar || !bar->isVisible())
        return std::nullopt;
    for (const TabButton* button : bar->buttons()) {
        if (button->isChecked() != (button->tab() == *built))
            return std::nullopt;
    }
    return built;
}

bool ClickDriver::showsOverview() const
{
    const DashboardView* view = dashboard();
    return view && view->overview() && view->overview()->isVisible() && !appPage();
}

QString ClickDriver::appName(const QString& appleID) const
{
    for (const auto& app : state().apps()) {
        if (app->appleID == appleID)
            return app->name;
    }
    return {};
}

QStringList ClickDriver::appIDs() const
{
    QStringList ids;
    for (const auto& app : state().apps())
        ids.append(app->appleID);
    return ids;
}

testing::AssertionResult ClickDriver::showsApp(const QString& appleID, std::optional<AppTab> tab) const
{
    const QString name = appName(appleID);
    const bool shown = waitFor([&] {
        return shownApp() == appleID && title() == name && (!tab || shownTab() == tab);
    }, 5000);
    if (shown)
        return testing::AssertionSuccess();
    const std::optional<AppTab> now = shownTab();
    const AppPage* page = appPage();
    const TabBar* bar = window()->findChild<TabBar*>(QStringLiteral("tabBar"));
    QString checked;
    for (const TabButton* button : bar ? bar->buttons() : QList<TabButton*>()) {
        if (button->isChecked())
            checked += rawValue(button->tab()) + u' ';
    }
    return testing::AssertionFailure() << "expected " << name.toStdString()
                                       << (tab ? " on " + rawValue(*tab).toStdString() : std::string())
                                       << ", the window shows \"" << title().toStdString() << "\" (app "
                                       << shownApp().toStdString() << ", tab "
                                       << (now ? rawValue(*now).toStdString() : std::string("none")) << "; page built for "
                                       << (page && page->scrollArea()->widget()
                                               ? page->scrollArea()->widget()->accessibleName().toStdString()
                                               : std::string("none"))
                                       << ", bar " << (bar ? (bar->isVisible() ? "shown" : "hidden") : "none")
                                       << ", checked " << checked.toStdString() << ")";
}

testing::AssertionResult ClickDriver::showsPortfolio() const
{
    if (waitFor([&] { return showsOverview() && title() == QStringLiteral("Portfolio"); }, 5000))
        return testing::AssertionSuccess();
    return testing::AssertionFailure() << "expected the portfolio, the window shows \"" << title().toStdString()
                                       << "\"";
}

} // namespace qf::test
