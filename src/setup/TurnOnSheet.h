#pragma once

#include "setup/AnalyticsCheck.h"

#include <QDialog>

#include <functional>

namespace qf {

class SyncController;
class TurnOnAnalyticsView;

// The demo's apps whose analytics are "off", by id, each named by the stored app's name or,
// without one, by its id.
QList<OffApp> demoOffApps(SyncController& sync);

// The window-modal sheet that switches on store analytics for the connected account, opened
// from Settings and from the dashboard. The stored key is read once, when the sheet is made:
// each read is a round trip to the keyring, which may ask to unlock it. onClose runs when the
// user leaves, by any button or Escape; the owner closes the sheet there.
class TurnOnSheet : public QDialog
{
    Q_OBJECT

public:
    TurnOnSheet(SyncController& sync, std::function<void()> onClose, QWidget* parent = nullptr);

    // The turn-on view, or null when there is no usable key.
    TurnOnAnalyticsView* view() const { return m_view; }

    void reject() override;

    static constexpr int kWidth = 600;

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    void leave();
    void fitHeight();

    std::function<void()> m_onClose;
    TurnOnAnalyticsView* m_view = nullptr;
    bool m_closed = false;
};

} // namespace qf
