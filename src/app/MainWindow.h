#pragma once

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

    // The dashboard whose history the "Go" menu steps through; none disables both steps.
    void setNavigation(DashboardState* dashboard);
    QAction* backAction() const { return m_back; }
    QAction* forwardAction() const { return m_forward; }

signals:
    void settingsRequested();
    // The first time the window shows.
    void firstShown();

protected:
    void showEvent(QShowEvent* event) override;

private:
    void updateGoMenu();

    bool m_shown = false;
    QAction* m_back;
    QAction* m_forward;
    QPointer<DashboardState> m_navigation;
};

} // namespace qf
