#pragma once

#include "insight/Navigation.h"

#include <QList>
#include <QPoint>
#include <QString>
#include <QWidget>

#include <gtest/gtest.h>

#include <functional>
#include <optional>

namespace qf {

class AppPage;
class Application;
class DashboardState;
class DashboardView;
class MainWindow;

namespace test {

// What a user does to the real windows and what they see there: clicks and keys sent at the
// widgets' own positions, and lookups among the widgets on screen by object name, accessible
// name or window title. Every action lets the events it posted run before it returns.
class ClickDriver
{
public:
    explicit ClickDriver(Application& app);

    Application& app() const { return m_app; }
    // Whether the data offers every route, so that a route with nothing to click fails.
    bool everyRouteOffered() const { return m_everyRouteOffered; }
    void setEveryRouteOffered(bool offered) { m_everyRouteOffered = offered; }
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

    // Scrolls the widget into its scroll areas' views with the wheel, then clicks it (at its
    // centre unless told where). Fails when the widget is hidden or disabled.
    void click(QWidget* widget, std::optional<QPoint> at = std::nullopt);
    // The same for a widget looked up again after the scroll, which new data may have rebuilt.
    void click(const std::function<QWidget*()>& find, std::optional<QPoint> at = std::nullopt);
    void hover(QWidget* widget, QPoint at);
    // A key with modifiers, to the focused widget of the active window.
    void press(Qt::Key key, Qt::KeyboardModifiers modifiers = Qt::NoModifier);
    // A key to the widget that has the focus it needs (a field in a dialog, say).
    void pressOn(QWidget* target, Qt::Key key, Qt::KeyboardModifiers modifiers = Qt::NoModifier);
    void type(QWidget* field, const QString& text);

    // Lets posted events and deferred deletions run until the condition holds.
    static bool waitFor(const std::function<bool()>& done, int timeoutMs = 10000);
    static void settle();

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

    Application& m_app;
    bool m_everyRouteOffered = true;
};

} // namespace test
} // namespace qf
