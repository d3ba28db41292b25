#pragma once

#include <QString>
#include <QStringList>
#include <QWidget>

class QComboBox;

namespace qf {

class DesktopSettings;
class SegmentedPicker;
class SwitchRow;
class SyncController;

// ICU's common, non-deprecated currency codes, in ICU's order.
QStringList commonCurrencyCodes();

// The General pane: launch at login (not in a demo), the appearance, the base currency, and
// where updates come from (not in a demo).
class GeneralSettings : public QWidget
{
    Q_OBJECT

public:
    // executable: what the login entry starts. desktop: whose colour scheme "System" follows;
    // none for the desktop's own.
    GeneralSettings(SyncController& sync, const QString& executable, DesktopSettings* desktop = nullptr,
                    QWidget* parent = nullptr);

    // Null in a demo.
    SwitchRow* launchAtLogin() const { return m_launchAtLogin; }
    SegmentedPicker* appearance() const { return m_appearance; }
    QComboBox* currency() const { return m_currency; }

private:
    void setLaunchAtLogin(bool on);
    void pickAppearance(const QString& choice);
    void pickCurrency(const QString& code);

    SyncController& m_sync;
    QString m_executable;
    DesktopSettings* m_desktop;
    QString m_base;
    SwitchRow* m_launchAtLogin = nullptr;
    SegmentedPicker* m_appearance;
    QComboBox* m_currency;
};

} // namespace qf
