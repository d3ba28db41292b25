#pragma once

#include <QList>
#include <QString>

#include <functional>

namespace qf {

class SyncController;

// What the tray's menu lists at this moment, read from the controller: up to three pieces of
// unseen news, the sync status, and the ways to the window, to a full sync and out.
class TrayMenuModel
{
public:
    struct Entry
    {
        enum class Kind { action, separator };

        Kind kind = Kind::action;
        QString text; // as written; the menu escapes it
        bool enabled = true;
        std::function<void()> action;
    };

    static constexpr int newsShown = 3;

    // `showMainWindow` makes the main window when none is open, raises and activates it;
    // `quit` ends the application.
    TrayMenuModel(SyncController& sync, std::function<void()> showMainWindow, std::function<void()> quit);

    QList<Entry> entries() const;

private:
    SyncController& m_sync;
    std::function<void()> m_showMainWindow;
    std::function<void()> m_quit;
};

} // namespace qf
