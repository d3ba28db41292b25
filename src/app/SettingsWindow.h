#pragma once

#include <QWidget>

namespace qf {

class SettingsView;
class SyncController;

// The Settings window: a fixed 740 × 520 content titled after the chosen pane. Closing it
// destroys it.
class SettingsWindow : public QWidget
{
    Q_OBJECT

public:
    static constexpr int kWidth = 740;
    static constexpr int kHeight = 520;

    explicit SettingsWindow(SyncController& sync, QWidget* parent = nullptr);

    SettingsView* view() const { return m_view; }

    // Belongs to the main window: the desktop keeps it over that window and places it there
    // (a Wayland compositor ignores the place a window asks for). The main window may be
    // closed first; this window stays.
    void setOwner(QWidget& mainWindow);
    // Places the window's centre on the other window's, inside the screen's available area,
    // where the desktop lets a window choose its place.
    void centreOver(const QWidget& other);

private:
    SettingsView* m_view;
};

} // namespace qf
