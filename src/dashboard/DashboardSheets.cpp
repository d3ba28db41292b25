/*
 * Keeps dialogs in step with fields of the dashboard state. A changed field runs its follow
 * method, which closes the sheet in the matching slot or builds one and hands it to present().
 * When the user closes a sheet, its finished signal clears the field in return. While inactive, a
 * field may be set but opens nothing.
 */
#include "dashboard/DashboardSheets.h"

#include "dashboard/DashboardState.h"
#include "dashboard/SheetPresenters.h"
#include "sync/SyncController.h"

#include <QDialog>
#include <QWidget>

namespace qf {

DashboardSheets::DashboardSheets(DashboardState& state, QWidget* host) : QObject(host), m_state(state), m_host(host)
{
    connect(&state, &DashboardState::turningOnAnalyticsChanged, this, &DashboardSheets::followTurnOn);
    connect(&state, &DashboardState::marketsSheetChanged, this, &DashboardSheets::followMarkets);
    connect(&state, &DashboardState::reviewSheetChanged, this, &DashboardSheets::followReview);
    // A recompute may take the open prices sheet's data away.
    connect(&state.sync(), &SyncController::dChanged, this, [this] {
        if (m_markets && !marketsSheetContent(m_state, nullptr))
            setMarketsSheetShown(m_state, false);
    });
}

DashboardSheets::~DashboardSheets()
{
    close(m_turnOn);
    close(m_markets);
    close(m_review);
}

MarketsSheet* DashboardSheets::marketsSheet() const
{
    return qobject_cast<MarketsSheet*>(m_markets.data());
}

ReviewSheet* DashboardSheets::reviewSheet() const
{
    return qobject_cast<ReviewSheet*>(m_review.data());
}

void DashboardSheets::setActive(bool active)
{
    if (m_active == active)
        return;
    // The flag changes before the fields, as the follow methods read it. On activation they are
    // called directly, since a field set while inactive has already sent its signal.
    m_active = active;
    if (!active) {
        m_state.setTurningOnAnalytics(false);
        setMarketsSheetShown(m_state, false);
        m_state.setReviewSheet(std::nullopt);
        return;
    }
    followTurnOn();
    followMarkets();
    followReview();
}

void DashboardSheets::present(QDialog* sheet, QPointer<QDialog>& slot, const std::function<void()>& clearField)
{
    close(slot);
    if (!sheet)
        return;
    slot = sheet;
    sheet->setAttribute(Qt::WA_DeleteOnClose);
    sheet->setWindowModality(Qt::WindowModal);
    // The slot is emptied before the field is cleared: clearing runs the follow method at once,
    // and close() then finds no sheet to close again. The slot is held by reference, so it must be
    // a member of this object.
    connect(sheet, &QDialog::finished, this, [&slot, sheet, clearField] {
        if (slot == sheet)
            slot = nullptr;
        clearField();
    });
    sheet->open();
}

// When review target B replaces A, the field already holds B as A's sheet closes. With its signals
// still connected, A's finished handler would reset the field to none.
void DashboardSheets::close(QPointer<QDialog>& slot)
{
    QDialog* sheet = slot.data();
    slot = nullptr;
    if (!sheet)
        return;
    // Closed from here, the sheet's field was already cleared or holds a newer value.
    sheet->disconnect();
    sheet->close();
    sheet->deleteLater();
}

void DashboardSheets::followTurnOn()
{
    if (!m_active || !m_state.turningOnAnalytics()) {
        close(m_turnOn);
        return;
    }
    // This field only says on or off, so an open sheet can stay.
    if (m_turnOn)
        return;
    present(makeTurnOnSheet(m_state, m_host->window()), m_turnOn, [this] { m_state.setTurningOnAnalytics(false); });
}

void DashboardSheets::followMarkets()
{
    if (!m_active || !m_state.marketsSheet()) {
        close(m_markets);
        return;
    }
    MarketsSheet* sheet = marketsSheetContent(m_state, m_host->window());
    if (!sheet) {
        // Nothing to show, and an empty sheet would have no way to close.
        setMarketsSheetShown(m_state, false);
        return;
    }
    present(sheet, m_markets, [this] { setMarketsSheetShown(m_state, false); });
}

void DashboardSheets::followReview()
{
    if (!m_active || !m_state.reviewSheet()) {
        close(m_review);
        return;
    }
    present(reviewSheetContent(m_state, *m_state.reviewSheet(), m_host->window()), m_review,
            [this] { m_state.setReviewSheet(std::nullopt); });
}

} // namespace qf
