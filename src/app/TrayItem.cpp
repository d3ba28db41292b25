/*
 * Keeps a system tray icon and its menu in step with the sync controller. The controller's signals
 * lead to a queued rebuild, which turns the model's entries into menu actions. The icon is updated
 * directly instead, as replacing it touches no action.
 */
#include "app/TrayItem.h"

#include "app/ChartSailGlyph.h"
#include "sync/SyncController.h"
#include "ui/widgets/PlainText.h"

#include <QMenu>
#include <QPixmap>
#include <QSystemTrayIcon>

namespace qf {

TrayItem::TrayItem(SyncController& sync, std::function<void()> showMainWindow, std::function<void()> quit,
                   QObject* parent)
    : QObject(parent), m_sync(sync), m_model(sync, std::move(showMainWindow), std::move(quit)),
      m_menu(std::make_unique<QMenu>()), m_icon(new QSystemTrayIcon(this))
{
    m_menu->setObjectName(QStringLiteral("trayMenu"));
    m_icon->setToolTip(QStringLiteral("Quillfen"));
    m_icon->setContextMenu(m_menu.get());
    for (auto changed : {&SyncController::dChanged, &SyncController::syncingChanged, &SyncController::statusChanged,
                         &SyncController::syncProgressChanged, &SyncController::showProgressChanged})
        connect(&sync, changed, this, &TrayItem::scheduleRebuild);
    connect(&sync, &SyncController::dChanged, this, &TrayItem::updateIcon);
    // The first menu and icon are made directly, before the icon is shown, since no signal has
    // arrived yet.
    rebuild();
    updateIcon();
    m_icon->show();
}

TrayItem::~TrayItem()
{
    // The icon is a child object and outlives the menu, a member destroyed right after this body.
    // Detaching keeps it from pointing at a deleted menu.
    m_icon->setContextMenu(nullptr);
}

void TrayItem::scheduleRebuild()
{
    // Later, from the event loop: a change may come from inside one of the menu's own actions,
    // which clearing the menu would delete mid-signal.
    if (m_rebuildPending)
        return;
    // Several signals in one turn lead to a single rebuild, which reads the state current when it
    // runs.
    m_rebuildPending = true;
    QMetaObject::invokeMethod(this, &TrayItem::rebuild, Qt::QueuedConnection);
}

void TrayItem::rebuild()
{
    // Cleared first, so that a change reported during the rebuild queues another one.
    m_rebuildPending = false;
    m_menu->clear();
    for (const TrayMenuModel::Entry& entry : m_model.entries()) {
        if (entry.kind == TrayMenuModel::Entry::Kind::separator) {
            m_menu->addSeparator();
            continue;
        }
        QAction* action = m_menu->addAction(menuText(entry.text));
        action->setEnabled(entry.enabled);
        if (entry.action)
            connect(action, &QAction::triggered, this, [run = entry.action] { run(); });
    }
}

void TrayItem::updateIcon()
{
    const bool dot = !m_sync.d().attention.isEmpty();
    // m_dot starts as false, so without m_iconSet a first call with no news would return early and
    // leave the icon unset.
    if (m_iconSet && dot == m_dot)
        return;
    m_dot = dot;
    m_iconSet = true;
    m_icon->setIcon(QIcon(QPixmap::fromImage(menuBarImage(dot))));
}

} // namespace qf
