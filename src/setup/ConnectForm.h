#pragma once

#include <QWidget>

class QLabel;

namespace qf {

class BusyIndicator;
class HoverButton;
class SetupState;
class StartInput;
class StartProblem;

// Step 1 of the connect flow: where the key comes from on the left, the key file, the Key ID,
// the Issuer ID and the vendor number on the right, and "Connect". It draws a SetupState and
// hands every edit to it.
class ConnectForm : public QWidget
{
    Q_OBJECT

public:
    explicit ConnectForm(SetupState& state, QWidget* parent = nullptr);

    // The place at the end of the form for what the main window adds below it.
    void addClosing(QWidget* widget);

    // What answers "Connect": its button, whose label says a check runs, and the problem
    // shown under it, if any.
    QList<QWidget*> resultLine() const;

private:
    QWidget* makeGuide();
    QWidget* makeFields();
    QWidget* makeKeySection();
    QWidget* makeSection(const QString& title, const QString& hint, StartInput* input, StartProblem* problem);
    QWidget* makeButtonRow();
    void refresh();

    SetupState& m_state;

    QWidget* m_compactKeyID;
    QLabel* m_compactKeyIDText;
    QWidget* m_keyIDInputBox;
    StartInput* m_keyIDInput;
    StartProblem* m_keyProblem;
    StartInput* m_issuerInput;
    StartProblem* m_issuerProblem;
    StartInput* m_vendorInput;
    StartProblem* m_vendorProblem;
    HoverButton* m_connectButton;
    BusyIndicator* m_busy;
    HoverButton* m_cancelButton = nullptr;
    StartProblem* m_connectionProblem;
    QWidget* m_closing;
};

} // namespace qf
