#pragma once

#include <QWidget>

namespace qf {

class PlainLabel;
class SyncController;
class SyncProgressBar;

// The line under the title: where the sync goes on once the window is closed, by whether the
// desktop shows a tray.
QString firstSyncWhyText(bool tray);

// What the detail shows while an account's very first sync runs and nothing is there to show:
// why it takes a while, the phase under way and the overall percentage over a bar.
class FirstSyncView : public QWidget
{
    Q_OBJECT

public:
    explicit FirstSyncView(SyncController& sync, QWidget* parent = nullptr);

    // "Starting…" until the first phase reports.
    QString phaseText() const;
    // The whole percentage and "%", "0%" without a fraction.
    QString percentText() const;
    SyncProgressBar* bar() const { return m_bar; }

private:
    void refresh();

    SyncController& m_sync;
    PlainLabel* m_phase;
    PlainLabel* m_percent;
    SyncProgressBar* m_bar;
};

} // namespace qf
