#pragma once

#include "app/settings/Pane.h"

#include <QMap>
#include <QWidget>

class QVBoxLayout;

namespace qf {

class SidebarRow;
class SymbolIcon;
class SyncController;

// The Settings window's content: the list of panes on the left, the chosen pane on the right.
// A pane is made anew each time it is chosen, so its own state starts afresh.
class SettingsView : public QWidget
{
    Q_OBJECT

public:
    explicit SettingsView(SyncController& sync, QWidget* parent = nullptr);

    Pane pane() const { return m_pane; }
    QWidget* paneWidget() const { return m_paneWidget; }
    SidebarRow* row(Pane pane) const { return m_rows.value(pane); }
    // The Notifications row's bell.
    SymbolIcon* notificationsIcon() const { return m_bell; }

signals:
    void titleChanged(const QString& title);

private:
    QWidget* makePane(Pane pane);
    void choose(Pane pane);
    void showBell();

    SyncController& m_sync;
    Pane m_pane = Pane::general;
    QMap<Pane, SidebarRow*> m_rows;
    SymbolIcon* m_bell = nullptr;
    QVBoxLayout* m_detail;
    QWidget* m_paneWidget = nullptr;
};

} // namespace qf
