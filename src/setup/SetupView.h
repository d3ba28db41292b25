#pragma once

#include "connect/Credentials.h"
#include "setup/StartPage.h"

#include <QMessageBox>
#include <QPointer>
#include <QWidget>

#include <functional>
#include <optional>

namespace qf {

class ConnectForm;
class SetupState;
class SyncController;

// The two-step flow that connects an App Store Connect key: the form that Apple checks, then
// the offer to switch on store analytics. The main window shows it without onCancel while no
// account is connected; the Settings sheet shows it with onCancel, which closes the sheet.
class SetupView : public QWidget
{
    Q_OBJECT

public:
    explicit SetupView(SyncController& sync, std::function<void()> onCancel = {}, QWidget* parent = nullptr);

    SetupState& state() const { return *m_state; }
    ConnectForm& form() const { return *m_form; }
    // The page on screen: step 1's or step 2's.
    StartPage* page() const;
    QMessageBox* eraseDialog() const { return m_eraseDialog; }

    // Wide enough for step 1's columns beside a scroll bar, and as tall as the page shown; a
    // window caps it to its screen.
    QSize sizeHint() const override;

    static constexpr int kFadeMs = 200;
    static constexpr int kConnectWidth = 920;
    static constexpr int kMinimumWidth = kConnectWidth + 2 * StartPage::kSidePadding;

private:
    void refresh();
    void showPage(StartPage* page);
    StartPage* makeAnalyticsPage();
    void askErase();
    void keepResultInView();

    SetupState* m_state;
    ConnectForm* m_form;
    StartPage* m_connectPage;
    QPointer<StartPage> m_analyticsPage;
    QPointer<QMessageBox> m_eraseDialog;
    // What the result line showed last, to scroll to it when that changes.
    bool m_wasChecking = false;
    std::optional<Credentials::Problem> m_shownProblem;
};

} // namespace qf
