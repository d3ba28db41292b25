#pragma once

#include "app/settings/AssistantTexts.h"

#include <QMap>
#include <QString>
#include <QWidget>

namespace qf {

class CopyButtons;
class PlainLabel;
class SettingsSection;
class SwitchRow;
class SyncController;

// The AI Assistants pane: the switch of the assistant server, the texts that set up each known
// assistant with this program, and when each last connected.
class AssistantSettings : public QWidget
{
    Q_OBJECT

public:
    // executable: the program the set-up texts start.
    AssistantSettings(SyncController& sync, const QString& executable, QWidget* parent = nullptr);

    SwitchRow* accessSwitch() const { return m_access; }
    SettingsSection* connectSection() const { return m_connect; }
    // The section's opacity as drawn now.
    qreal connectOpacity() const;
    CopyButtons& copyButtons() const { return *m_copy; }
    // The row's status line; hidden while the row has none.
    PlainLabel* statusLine(AssistantSetup::Row row) const { return m_status.value(row); }
    const AssistantClients& clients() const { return m_clients; }
    // Says why assistants can't connect although the switch is on; hidden otherwise.
    PlainLabel* serverProblem() const { return m_problem; }

protected:
    void showEvent(QShowEvent* event) override;

private:
    void setAccess(bool on);
    void showConnectEnabled(bool enabled);
    void showClients();
    void showServerProblem();

    SyncController& m_sync;
    SwitchRow* m_access;
    PlainLabel* m_problem;
    SettingsSection* m_connect;
    CopyButtons* m_copy;
    QMap<AssistantSetup::Row, PlainLabel*> m_status;
    AssistantClients m_clients;
};

} // namespace qf
