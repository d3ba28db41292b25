#pragma once

#include "dashboard/DashboardToolbar.h"

#include <QMainWindow>
#include <QPointer>

class QAction;

namespace qf {

class DashboardState;

// The main window: the root view under a menu bar whose "Quillfen" menu opens Settings and quits.
// Closing it destroys it; the application keeps running.
class MainWindow : public QMainWindow
{
    Q_OBJECT

public:
    explicit MainWindow(QWidget* content, QWidget* parent = nullptr);

    // The dashboard whose history the "Go" menu and the toolbar step through; none disables both
    // steps and takes the toolbar away.
    void setNavigation(DashboardState* dashboard);
    QAction* backAction() const { return m_back; }
    QAction* forwardAction() const { return m_forward; }
    // The toolbar over the dashboard, or null without one.
    DashboardToolbar* toolbar() const { return m_toolbar; }

signals:
    void settingsRequested();
    // Each time the window is shown: a copy that hands over to this one waits for it.
    void shown();

protected:
    void showEvent(QShowEvent* event) override;

private:
    void updateGoMenu();

    QAction* m_back;
    QAction* m_forward;
    QPointer<DashboardState> m_navigation;
    QPointer<DashboardToolbar> m_toolbar;
};

} // namespace qf
