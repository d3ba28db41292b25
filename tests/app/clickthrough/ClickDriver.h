#pragma once

#include "insight/Navigation.h"

#include <QList>
#include <QObject>
#include <QPoint>
#include <QPointer>
#include <QString>
#include <QWidget>

#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <optional>

class QWindow;

namespace qf {

class AppPage;
class Application;
class DashboardState;
class DashboardView;
class MainWindow;

namespace test {

// What a user does to the real windows and what they see there: the pointer and the keys go to
// the window at the point where the widget shows, after a check that the widget is what lies
// under that point; lookups among the widgets on screen by object name, accessible name or
// window title. Every action lets the events it posted run before it returns, then checks that
// one page of each kind shows and that a page replaced meanwhile outlived the event that
// replaced it.
class ClickDriver
{
public:
    explicit ClickDriver(Application& app);
    ~ClickDriver();

    Application& app() const { return m_app; }
    MainWindow* window() const;
    // Null while the main window shows another page (the setup flow).
    DashboardView* dashboard() const;
    DashboardState& state() const;
    // The app page on screen, or null.
    AppPage* appPage() const;

    // The visible widgets of that object name in every window, or only under `root`.
    template <class T = QWidget> QList<T*> shown(const QString& objectName, const QWidget* root = nullptr) const
    {
        QList<T*> found;
        for (QWidget* widget : shownWidgets(objectName, root)) {
            if (T* typed = qobject_cast<T*>(widget))
                found.append(typed);
        }
        return found;
    }
    // The one visible widget of that name; a failure (and null) for none or several.
    template <class T = QWidget> T* one(const QString& objectName, const QWidget* root = nullptr) const
    {
        const QList<T*> found = shown<T>(objectName, root);
        if (found.size() != 1) {
            std::string where;
            for (const T* widget : found) {
                for (const QObject* up = widget; up; up = up->parent())
                    where += " < " + std::string(up->metaObject()->className()) + ":" + up->objectName().toStdString();
                where += "\n";
            }
            ADD_FAILURE() << found.size() << " widgets named \"" << objectName.toStdString() << "\" on screen\n"
                          << where;
            return nullptr;
        }
        return found.first();
    }
    // The one visible widget of that name, else null: for conditions waited on.
    template <class T = QWidget> T* only(const QString& objectName, const QWidget* root = nullptr) const
    {
        const QList<T*> found = shown<T>(objectName, root);
        return found.size() == 1 ? found.first() : nullptr;
    }
    // The visible widget whose accessible name or text is `name`, among those of objectName.
    QWidget* labelled(const QString& objectName, const QString& name, const QWidget* root = nullptr) const;
    // The shown top-level window of that object name other than the main one, or null.
    QWidget* topLevel(const QString& objectName) const;

    // Scrolls the widget into its scroll areas' views with the wheel, brings the pointer to it
    // and clicks there (at its centre unless told where). Fails when the widget is hidden or
    // disabled, when something else lies under the pointer, when the press doesn't reach it, and
    // when its page keeps being rebuilt while the pointer comes to it.
    void click(QWidget* widget, std::optional<QPoint> at = std::nullopt);
    // The same for a widget looked up again after the scroll, which new data may have rebuilt.
    void click(const std::function<QWidget*()>& find, std::optional<QPoint> at = std::nullopt);
    void hover(QWidget* widget, QPoint at);
    // A key with modifiers, to the active window (its focused widget, or a shortcut).
    void press(Qt::Key key, Qt::KeyboardModifiers modifiers = Qt::NoModifier);
    // A key to the window of a widget that must have the focus (a field in a dialog, say).
    void pressOn(QWidget* target, Qt::Key key, Qt::KeyboardModifiers modifiers = Qt::NoModifier);
    // Clicks the field, then types the text into its window.
    void type(QWidget* field, const QString& text);

    // How often the widget to click was built anew while the pointer came to it; more is a page
    // that keeps rebuilding under the pointer.
    static constexpr int maxRebuilds = 2;
    // One visible page of each kind in the main window; a failure naming them otherwise.
    void checkPages() const;

    // Lets posted events and deferred deletions run until the condition holds; the default cap
    // leaves room for a busy machine, and a condition that holds ends the wait at once.
    static bool waitFor(const std::function<bool()>& done, int timeoutMs = 120000);
    // Runs the layout passes that are due, so that widgets stand where they will be painted.
    static void layOut();
    static void settle();
    // Waits until the application has no sync or recompute of its own running and what it
    // posted has run: the pages show the current value.
    bool waitUntilIdle() const;

    // What the main window shows now.
    QString title() const;
    // The app whose page shows, or empty.
    QString shownApp() const;
    std::optional<AppTab> shownTab() const;
    bool showsOverview() const;
    // The app's name in the store rows.
    QString appName(const QString& appleID) const;
    // The apps in the sidebar's order, as ids.
    QStringList appIDs() const;

    // Waits for the app's page on the tab (either, when not given) and says what shows otherwise.
    testing::AssertionResult showsApp(const QString& appleID, std::optional<AppTab> tab = std::nullopt) const;
    testing::AssertionResult showsPortfolio() const;

private:
    // Finds the widget again as the user would: by name, label and place among alike ones.
    std::function<QWidget*()> locator(QWidget* widget) const;
    QList<QWidget*> shownWidgets(const QString& objectName, const QWidget* root) const;
    void scrollIntoView(QWidget* widget, QPoint at);
    // The pointer to the point of the widget, through its window.
    void pointAt(QWidget* widget, QPoint at);
    // Before a step: watches the dashboard's page swaps; after it: checks the pages on screen.
    void beginStep();
    void endStep();
    void selectionMoved();

    class DeleteWatch;

    Application& m_app;
    // Receives the dashboard's signals for the checks of a replaced page.
    std::unique_ptr<QObject> m_watcher;
    QPointer<DashboardView> m_watched;
    // The dashboard's page when the last swap was seen, and whether there was one.
    QPointer<QWidget> m_page;
    bool m_hadPage = false;
    std::unique_ptr<DeleteWatch> m_deletes;
};

} // namespace test
} // namespace qf
