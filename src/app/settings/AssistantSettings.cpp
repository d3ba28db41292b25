/*
 * Builds a pane with the switch for assistant access, a line for server trouble and one row of
 * copyable set-up text per kind of assistant. A toggle stores the setting, dims or lights the
 * rows, updates the server and then reads whether its start failed. Status lines are created empty
 * in the constructor and filled from the stored clients when the pane is shown.
 */
#include "app/settings/AssistantSettings.h"

#include "app/settings/PaneRows.h"
#include "app/settings/SettingsForm.h"
#include "app/settings/SettingsNotifier.h"
#include "app/settings/SwitchRow.h"
#include "assistant/Server.h"
#include "platform/Clock.h"
#include "platform/Locale.h"
#include "sync/SyncController.h"
#include "ui/theme/Fonts.h"
#include "ui/widgets/HoverButton.h"
#include "ui/widgets/PlainLabel.h"

#include <QGraphicsOpacityEffect>
#include <QShowEvent>
#include <QVBoxLayout>

#include <cerrno>
#include <cstring>
#include <memory>

namespace qf {

using AssistantSetup::Row;

namespace {

// Serves both as the setting's name and as the switch's object name.
const QString kEnabledKey = QStringLiteral("mcpEnabled");

// Plain char pointers let the table be constexpr. The texts hold non-ASCII characters such as "›",
// so they are read as UTF-8 when the rows are made.
struct RowText
{
    Row row;
    const char* title;
    const char* hint;
};

// The rows appear on the pane in this order.
constexpr RowText kRows[] = {
    {Row::claudeCode, "Claude Code", "Run in a terminal."},
    {Row::codex, "Codex", "Run in a terminal."},
    {Row::claudeDesktop, "Claude Desktop",
     "Settings › Desktop app › Extensions › Edit config: merge into the file, then restart Claude."},
    {Row::other, "Other apps", "Command, with the argument --mcp."},
};

// The two terminal tools get a whole command and the desktop app a JSON configuration. Other apps
// get the bare path, neither quoted nor followed by --mcp, which the row's hint mentions instead.
QString copiedText(Row row, const QString& executable)
{
    switch (row) {
    case Row::claudeCode:
        return AssistantSetup::addCommand(QStringLiteral("claude"), executable);
    case Row::codex:
        return AssistantSetup::addCommand(QStringLiteral("codex"), executable);
    case Row::claudeDesktop:
        return AssistantSetup::desktopConfig(executable);
    case Row::other:
        break;
    }
    return executable;
}

} // namespace

AssistantSettings::AssistantSettings(SyncController& sync, const QString& executable, QWidget* parent)
    : QWidget(parent), m_sync(sync), m_copy(new CopyButtons(this))
{
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    auto* form = new SettingsForm(this);
    layout->addWidget(form);

    m_access = new SwitchRow(QStringLiteral("Let AI assistants read Quillfen"));
    m_access->setObjectName(kEnabledKey);
    // Set before the toggled signal is connected at the end, so showing the stored value neither
    // writes it back nor touches the server. Without a stored value access is off.
    m_access->setChecked(storedSwitch(kEnabledKey, false));
    SettingsSection* access =
        form->addSection({}, QStringLiteral("Claude, Codex and other MCP apps can then read your apps, numbers and "
                                            "suggestions, and read App Store Connect with your key. Read-only: they "
                                            "can't change anything. Data goes only to the assistant you connect, and "
                                            "from there to its maker."));
    access->addRow(m_access);
    m_problem = new PlainLabel({}, FontRole::detail);
    m_problem->setObjectName(QStringLiteral("serverProblem"));
    m_problem->setColor(PaletteColor::rust);
    m_problem->setWordWrap(true);
    access->addRow(m_problem);

    m_connect = form->addSection(QStringLiteral("Connect an assistant"),
                                 QStringLiteral("If you move Quillfen, copy these again. Quillfen starts in the "
                                                "background when an assistant needs it."));
    m_connect->setObjectName(QStringLiteral("connect"));
    for (const RowText& text : kRows) {
        const QString title = QString::fromUtf8(text.title);
        auto* row = new PaneTextRow(title);
        row->addLine(QString::fromUtf8(text.hint), PaletteColor::inkSecondary);
        PlainLabel* status = row->addLine({}, PaletteColor::teal);
        status->setObjectName(QStringLiteral("status:") + title);
        // Client names come from the assistants: a long one is cut, and shown whole on hover.
        status->setMaxLines(2);
        // Stays hidden until showClients finds a client for the row.
        status->hide();
        m_status.insert(text.row, status);
        row->addButton(m_copy->make(title, copiedText(text.row, executable)));
        m_connect->addRow(row);
    }
    // The effect has to be installed before showConnectEnabled, which casts whatever effect the
    // section has and uses it without a null check. The section owns it.
    m_connect->setGraphicsEffect(new QGraphicsOpacityEffect(m_connect));
    showConnectEnabled(m_access->isChecked());
    showServerProblem();
    connect(m_access, &QCheckBox::toggled, this, &AssistantSettings::setAccess);
}

// Runs on each change of the switch. The problem line is refreshed last, so it shows the result of
// the server update and not the state before it.
void AssistantSettings::setAccess(bool on)
{
    SettingsNotifier::instance().write(kEnabledKey, on);
    showConnectEnabled(on);
    // Without its store the application serves no assistant, whatever the switch says.
    if (!m_sync.storeFailed())
        MCP::updateServer(m_sync);
    showServerProblem();
}

// The line needs both a recorded failure and the switch on: turning access off hides it even if
// the failure is still recorded. The failure is an errno number, so EADDRINUSE gives the text
// about another copy, while EACCES, say, gives the socket text with the system's own message in
// parentheses.
void AssistantSettings::showServerProblem()
{
    const std::optional<int> failure = MCP::startFailure();
    const bool shown = failure && m_access->isChecked();
    QString text;
    if (shown && *failure == EADDRINUSE) // assistants reach that copy instead
        text = QStringLiteral("Another copy of Quillfen is serving assistants.");
    else if (shown)
        text = QStringLiteral("Assistants can't connect: Quillfen couldn't open its socket in its data folder (%1).")
                   .arg(QString::fromLocal8Bit(std::strerror(*failure)));
    m_problem->setText(text);
    m_problem->setVisible(shown);
}

// Disabling stops the copy buttons from taking clicks, and the opacity makes the whole section
// look inactive.
void AssistantSettings::showConnectEnabled(bool enabled)
{
    m_connect->setEnabled(enabled);
    static_cast<QGraphicsOpacityEffect*>(m_connect->graphicsEffect())->setOpacity(enabled ? 1.0 : 0.4);
}

qreal AssistantSettings::connectOpacity() const
{
    return static_cast<QGraphicsOpacityEffect*>(m_connect->graphicsEffect())->opacity();
}

// Spontaneous show events come from the window system, for example when a minimized window is
// restored. They skip the refresh, which runs when the program itself shows the pane.
void AssistantSettings::showEvent(QShowEvent* event)
{
    QWidget::showEvent(event);
    // Clients that connect while the pane is open show the next time it comes on screen.
    if (!event->spontaneous()) {
        showClients();
        showServerProblem();
    }
}

void AssistantSettings::showClients()
{
    m_clients = AssistantSetup::loadClients();
    // createDefault hands over ownership of the zone, so it must be deleted here.
    const std::unique_ptr<icu::TimeZone> zone(icu::TimeZone::createDefault());
    // The time, locale and zone are taken once, so all rows are measured from the same moment.
    const QDateTime now = currentTime();
    const icu::Locale locale = userLocale();
    for (auto it = m_status.cbegin(); it != m_status.cend(); ++it) {
        const std::optional<QString> text = AssistantSetup::statusText(it.key(), m_clients, now, locale, *zone);
        // A row without a client has its text and tooltip cleared as well as being hidden, so no
        // old status remains in it.
        it.value()->setText(text.value_or(QString()));
        it.value()->setToolTip(text.value_or(QString()));
        it.value()->setVisible(text.has_value());
    }
}

} // namespace qf
