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

    // Places the window's centre on the other window's, inside the screen's available area.
    void centreOver(const QWidget& other);

private:
    SettingsView* m_view;
};

} // namespace qf
