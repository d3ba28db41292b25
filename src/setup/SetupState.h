#pragma once

#include "connect/Credentials.h"
#include "setup/TurnOnState.h"

#include <qcoro/qcorotask.h>

#include <QObject>
#include <QPointer>
#include <QString>

#include <functional>
#include <optional>

namespace qf {

class SyncController;

// What the connect flow holds while the user works through it. Nothing is saved before the
// analytics step ends: Apple checks the key, then the controller connects it. The key text
// lives only here and is never logged.
class SetupState : public QObject
{
    Q_OBJECT

public:
    // Without onCancel this is the main window's flow; with it, the Settings sheet's, which
    // onCancel also closes after a successful finish.
    SetupState(SyncController& sync, std::function<void()> onCancel = {}, QObject* parent = nullptr);

    bool hasCancel() const { return bool(m_onCancel); }
    bool demo() const;

    bool analytics() const { return m_analytics; }
    const QString& p8() const { return m_p8; }
    const QString& keyID() const { return m_keyID; }
    const QString& issuerID() const { return m_issuerID; }
    const QString& vendor() const { return m_vendor; }
    bool editKeyID() const { return m_editKeyID; }
    bool checking() const { return m_checking; }
    const std::optional<Credentials::Problem>& problem() const { return m_problem; }
    bool askErase() const { return m_askErase; }
    bool erase() const { return m_erase; }

    // The key file box's writes.
    void setP8(const QString& p8);
    void setKeyID(const QString& keyID);
    // A file was handed to the box.
    void fileChanged();
    // The inputs' edits; each clears the problem.
    void editKeyIDText(const QString& keyID);
    void editIssuerID(const QString& issuerID);
    void editVendor(const QString& vendor);
    // "Edit" beside the compact Key ID line.
    void startEditingKeyID();

    bool keyParses() const { return m_keyParses; }
    bool keyIDLooksRight() const;
    bool issuerLooksRight() const;
    bool vendorLooksRight() const;
    // "Connect" is enabled.
    bool canConnect() const;

    // "Connect": Apple checks the key (a demo only pauses), then the analytics step comes up,
    // or the erase question when the stored data is another team's. It runs to its end even
    // when the flow goes away.
    QCoro::Task<> checkKey();
    // The erase question's answers.
    void eraseAndContinue();
    void keepData();
    // The end of the analytics step: the controller connects the key.
    void finish();
    void cancel();

    Credentials credentials() const;
    // What the analytics step is built from.
    std::optional<ASCClient> analyticsClient() const;
    QList<OffApp> demoOff() const;
    TurnOnState::TurnedOn onTurnedOn() const;

signals:
    void changed();

private:
    void clearProblem();

    QPointer<SyncController> m_sync;
    std::function<void()> m_onCancel;

    bool m_analytics = false;
    QString m_p8;
    QString m_keyID;
    QString m_issuerID;
    QString m_vendor;
    bool m_editKeyID = false;
    bool m_checking = false;
    std::optional<Credentials::Problem> m_problem;
    bool m_askErase = false;
    bool m_erase = false;

    bool m_keyParses = false;
};

} // namespace qf
