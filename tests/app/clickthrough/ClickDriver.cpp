#include "ClickDriver.h"

#include "app/Application.h"
#include "app/MainWindow.h"
#include "dashboard/AppPage.h"
#include "dashboard/DashboardState.h"
#include "dashboard/DashboardView.h"
#include "dashboard/TabBar.h"
#include "overview/OverviewView.h"
#include "sync/SyncController.h"

#include <QAbstractButton>
#include <QApplication>
#include <QCursor>
#include <QElapsedTimer>
#include <QPointer>
#include <QScrollArea>
#include <QScrollBar>
#include <QTest>
#include <QWheelEvent>
#include <QWindow>

#include <stdexcept>

namespace qf::test {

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

namespace {

// "Class:name < Class:name …" up to the window, for failure messages.
std::string describe(const QWidget* widget)
{
    if (!widget)
        return "nothing";
    std::string text;
    for (const QWidget* up = widget; up; up = up->parentWidget()) {
        if (!text.empty())
            text += " < ";
        text += up->metaObject()->className();
        if (!up->objectName().isEmpty()) {
            text += ':';
            text += up->objectName().toStdString();
        }
        if (up->isWindow())
            break;
    }
    return text;
}

// Notes whether a mouse press reached the widget, itself or passed on by a child under it.
class PressWatch : public QObject
{
public:
    explicit PressWatch(QWidget* widget) : m_widget(widget) { widget->installEventFilter(this); }
    ~PressWatch() override
    {
        if (m_widget)
            m_widget->removeEventFilter(this);
    }
    bool pressed() const { return m_pressed; }

protected:
    bool eventFilter(QObject*, QEvent* event) override
    {
        if (event->type() == QEvent::MouseButtonPress)
            m_pressed = true;
        return false;
    }

private:
    QPointer<QWidget> m_widget;
    bool m_pressed = false;
};

} // namespace

// Fails for a widget of the main window deleted while it still shows: one that is not hidden
// when it goes is drawn, and takes the pointer's events, until its deferred delete.
class ClickDriver::DeleteWatch : public QObject
{
public:
    explicit DeleteWatch(const ClickDriver& driver) : m_driver(driver) { qApp->installEventFilter(this); }
    ~DeleteWatch() override { qApp->removeEventFilter(this); }

protected:
    bool eventFilter(QObject* watched, QEvent* event) override
    {
        if (event->type() != QEvent::DeferredDelete || !watched->isWidgetType())
            return false;
        const auto* widget = static_cast<QWidget*>(watched);
        const QWidget* main = m_driver.window();
        if (main && !widget->isWindow() && widget->window() == main && widget->isVisible())
            ADD_FAILURE() << describe(widget) << " was deleted while it still showed: not hidden first, it stays "
                          << "drawn and under the pointer until its deferred delete";
        return false;
    }

private:
    const ClickDriver& m_driver;
};

ClickDriver::ClickDriver(Application& app)
    : m_app(app), m_watcher(std::make_unique<QObject>()), m_deletes(std::make_unique<DeleteWatch>(*this))
{
}

ClickDriver::~ClickDriver() = default;

void ClickDriver::click(QWidget* widget, std::optional<QPoint> at)
{
    ASSERT_NE(widget, nullptr);
    ASSERT_TRUE(widget->isVisible()) << describe(widget) << " is hidden";
    click(locator(widget), at);
}

void ClickDriver::pointAt(QWidget* widget, QPoint at)
{
    QWidget* top = widget->window();
    QWindow* handle = top->windowHandle();
    ASSERT_NE(handle, nullptr) << describe(widget) << " has no window";
    const QPoint global = handle->mapToGlobal(widget->mapTo(top, at));
    // A pointer that rests where it is wanted doesn't move: what was built anew under it since
    // has seen no motion.
    if (QCursor::pos(handle->screen()) == global)
        return;
    // The platform's own pointer: the window under it gets the motion, and the widgets their
    // enter and leave, as from a mouse.
    QCursor::setPos(handle->screen(), global);
    settle();
}

void ClickDriver::click(const std::function<QWidget*()>& find, std::optional<QPoint> at)
{
    beginStep();
    // What the user looks for may still be on its way (a page built anew for new data).
    const auto found = [&find]() -> QWidget* {
        QWidget* now = nullptr;
        waitFor([&] { return (now = find()) != nullptr && now->isVisible(); }, 5000);
        return now;
    };
    QPointer<QWidget> widget = found();
    ASSERT_NE(widget, nullptr) << "nothing to click on screen";
    const std::string name = describe(widget);
    // New data may rebuild the page while it scrolls or the pointer travels; the user clicks
    // what shows under the pointer once it stays. A page that keeps being rebuilt can't be
    // clicked by anyone.
    for (int rebuilds = 0;;) {
        layOut();
        scrollIntoView(widget, at.value_or(widget ? widget->rect().center() : QPoint()));
        if (widget && widget->isVisible()) {
            ASSERT_NO_FATAL_FAILURE(pointAt(widget, at.value_or(widget->rect().center())));
        }
        QWidget* now = found();
        ASSERT_NE(now, nullptr) << name << " went away while the pointer came to it";
        if (now == widget)
            break;
        ++rebuilds;
        ASSERT_LE(rebuilds, maxRebuilds) << "the page holding " << name << " was rebuilt " << rebuilds
                                         << " times while the pointer came to it";
        widget = now;
    }
    ASSERT_TRUE(widget->isVisible()) << name << " is hidden";
    ASSERT_TRUE(widget->isEnabled()) << name << " is disabled";

    // Laid out again meanwhile (a tab's title folding away), its middle may have moved.
    layOut();
    const QPoint point = at.value_or(widget->rect().center());
    QWidget* top = widget->window();
    QWindow* handle = top->windowHandle();
    ASSERT_NE(handle, nullptr);
    QPoint inWindow = widget->mapTo(top, point);
    // What lies over the page while it changes (a fade's picture, say) goes once the change is
    // over; what stays there takes the user's click. A page scrolled by a rebuild meanwhile is
    // scrolled back to the target, as a user would.
    QWidget* under = nullptr;
    const bool reachable = waitFor([&] {
        if (!widget)
            return false;
        under = top->childAt(inWindow);
        // A window drawn by itself (a menu's items) has no child under the point.
        if (!under && top == widget && top->rect().contains(inWindow))
            under = top;
        if (under == widget || (under && widget->isAncestorOf(under)))
            return true;
        scrollIntoView(widget, point);
        if (widget)
            inWindow = widget->mapTo(top, point);
        return false;
    }, 5000);
    ASSERT_TRUE(reachable) << describe(under) << " lies under the pointer at " << inWindow.x() << ", "
                           << inWindow.y() << " in place of " << name;
    const auto watch = std::make_unique<PressWatch>(widget);
    const QPointer<QWindow> pressed(handle);
    // An open popup takes the press outside it and closes, as it does under a user's pointer.
    const QPointer<QWidget> popup = QApplication::activePopupWidget();
    QTest::mousePress(handle, Qt::LeftButton, Qt::NoModifier, inWindow);
    const bool reached = watch->pressed() || (popup && !popup->isVisible());
    // The press may have closed its window; the button comes up all the same.
    if (pressed && QGuiApplication::allWindows().contains(pressed) && pressed->isVisible())
        QTest::mouseRelease(handle, Qt::LeftButton, Qt::NoModifier, inWindow);
    settle();
    ASSERT_TRUE(reached) << "the press on " << describe(under) << " never reached " << name;
    endStep();
}

void ClickDriver::hover(QWidget* widget, QPoint at)
{
    beginStep();
    ASSERT_NE(widget, nullptr);
    const QPointer<QWidget> target(widget);
    scrollIntoView(widget, at);
    ASSERT_TRUE(target && target->isVisible()) << "what the pointer went to went away";
    ASSERT_NO_FATAL_FAILURE(pointAt(target, at));
    endStep();
}

namespace {

// A key pressed in the window and let go there, unless the press closed the window.
void keyInto(QWindow* window, Qt::Key key, Qt::KeyboardModifiers modifiers, char ascii = 0)
{
    const QPointer<QWindow> pressed(window);
    if (ascii)
        QTest::keyPress(window, ascii, modifiers);
    else
        QTest::keyPress(window, key, modifiers);
    if (!pressed || !QGuiApplication::allWindows().contains(pressed) || !pressed->isVisible())
        return;
    if (ascii)
        QTest::keyRelease(pressed, ascii, modifiers);
    else
        QTest::keyRelease(pressed, key, modifiers);
}

// The widget that has the focus in the widget's window, which keys sent to the window reach.
QWidget* focusIn(const QWidget* widget)
{
    return widget->window()->focusWidget();
}

} // namespace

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
    ASSERT_NE(active->windowHandle(), nullptr);
    beginStep();
    keyInto(active->windowHandle(), key, modifiers);
    settle();
    endStep();
}

void ClickDriver::pressOn(QWidget* target, Qt::Key key, Qt::KeyboardModifiers modifiers)
{
    ASSERT_NE(target, nullptr);
    ASSERT_TRUE(focusIn(target) == target || target->isAncestorOf(focusIn(target)))
        << describe(target) << " has no focus; " << describe(focusIn(target)) << " has";
    beginStep();
    keyInto(target->window()->windowHandle(), key, modifiers);
    settle();
    endStep();
}

void ClickDriver::type(QWidget* field, const QString& text)
{
    ASSERT_NO_FATAL_FAILURE(click(field));
    ASSERT_TRUE(waitFor([&] { return focusIn(field) == field || field->isAncestorOf(focusIn(field)); }))
        << "a click on " << describe(field) << " left the focus on " << describe(focusIn(field));
    beginStep();
    for (const QChar c : text) {
        ASSERT_LT(c.unicode(), 128) << "only plain text is typed";
        keyInto(field->window()->windowHandle(), Qt::Key_unknown, Qt::NoModifier, char(c.unicode()));
    }
    settle();
    endStep();
}

void ClickDriver::beginStep()
{
    DashboardView* view = dashboard();
    if (!view)
        return;
    m_page = view->appPage() ? static_cast<QWidget*>(view->appPage()) : view->overview();
    m_hadPage = m_page != nullptr;
    if (view == m_watched)
        return;
    m_watched = view;
    // Connected after the dashboard's own handler, so it runs right after the page has swapped.
    QObject::connect(&view->state(), &DashboardState::selectionChanged, m_watcher.get(), [this] { selectionMoved(); });
}

void ClickDriver::selectionMoved()
{
    DashboardView* view = m_watched;
    if (!view)
        return;
    QWidget* now = view->appPage() ? static_cast<QWidget*>(view->appPage()) : view->overview();
    if (m_hadPage && now != m_page.data()) {
        // Its own event may still be on its way through it.
        if (!m_page)
            ADD_FAILURE() << "the replaced page was deleted inside the event that replaced it";
        else if (m_page->isVisible())
            ADD_FAILURE() << "the replaced page " << describe(m_page) << " still shows";
    }
    m_page = now;
    m_hadPage = now != nullptr;
}

void ClickDriver::endStep()
{
    checkPages();
}

void ClickDriver::checkPages() const
{
    QWidget* main = window();
    if (!main)
        return;
    // Classes and object names of which one at most shows at a time.
    static const char* const kinds[] = {"qf::OverviewView", "qf::AppPage", "overviewPage", "appPageContent",
                                        "periodPill",       "appsTable",   "shareTile",    "tabBar"};
    const QList<QWidget*> widgets = main->findChildren<QWidget*>();
    int pages = 0;
    for (const char* kind : kinds) {
        std::string shown;
        int count = 0;
        for (QWidget* widget : widgets) {
            if ((widget->objectName() == QLatin1String(kind) || qstrcmp(widget->metaObject()->className(), kind) == 0) &&
                widget->isVisible()) {
                ++count;
                shown += "\n  " + describe(widget);
            }
        }
        EXPECT_LE(count, 1) << count << " of " << kind << " on screen at once:" << shown;
        if (qstrcmp(kind, "qf::OverviewView") == 0 || qstrcmp(kind, "qf::AppPage") == 0)
            pages += count;
    }
    const DashboardView* view = dashboard();
    if (view && view->isVisible() && (view->detail() == DashboardView::Detail::overview ||
                                      view->detail() == DashboardView::Detail::app)) {
        EXPECT_EQ(pages, 1) << "the dashboard shows " << pages << " pages";
    }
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

bool ClickDriver::waitUntilIdle() const
{
    const SyncController& controller = m_app.controller();
    const bool idle = waitFor([&] {
        const DashboardView* view = dashboard();
        return !controller.syncing() && !controller.quickSyncing() && !controller.checkingApp() &&
               (!controller.recomputing() || controller.recomputing()->done()) &&
               !(view && view->state().readingRows());
    });
    // What the last value posted: rebuilds, and the shows of what they built.
    QCoreApplication::processEvents();
    QCoreApplication::sendPostedEvents();
    QCoreApplication::processEvents();
    return idle;
}

void ClickDriver::settle()
{
    QCoreApplication::processEvents(QEventLoop::AllEvents, 5);
}

void ClickDriver::layOut()
{
    // A widget shows where its layout puts it: one built a moment ago (a head of a table ranked
    // anew) is still at its first place until the posted layout passes run, nested ones in turn.
    for (int pass = 0; pass < 4; ++pass)
        QCoreApplication::sendPostedEvents(nullptr, QEvent::LayoutRequest);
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
    const OverviewView* overview = view ? view->overview() : nullptr;
    // A page built anew shows once the event loop has turned.
    return overview && overview->isVisible() && (!overview->page() || overview->page()->isVisible()) && !appPage();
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
    // Where the rows rest once a new order has slid them there.
    const QWidget* sidebar = only(QStringLiteral("sidebar"));
    if (!sidebar)
        return {};
    waitFor([&] {
        for (const QWidget* row : shown(QStringLiteral("appRow"), sidebar)) {
            if (row->findChild<QObject*>(QStringLiteral("slide"), Qt::FindDirectChildrenOnly))
                return false;
        }
        return true;
    }, 5000);
    // Each row by the app it names, top to bottom.
    QMap<int, QString> byTop;
    for (const auto& app : state().apps()) {
        if (const QWidget* row = labelled(QStringLiteral("appRow"), app->name, sidebar))
            byTop.insert(row->mapTo(sidebar, QPoint()).y(), app->appleID);
    }
    return byTop.values();
}

testing::AssertionResult ClickDriver::showsApp(const QString& appleID, std::optional<AppTab> tab) const
{
    const QString name = appName(appleID);
    const bool shown = waitFor([&] {
        return shownApp() == appleID && title() == name && (!tab || shownTab() == tab);
    });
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
    if (waitFor([&] { return showsOverview() && title() == QStringLiteral("Portfolio"); }))
        return testing::AssertionSuccess();
    return testing::AssertionFailure() << "expected the portfolio, the window shows \"" << title().toStdString()
                                       << "\"";
}

} // namespace qf::test
