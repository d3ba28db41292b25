#pragma once

#include "connect/ASCClient.h"
#include "setup/AnalyticsCheck.h"

#include <qcoro/qcorotask.h>

#include <QList>
#include <QObject>
#include <QString>
#include <QStringList>

#include <functional>
#include <memory>
#include <optional>
#include <stop_token>

namespace qf {

// What the analytics turn-on view shows and does. The view only draws it and forwards clicks;
// every change is announced through changed().
class TurnOnState : public QObject
{
    Q_OBJECT

public:
    using TurnedOn = std::function<void(const QStringList& ids)>;

    // Without `api` this is a demo: `demoOff` stands for the account's off apps and a check
    // only pretends. onTurnedOn and onFinish must stay callable for as long as a check may run,
    // which can be longer than the state lives.
    TurnOnState(std::optional<ASCClient> api, QList<OffApp> demoOff, QString issuerID, QString skipLabel,
                bool finishIfNone, TurnedOn onTurnedOn, std::function<void()> onFinish, QObject* parent = nullptr);
    ~TurnOnState() override;

    bool isDemo() const { return !m_api; }
    const QString& issuerID() const { return m_issuerID; }
    const QString& skipLabel() const { return m_skipLabel; }

    const std::optional<QList<OffApp>>& off() const { return m_off; }
    bool checking() const { return m_checking; }
    const std::optional<QString>& problem() const { return m_problem; }
    const std::optional<QStringList>& stillOff() const { return m_stillOff; }
    bool copied() const { return m_copied; }
    bool done() const { return m_done; }
    bool settingUp() const { return m_settingUp; }
    // The last "Open a terminal" found no terminal to start.
    bool terminalFailed() const { return m_terminalFailed; }

    // The first check, run while the view is on screen; leaving() cancels it, and a cancelled
    // check changes nothing. Returns at once in a demo.
    QCoro::Task<> firstCheck();
    // Starts the first check unless one runs or has already given its answer.
    void appeared();
    void leaving();
    void tryAgain();
    // Checks again which of the apps on screen are still off. It runs to its end even when the
    // state goes away meanwhile: the apps found on are reported all the same.
    QCoro::Task<> recheck();
    // Puts the command for the apps on screen on the clipboard.
    void copyCommand();
    // Opens the user's terminal; terminalFailed() tells when none could start.
    void openTerminal();
    void setUp();
    void finish();

    // "Off for " and the one app's name, or the count and " apps".
    QString offHint() const;
    // The sentence under the steps naming the apps a re-check still found off.
    std::optional<QString> stillOffText() const;

signals:
    void changed();

private:
    void setProblem(std::optional<QString> problem);

    std::optional<ASCClient> m_api;
    QList<OffApp> m_demoOff;
    QString m_issuerID;
    QString m_skipLabel;
    bool m_finishIfNone;
    TurnedOn m_onTurnedOn;
    std::function<void()> m_onFinish;

    std::optional<QList<OffApp>> m_off;
    bool m_checking = false;
    std::optional<QString> m_problem;
    std::optional<QStringList> m_stillOff;
    bool m_copied = false;
    bool m_done = false;
    bool m_settingUp = false;
    bool m_terminalFailed = false;

    // The running first check, if any; each run has its own stop source.
    std::shared_ptr<std::stop_source> m_firstCheck;
};

} // namespace qf
