#pragma once

#include "setup/AnalyticsCheck.h"

#include <QDialog>

#include <functional>

class QScrollArea;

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

    // The sheet's height holds the whole body, up to the screen's available height; past that
    // the body scrolls.
    QScrollArea* scrollArea() const { return m_scroll; }
    int contentHeight() const;

protected:
    void paintEvent(QPaintEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void leave();
    void fitHeight();

    static constexpr int kMargin = 24;
    static constexpr int kMinimumHeight = 200;

    std::function<void()> m_onClose;
    QScrollArea* m_scroll = nullptr;
    QWidget* m_body = nullptr;
    bool m_fitPosted = false;
    TurnOnAnalyticsView* m_view = nullptr;
    bool m_closed = false;
};

} // namespace qf
