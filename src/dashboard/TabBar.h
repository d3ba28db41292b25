#pragma once

#include "dashboard/ToolbarButton.h"
#include "insight/Navigation.h"

#include <QWidget>

namespace qf {

class DashboardState;

// Below this detail width only the selected tab keeps its title.
inline constexpr double compactDetailWidth = 1140;

// How many suggestions the app's entry of the published findings holds; 0 without one.
int suggestionCount(const DashboardState& state, const QString& appleID);

// "Suggestions (n)" for a suggestions tab with n above 0; the tab's raw value otherwise.
QString tabTitle(AppTab tab, int suggestionCount);

// One tab of the bar: its icon, then its title, or in a compact bar no title unless selected
// (the suggestions tab shows its count instead).
class TabButton : public ToolbarButton
{
    Q_OBJECT

public:
    TabButton(AppTab tab, QWidget* parent = nullptr);

    AppTab tab() const { return m_tab; }
    const QString& title() const { return m_title; }
    void present(int suggestionCount, AppTab currentTab, bool compact);

private:
    AppTab m_tab;
    QString m_title;
};

// The seven tabs of the selected app; a click sets the dashboard's tab.
class TabBar : public QWidget
{
    Q_OBJECT

public:
    TabBar(DashboardState& state, QWidget* parent = nullptr);

    const QList<TabButton*>& buttons() const { return m_buttons; }
    void refresh();

    // The bar's height, the same for every app and tab: the toolbar keeps it while no app is
    // selected, so that the window's content doesn't move when tabs come in.
    static int barHeight();

private:
    DashboardState& m_state;
    QList<TabButton*> m_buttons;
};

} // namespace qf
