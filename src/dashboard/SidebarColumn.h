#pragma once

#include <QWidget>

class QListWidget;

namespace qf {

class DashboardState;

// The dashboard's left column: "Portfolio" and the apps by name; a click selects.
class SidebarColumn : public QWidget
{
    Q_OBJECT

public:
    explicit SidebarColumn(DashboardState& state, QWidget* parent = nullptr);

    QListWidget* list() const { return m_list; }

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    void rebuild();
    void showSelection();

    DashboardState& m_state;
    QListWidget* m_list;
};

} // namespace qf
