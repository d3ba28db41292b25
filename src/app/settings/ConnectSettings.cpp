/*
 * Shows the App Store Connect account and lets the user replace the key, disconnect or turn on
 * store analytics. readKey fetches the identifiers and build then makes the form for one of three
 * states: demo, not connected or connected. While the state holds, signals from the sync
 * controller only refresh the existing labels; a changed connection or key rebuilds the form. The
 * buttons open window-modal dialogs that report back through signals, and the pane keeps a pointer
 * to each so that it opens one at a time and can delete them when it goes.
 */
#include "app/settings/ConnectSettings.h"

#include "app/settings/PaneRows.h"
#include "app/settings/SettingsForm.h"
#include "connect/Credentials.h"
#include "dashboard/SyncProgressBar.h"
#include "setup/SetupView.h"
#include "setup/TurnOnSheet.h"
#include "sync/SyncController.h"
#include "ui/theme/Fonts.h"
#include "ui/theme/Theme.h"
#include "ui/widgets/CloseShortcuts.h"
#include "ui/widgets/HoverButton.h"
#include "ui/widgets/PageLifecycle.h"
#include "ui/widgets/PlainLabel.h"
#include "ui/widgets/ScreenRoom.h"

#include <QDialog>
#include <QHBoxLayout>
#include <QLabel>
#include <QMessageBox>
#include <QPainter>
#include <QPushButton>
#include <QVBoxLayout>

namespace qf {

namespace {

constexpr int kStatusSpacing = 6;
constexpr int kBarWidth = 160;
constexpr int kBarHeight = 4;
// The size the key dialog asks for, cut to the room on the screen and then raised to the dialog's
// minimum. With room for 1366 by 700 it becomes 980 by 700, or taller if the minimum is.
constexpr QSize kReplaceSize(980, 780);

// Has no parent yet: the caller must add it to a layout or row that takes it over.
PlainLabel* secondaryLine(const QString& text)
{
    auto* line = new PlainLabel(text, FontRole::text);
    line->setColor(PaletteColor::inkSecondary);
    line->setWordWrap(true);
    return line;
}

// Selectable, so that the user can copy an identifier from the pane.
PlainLabel* identifierText(const QString& text)
{
    auto* label = new PlainLabel(text);
    label->setFont(Fonts::monospace());
    label->setColor(PaletteColor::ink);
    label->setSelectable(true);
    return label;
}

} // namespace

StatusDot::StatusDot(QWidget* parent) : QWidget(parent)
{
    setFixedSize(kSize, kSize);
    // The colour is looked up at each paint, so a switch between light and dark needs a repaint
    // although m_color stays the same.
    connect(&Theme::instance(), &Theme::darkChanged, this, qOverload<>(&QWidget::update));
}

// showStatus calls this for every signal it follows, so an unchanged colour returns without a
// repaint.
void StatusDot::setColor(PaletteColor color)
{
    if (color == m_color)
        return;
    m_color = color;
    update();
}

void StatusDot::paintEvent(QPaintEvent*)
{
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    p.setPen(Qt::NoPen);
    // m_color names a palette role; the actual colour is resolved here, at paint time.
    p.setBrush(Palette::color(m_color));
    p.drawEllipse(QRectF(rect()));
}

ConnectSettings::ConnectSettings(SyncController& sync, QWidget* parent) : QWidget(parent), m_sync(sync)
{
    m_layout = new QVBoxLayout(this);
    m_layout->setContentsMargins(0, 0, 0, 0);
    // Demo mode doesn't touch the stored credentials. Otherwise the key must be read before build,
    // which chooses the form by whether m_key is set.
    if (!m_sync.demo())
        readKey();
    build();

    connect(&m_sync, &SyncController::connectedChanged, this, &ConnectSettings::showKey);
    // A locked keyring changes only the message of the not connected form, so the other forms are
    // left alone.
    connect(&m_sync, &SyncController::keyringLockedChanged, this, [this] {
        if (m_shown == Shown::notConnected)
            build();
    });
    // showStatus derives the whole status block afresh, so it can serve all six signals and their
    // order doesn't matter.
    for (const auto changed : {&SyncController::syncingChanged, &SyncController::showProgressChanged,
                               &SyncController::syncProgressChanged, &SyncController::failureChanged,
                               &SyncController::lastSyncedAtChanged, &SyncController::lastQuickChanged})
        connect(&m_sync, changed, this, &ConnectSettings::showStatus);
    connect(&m_sync, &SyncController::analyticsStateChanged, this, &ConnectSettings::showAnalytics);
}

// A dialog that has closed deletes itself and leaves its pointer null, and deleting null does
// nothing. So this is right whether or not a dialog is open.
ConnectSettings::~ConnectSettings()
{
    // They live on the window and call back into the pane.
    delete m_replaceDialog.data();
    delete m_turnOnSheet.data();
    delete m_confirm.data();
    delete m_error.data();
}

void ConnectSettings::readKey()
{
    // Cleared first, so that when disconnected, or when no credentials can be loaded, the
    // identifiers of an earlier key don't linger.
    m_key.reset();
    if (!m_sync.connected())
        return;
    // Only the identifiers are kept: the key file's text stays in the keyring.
    if (const std::optional<Credentials> stored = Credentials::load())
        m_key = KeyIDs{stored->keyID, stored->issuerID};
}

// Runs when the connection changes and after the key dialog finishes. It rebuilds only when the
// form's state or the identifiers differ, so closing the dialog without a change leaves the form
// as it is.
void ConnectSettings::showKey()
{
    if (m_sync.demo())
        return;
    // readKey overwrites m_key, so the identifiers on show are copied first. They catch a swap of
    // key: the state is connected before and after, yet the key ID differs.
    const std::optional<KeyIDs> shownKey = m_key;
    readKey();
    // Being connected isn't enough: without readable credentials there are no identifiers to show,
    // and the pane counts as not connected.
    const Shown now = m_sync.connected() && m_key ? Shown::connected : Shown::notConnected;
    if (now != m_shown || m_key != shownKey)
        build();
}

void ConnectSettings::build()
{
    // These point into the form about to be retired. They are cleared first, and the two short
    // forms leave them null apart from m_message, so code using them must check m_shown.
    m_message = m_statusText = m_failure = m_keyID = m_issuerID = m_analytics = nullptr;
    m_dot = nullptr;
    m_bar = nullptr;
    m_replace = m_disconnect = m_turnOn = nullptr;
    retireWidget(m_form);
    m_form = new SettingsForm(this);
    m_layout->addWidget(m_form);
    const QString header = QStringLiteral("App Store Connect");

    // Covers the demo and not connected forms, which hold a single message. Demo is tested first
    // and wins whatever the connection says, and a locked keyring shows the controller's own
    // status in place of the general text.
    if (m_sync.demo() || !m_sync.connected() || !m_key) {
        m_shown = m_sync.demo() ? Shown::demo : Shown::notConnected;
        m_message = secondaryLine(m_sync.demo()            ? QStringLiteral("Demo data · sync is off")
                                  : m_sync.keyringLocked() ? m_sync.status()
                                                           : QStringLiteral("Not connected. Open Quillfen to connect."));
        m_message->setObjectName(QStringLiteral("message"));
        m_form->addSection(header)->addRow(m_message);
        return;
    }

    // Has to be set before showStatus and showAnalytics at the end, as both return at once in any
    // other state.
    m_shown = Shown::connected;
    SettingsSection* account = m_form->addSection(header);
    account->addRow(labeledRow(QStringLiteral("Status"), makeStatusBlock(), true));
    m_keyID = identifierText(m_key->keyID);
    m_keyID->setObjectName(QStringLiteral("keyID"));
    account->addRow(labeledRow(QStringLiteral("Key ID"), m_keyID));
    m_issuerID = identifierText(m_key->issuerID);
    m_issuerID->setObjectName(QStringLiteral("issuerID"));
    account->addRow(labeledRow(QStringLiteral("Issuer ID"), m_issuerID));

    // Neither is ever disabled: replacing waits for a running sync, disconnecting leaves it be.
    auto* buttons = new QWidget;
    auto* line = new QHBoxLayout(buttons);
    line->setContentsMargins(0, 0, 0, 0);
    // The stretch takes up the free width and pushes both buttons to the right edge.
    line->addStretch(1);
    m_replace = paneButton(QStringLiteral("Replace key…"), buttons);
    m_replace->setObjectName(QStringLiteral("replaceKey"));
    connect(m_replace, &QAbstractButton::clicked, this, &ConnectSettings::replaceKey);
    line->addWidget(m_replace);
    m_disconnect = paneButton(QStringLiteral("Disconnect…"), buttons);
    m_disconnect->setObjectName(QStringLiteral("disconnect"));
    m_disconnect->setColor(PaletteColor::rust);
    connect(m_disconnect, &QAbstractButton::clicked, this, &ConnectSettings::confirmDisconnect);
    line->addWidget(m_disconnect);
    account->addRow(buttons);

    auto* analytics = new QWidget;
    auto* analyticsLine = new QHBoxLayout(analytics);
    analyticsLine->setContentsMargins(0, 0, 0, 0);
    analyticsLine->setSpacing(8);
    auto* label = new PlainLabel(QStringLiteral("Store analytics"), FontRole::text, analytics);
    label->setColor(PaletteColor::ink);
    analyticsLine->addWidget(label, 0, Qt::AlignVCenter);
    m_analytics = new PlainLabel({}, FontRole::text, analytics);
    m_analytics->setObjectName(QStringLiteral("analytics"));
    m_analytics->setAccessibleName(QStringLiteral("Store analytics"));
    m_analytics->setWordWrap(true);
    m_analytics->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
    // The stretch factor gives this text the width left by the caption and button, and within it
    // the text wraps.
    analyticsLine->addWidget(m_analytics, 1);
    m_turnOn = paneButton(QStringLiteral("Turn on…"), analytics);
    m_turnOn->setObjectName(QStringLiteral("turnOn"));
    connect(m_turnOn, &QAbstractButton::clicked, this, &ConnectSettings::turnOn);
    analyticsLine->addWidget(m_turnOn);
    m_form->addSection({}, QStringLiteral("Impressions, page views, where downloads come from, and usage after each "
                                          "release."))
        ->addRow(analytics);

    // The labels were created empty, so they are filled now and don't wait for the controller's
    // next signal.
    showStatus();
    showAnalytics();
}

// Creates the dot, status text, progress bar and failure line and keeps them in members.
// showStatus uses all four unchecked, so this must run before it in the connected form.
QWidget* ConnectSettings::makeStatusBlock()
{
    auto* block = new QWidget;
    auto* column = new QVBoxLayout(block);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(kStatusSpacing);
    auto* line = new QHBoxLayout;
    line->setSpacing(kStatusSpacing);
    line->addStretch(1);
    m_dot = new StatusDot(block);
    line->addWidget(m_dot, 0, Qt::AlignVCenter);
    m_statusText = new PlainLabel({}, FontRole::text, block);
    m_statusText->setObjectName(QStringLiteral("status"));
    m_statusText->setColor(PaletteColor::ink);
    line->addWidget(m_statusText, 0, Qt::AlignVCenter);
    column->addLayout(line);
    m_bar = new SyncProgressBar(m_sync.overallProgress(), kBarHeight, block);
    m_bar->setFixedWidth(kBarWidth);
    column->addWidget(m_bar, 0, Qt::AlignRight);
    m_failure = new PlainLabel({}, FontRole::detail, block);
    m_failure->setObjectName(QStringLiteral("failure"));
    m_failure->setColor(PaletteColor::inkSecondary);
    m_failure->setWordWrap(true);
    m_failure->setAlignment(Qt::AlignRight | Qt::AlignTop);
    column->addWidget(m_failure);
    return block;
}

void ConnectSettings::showStatus()
{
    // The signals arrive in every state, but the widgets below exist only in the connected form;
    // going on without them would use null pointers.
    if (m_shown != Shown::connected)
        return;
    const ConnectStatus status = connectStatus(m_sync);
    m_statusText->setText(status.text);
    m_dot->setColor(status.dot);
    // The percentage is passed on only while the bar is wanted; a hidden bar keeps its last value.
    if (status.bar)
        m_bar->setPercent(m_sync.overallProgress());
    m_bar->setVisible(status.bar);
    // Without a failure the text is emptied and the line hidden, so it takes no room under the
    // status.
    m_failure->setText(status.failure.value_or(QString()));
    m_failure->setVisible(status.failure.has_value());
}

void ConnectSettings::showAnalytics()
{
    // The same guard as in showStatus: the label and button are null in the other forms.
    if (m_shown != Shown::connected)
        return;
    // No line means the analytics state isn't known yet; a muted placeholder then stands in and
    // the button stays hidden.
    const std::optional<AnalyticsLine> line = analyticsLine(m_sync.analyticsState());
    m_analytics->setText(line ? line->text : QStringLiteral("Known after the next sync"));
    m_analytics->setColor(line ? PaletteColor::ink : PaletteColor::inkSecondary);
    m_turnOn->setVisible(line && line->turnOn);
}

// Opens the set-up flow in a dialog over the window. Nothing waits here: open returns at once, and
// showKey runs when the dialog finishes, whether it was cancelled or completed.
void ConnectSettings::replaceKey()
{
    // Set while a dialog is open, so a second request doesn't stack another on it.
    if (m_replaceDialog)
        return;
    auto* dialog = new QDialog(window());
    dialog->setObjectName(QStringLiteral("replaceKeyDialog"));
    dialog->setWindowTitle(QStringLiteral("Replace key"));
    // Closing deletes the dialog, which also clears the pointer and lets the next click open a new
    // one.
    dialog->setAttribute(Qt::WA_DeleteOnClose);
    dialog->setWindowModality(Qt::WindowModal);
    auto* layout = new QVBoxLayout(dialog);
    layout->setContentsMargins(0, 0, 0, 0);
    // The flow calls this after its "Cancel" and after a successful finish.
    layout->addWidget(new SetupView(m_sync, [dialog] { dialog->close(); }, dialog));
    // The flow scrolls, so a laptop screen shorter than the size it asks for takes it whole.
    dialog->resize(kReplaceSize.boundedTo(screenRoom(*window())).expandedTo(dialog->minimumSizeHint()));
    addCloseShortcuts(dialog);
    // A new key may have taken the old one's place while the connection stayed on.
    connect(dialog, &QDialog::finished, this, &ConnectSettings::showKey);
    m_replaceDialog = dialog;
    dialog->open();
}

// Opens the analytics sheet over the window, one at a time. The pane doesn't listen for its
// result: the line changes when the controller signals a new analytics state.
void ConnectSettings::turnOn()
{
    if (m_turnOnSheet)
        return;
    auto* sheet = new TurnOnSheet(m_sync, {}, window());
    // The sheet hides itself when the user leaves.
    connect(sheet, &QDialog::finished, sheet, &QObject::deleteLater);
    sheet->setWindowModality(Qt::WindowModal);
    // Kept so that the destructor can delete a sheet still open.
    m_turnOnSheet = sheet;
    sheet->open();
}

// Asks before the key is removed. Only a click on the Disconnect button goes on to disconnectKey;
// any other way out leaves the key and connection as they are.
void ConnectSettings::confirmDisconnect()
{
    if (m_confirm)
        return;
    auto* dialog = new QMessageBox(QMessageBox::Warning, QStringLiteral("Disconnect App Store Connect?"),
                                   QStringLiteral("Disconnect App Store Connect?"), QMessageBox::NoButton, window());
    dialog->setObjectName(QStringLiteral("disconnectDialog"));
    dialog->setTextFormat(Qt::PlainText);
    dialog->setInformativeText(QStringLiteral("The key is removed from this computer and syncing stops. Your stored "
                                              "data stays. To connect again you'll need the .p8 key file."));
    QPushButton* disconnect = dialog->addButton(QStringLiteral("Disconnect"), QMessageBox::DestructiveRole);
    disconnect->setObjectName(QStringLiteral("confirmDisconnect"));
    QPushButton* cancel = dialog->addButton(QStringLiteral("Cancel"), QMessageBox::RejectRole);
    cancel->setObjectName(QStringLiteral("cancelDisconnect"));
    // Cancel is both the default and the escape button, so neither Return nor Escape disconnects
    // by accident.
    dialog->setDefaultButton(cancel);
    dialog->setEscapeButton(cancel);
    dialog->setAttribute(Qt::WA_DeleteOnClose);
    dialog->setWindowModality(Qt::WindowModal);
    connect(dialog, &QMessageBox::buttonClicked, this, [this, disconnect](QAbstractButton* clicked) {
        // Compares the button itself, as buttonClicked is emitted for Cancel too.
        if (clicked == disconnect)
            disconnectKey();
    });
    m_confirm = dialog;
    dialog->open();
}

// The stored key is removed before the controller is told. If the removal throws, an alert gives
// the reason and the method returns early, so the pane stays connected and the user can try again.
void ConnectSettings::disconnectKey()
{
    try {
        Credentials::remove();
    } catch (const CredentialsError& error) {
        auto* alert = new QMessageBox(QMessageBox::Warning, QStringLiteral("Couldn’t disconnect"),
                                      QStringLiteral("Couldn’t disconnect"), QMessageBox::NoButton, window());
        alert->setObjectName(QStringLiteral("disconnectError"));
        alert->setTextFormat(Qt::PlainText);
        // The error's text comes from outside the program, so its length and characters can't be
        // foreseen.
        alert->setInformativeText(QString::fromStdString(error.what()));
        // The keyring's own words are shown as they are, never as markup.
        if (auto* message = alert->findChild<QLabel*>(QStringLiteral("qt_msgbox_informativelabel")))
            message->setTextFormat(Qt::PlainText);
        QPushButton* ok = alert->addButton(QStringLiteral("OK"), QMessageBox::RejectRole);
        alert->setDefaultButton(ok);
        alert->setEscapeButton(ok);
        alert->setAttribute(Qt::WA_DeleteOnClose);
        alert->setWindowModality(Qt::WindowModal);
        // Kept for the destructor, since the alert belongs to the window and can outlast this
        // pane.
        m_error = alert;
        alert->open();
        return;
    }
    // A running sync is neither waited for nor stopped.
    m_sync.setConnected(false);
    // The pane itself shows this status only while the keyring is locked; otherwise its not
    // connected form has a fixed text.
    m_sync.setStatus(QStringLiteral("Not connected"));
}

} // namespace qf
