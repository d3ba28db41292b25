#pragma once

#include <QList>
#include <QWidget>

namespace qf {

class SettingsSection;
class SwitchRow;

// The Notifications pane: the daily digest on or off, and which kinds of news it may tell.
// Every switch writes its setting at once.
class NotificationSettings : public QWidget
{
    Q_OBJECT

public:
    explicit NotificationSettings(QWidget* parent = nullptr);

    SwitchRow* mainSwitch() const { return m_notify; }
    // In the order of the section.
    const QList<SwitchRow*>& kindSwitches() const { return m_kinds; }
    SettingsSection* kindsSection() const { return m_kindsSection; }
    // The kinds section's opacity as drawn now.
    qreal kindsOpacity() const;

private:
    void showKindsEnabled(bool enabled);

    SwitchRow* m_notify;
    QList<SwitchRow*> m_kinds;
    SettingsSection* m_kindsSection;
};

} // namespace qf
