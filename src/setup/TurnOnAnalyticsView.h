#pragma once

#include "setup/TurnOnState.h"

#include <QWidget>

class QLabel;

namespace qf {

class BusyIndicator;
class HoverButton;
class PlainLabel;
class StartLabel;
class StartProblem;
class WrappingLabel;

// Helps the user switch on Apple's store analytics for the live apps where they are off: it
// checks which are off, explains what the reports add, walks through the three steps of the
// terminal command, and checks again. It draws its TurnOnState; the first check runs while
// the view is shown.
class TurnOnAnalyticsView : public QWidget
{
    Q_OBJECT

public:
    TurnOnAnalyticsView(std::optional<ASCClient> api, QList<OffApp> demoOff, QString issuerID, QString skipLabel,
                        bool finishIfNone, TurnOnState::TurnedOn onTurnedOn, std::function<void()> onFinish,
                        QWidget* parent = nullptr);

    TurnOnState& state() const { return *m_state; }

protected:
    void showEvent(QShowEvent* event) override;
    void hideEvent(QHideEvent* event) override;

private:
    QWidget* makeFinished();
    QWidget* makeOff();
    QWidget* makeSettingUp();
    QWidget* makeChecking();
    QWidget* makeError();
    void refresh();

    TurnOnState* m_state;

    QWidget* m_finished;
    WrappingLabel* m_finishedTitle;
    WrappingLabel* m_finishedDetail;
    QWidget* m_offLayout;
    PlainLabel* m_offHint;
    QWidget* m_startRow;
    QWidget* m_settingUp;
    StartProblem* m_stillOff;
    StartProblem* m_recheckProblem;
    HoverButton* m_copyButton;
    StartProblem* m_terminalProblem;
    HoverButton* m_checkButton;
    BusyIndicator* m_recheckBusy;
    HoverButton* m_setupSkip;
    QWidget* m_checking;
    QWidget* m_error;
    StartProblem* m_errorProblem;
};

} // namespace qf
