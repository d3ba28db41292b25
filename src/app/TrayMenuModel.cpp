/*
 * Turns the controller's current state into a flat list of menu entries. The list is a snapshot:
 * texts and enabled states are fixed when it is made, so the caller has to ask again after a
 * change. The entries' actions hold pointers to the controller, which must outlive them.
 */
#include "app/TrayMenuModel.h"

#include "sync/SyncController.h"

#include <QCoro/QCoroTask>

namespace qf {

TrayMenuModel::TrayMenuModel(SyncController& sync, std::function<void()> showMainWindow, std::function<void()> quit)
    : m_sync(sync), m_showMainWindow(std::move(showMainWindow)), m_quit(std::move(quit))
{
}

QList<TrayMenuModel::Entry> TrayMenuModel::entries() const
{
    using Kind = Entry::Kind;
    QList<Entry> out;
    const QList<NewsItem>& attention = m_sync.d().attention;
    // With five pieces of news the list has ten entries: heading, three news, separator, status,
    // open, sync, separator and quit. With none, the first five drop out.
    if (!attention.isEmpty()) {
        out.push_back({Kind::action, QStringLiteral("Since you last looked"), false, {}});
        for (qsizetype i = 0; i < attention.size() && i < newsShown; ++i) {
            const NewsItem& item = attention[i];
            const Destination place{item.appleID ? SidebarItem::app(*item.appleID) : SidebarItem::overview(),
                                    item.tab};
            // The destination and the callback are captured by value, so the action still works
            // after the news list has changed. The request is set before the window is shown, so
            // it is already in place by then.
            out.push_back({Kind::action, item.text, true, [sync = &m_sync, place, show = m_showMainWindow] {
                               sync->setOpenRequest(place);
                               show();
                           }});
        }
        out.push_back({Kind::separator, {}, false, {}});
    }
    out.push_back({Kind::action, m_sync.menuStatus(), false, {}});
    out.push_back({Kind::action, QStringLiteral("Open Quillfen"), true, m_showMainWindow});
    out.push_back({Kind::action, QStringLiteral("Full sync now"), !m_sync.syncing(), [sync = &m_sync] {
                       // Runs on; the controller reports through its properties.
                       QCoro::Task<> run = sync->sync();
                   }});
    out.push_back({Kind::separator, {}, false, {}});
    out.push_back({Kind::action, QStringLiteral("Quit Quillfen"), true, m_quit});
    return out;
}

} // namespace qf
