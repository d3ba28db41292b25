#pragma once

#include "app/settings/ConnectStatus.h"
#include "setup/TurnOnSheet.h"

#include <QDialog>
#include <QMessageBox>
#include <QPointer>
#include <QString>
#include <QWidget>

#include <optional>

class QVBoxLayout;

namespace qf {

class HoverButton;
class PlainLabel;
class SettingsForm;
class StatusDot;
class SyncController;
class SyncProgressBar;

// The App Store Connect pane: in a demo one line; with a connected key that the keyring gives
// back, the sync status, the key's identifiers, replacing and disconnecting the key, and how far
// store analytics are on; otherwise that nothing is connected.
//
// The key is read when the pane is made and whenever the connection changes, never on a
// progress tick: each read is a round trip to the keyring, which may ask to be unlocked.
class ConnectSettings : public QWidget
{
    Q_OBJECT

public:
    enum class Shown { demo, connected, notConnected };

    explicit ConnectSettings(SyncController& sync, QWidget* parent = nullptr);
    ~ConnectSettings() override;

    Shown shown() const { return m_shown; }
    // The demo's or the not-connected line; null while connected.
    PlainLabel* message() const { return m_message; }

    // While connected; null otherwise.
    PlainLabel* statusText() const { return m_statusText; }
    StatusDot* statusDot() const { return m_dot; }
    SyncProgressBar* progressBar() const { return m_bar; }
    PlainLabel* failureText() const { return m_failure; }
    PlainLabel* keyIDText() const { return m_keyID; }
    PlainLabel* issuerIDText() const { return m_issuerID; }
    HoverButton* replaceButton() const { return m_replace; }
    HoverButton* disconnectButton() const { return m_disconnect; }
    PlainLabel* analyticsText() const { return m_analytics; }
    HoverButton* turnOnButton() const { return m_turnOn; }

    // The dialogs over the Settings window while they are open.
    QDialog* replaceDialog() const { return m_replaceDialog; }
    TurnOnSheet* turnOnSheet() const { return m_turnOnSheet; }
    QMessageBox* confirmDialog() const { return m_confirm; }
    QMessageBox* errorDialog() const { return m_error; }

private:
    struct KeyIDs
    {
        QString keyID;
        QString issuerID;
        bool operator==(const KeyIDs&) const = default;
    };

    void readKey();
    // Reads the key again and shows the change, if any.
    void showKey();
    void build();
    QWidget* makeStatusBlock();
    void showStatus();
    void showAnalytics();
    void replaceKey();
    void turnOn();
    void confirmDisconnect();
    void disconnectKey();

    SyncController& m_sync;
    std::optional<KeyIDs> m_key;
    Shown m_shown = Shown::notConnected;
    QVBoxLayout* m_layout;
    SettingsForm* m_form = nullptr;

    PlainLabel* m_message = nullptr;
    PlainLabel* m_statusText = nullptr;
    StatusDot* m_dot = nullptr;
    SyncProgressBar* m_bar = nullptr;
    PlainLabel* m_failure = nullptr;
    PlainLabel* m_keyID = nullptr;
    PlainLabel* m_issuerID = nullptr;
    HoverButton* m_replace = nullptr;
    HoverButton* m_disconnect = nullptr;
    PlainLabel* m_analytics = nullptr;
    HoverButton* m_turnOn = nullptr;

    QPointer<QDialog> m_replaceDialog;
    QPointer<TurnOnSheet> m_turnOnSheet;
    QPointer<QMessageBox> m_confirm;
    QPointer<QMessageBox> m_error;
};

// The filled 8-point circle beside the status text.
class StatusDot : public QWidget
{
    Q_OBJECT

public:
    explicit StatusDot(QWidget* parent = nullptr);

    PaletteColor color() const { return m_color; }
    void setColor(PaletteColor color);
    QSize sizeHint() const override { return {kSize, kSize}; }

    static constexpr int kSize = 8;

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    PaletteColor m_color = PaletteColor::teal;
};

} // namespace qf
