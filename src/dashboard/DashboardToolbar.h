#pragma once

#include <QToolBar>

namespace qf {

class CheckButton;
class DashboardState;
class TabBar;
class ToolbarButton;

// The main window's toolbar over a dashboard: Back and Forward through the place history, the
// selected app's tabs in the middle, and the Check button at the end.
class DashboardToolbar : public QToolBar
{
    Q_OBJECT

public:
    DashboardToolbar(DashboardState& state, QWidget* parent = nullptr);

    ToolbarButton* backButton() const { return m_back; }
    ToolbarButton* forwardButton() const { return m_forward; }
    // The tab bar, or null while no app is selected.
    TabBar* tabBar() const { return m_tabBar; }
    CheckButton* checkButton() const { return m_check; }

protected:
    bool event(QEvent* event) override;

private:
    void updateHistory();
    void updateTabBar();
    void updateBackground();

    DashboardState& m_state;
    ToolbarButton* m_back;
    ToolbarButton* m_forward;
    QWidget* m_middle;
    TabBar* m_tabBar = nullptr;
    CheckButton* m_check;
};

} // namespace qf
