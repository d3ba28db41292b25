#pragma once

#include "app/TrayMenuModel.h"

#include <QObject>

#include <memory>

class QMenu;
class QSystemTrayIcon;

namespace qf {

class SyncController;

// The tray's icon and menu, kept in step with the controller: the menu is made anew on the next
// turn of the event loop whenever what it shows changes, and the icon carries a dot while unseen
// news waits.
class TrayItem : public QObject
{
    Q_OBJECT

public:
    TrayItem(SyncController& sync, std::function<void()> showMainWindow, std::function<void()> quit,
             QObject* parent = nullptr);
    ~TrayItem() override;

    QMenu* menu() const { return m_menu.get(); }
    QSystemTrayIcon* icon() const { return m_icon; }
    bool showsDot() const { return m_dot; }

private:
    void scheduleRebuild();
    void rebuild();
    void updateIcon();

    SyncController& m_sync;
    TrayMenuModel m_model;
    std::unique_ptr<QMenu> m_menu;
    QSystemTrayIcon* m_icon;
    bool m_dot = false;
    bool m_iconSet = false;
    bool m_rebuildPending = false;
};

} // namespace qf
