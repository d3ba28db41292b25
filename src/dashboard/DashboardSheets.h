#pragma once

#include <QObject>
#include <QPointer>
#include <functional>

class QDialog;
class QWidget;

namespace qf {

class DashboardState;
class MarketsSheet;
class ReviewSheet;

// Opens the dashboard's three sheets, window-modal over the main window, from the state's fields:
// the analytics turn-on sheet, the prices sheet and the review sheet. Closing a sheet clears its
// field, and clearing a field closes its sheet. Sheets open only while an app's page shows.
class DashboardSheets : public QObject
{
    Q_OBJECT

public:
    DashboardSheets(DashboardState& state, QWidget* host);
    ~DashboardSheets() override;

    // Leaving the app page closes whatever is open.
    void setActive(bool active);

    QDialog* turnOnSheet() const { return m_turnOn; }
    MarketsSheet* marketsSheet() const;
    ReviewSheet* reviewSheet() const;

private:
    void followTurnOn();
    void followMarkets();
    void followReview();
    void present(QDialog* sheet, QPointer<QDialog>& slot, const std::function<void()>& clearField);
    static void close(QPointer<QDialog>& slot);

    DashboardState& m_state;
    QWidget* m_host;
    bool m_active = false;
    QPointer<QDialog> m_turnOn;
    QPointer<QDialog> m_markets;
    QPointer<QDialog> m_review;
};

} // namespace qf
