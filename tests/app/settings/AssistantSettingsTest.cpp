// The AI Assistants pane: its set-up texts, its client lines and its switch, over a real
// controller, settings file and socket server in a temporary home.

#include "XdgFolders.h"
#include "app/SettingsWindow.h"
#include "app/settings/AssistantSettings.h"
#include "app/settings/AssistantTexts.h"
#include "app/settings/PaneRows.h"
#include "app/settings/SettingsForm.h"
#include "app/settings/SettingsView.h"
#include "dashboard/SidebarRow.h"
#include "app/settings/SwitchRow.h"
#include "assistant/Server.h"
#include "support/ControllerHarness.h"
#include "support/Screenshot.h"
#include "ui/widgets/HoverButton.h"
#include "ui/widgets/PlainLabel.h"

#include <QClipboard>
#include <QFile>
#include <QGuiApplication>
#include <QJsonDocument>
#include <QJsonObject>
#include <QMimeData>
#include <QProcess>

#include <gtest/gtest.h>

#include <sys/socket.h>
#include <sys/un.h>
#include <unistd.h>

namespace qf {
namespace {

using namespace test;
using AssistantSetup::Row;

// statusLines and the status text test walk this list, so a row that is left out of it is looked
// at by neither of them.
constexpr Row kRows[] = {Row::claudeCode, Row::codex, Row::claudeDesktop, Row::other};

// Sends one request line to the socket and gives the reply line, the event loop running meanwhile.
std::optional<QByteArray> ask(const QString& socket, const QByteArray& line)
{
    // Zeroed first, so that the path copied in below ends in a zero byte without one being added.
    sockaddr_un address = {};
    address.sun_family = AF_UNIX;
    const QByteArray path = QFile::encodeName(socket);
    // A path that fills sun_path exactly is refused too, because its closing zero would have no
    // room: with an array of 108 bytes, 107 is the longest that passes.
    if (path.size() >= qsizetype(sizeof(address.sun_path)))
        return std::nullopt;
    std::copy(path.begin(), path.end(), address.sun_path);
    // Non-blocking, so that the recv below returns at once when nothing has come yet. A blocking
    // one would stop the event loop that has to run during the wait.
    const int fd = ::socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC | SOCK_NONBLOCK, 0);
    // The line has to go out in one piece, and a short count from send is taken as a failure like
    // an error is. MSG_NOSIGNAL turns a closed peer into an error return, where the signal would
    // end the whole test program.
    if (::connect(fd, reinterpret_cast<const sockaddr*>(&address), sizeof(address)) != 0 ||
        ::send(fd, line.constData(), size_t(line.size()), MSG_NOSIGNAL) != line.size()) {
        ::close(fd);
        return std::nullopt;
    }
    QByteArray received;
    // The condition does the reading itself, up to 4096 bytes each time it is tried, so a reply
    // that comes in pieces is put together over several turns.
    spinUntil([&] {
        char buffer[4096];
        // A result of -1, such as for nothing there yet, neither adds bytes nor ends the wait.
        const ssize_t read = ::recv(fd, buffer, sizeof(buffer), 0);
        if (read > 0)
            received.append(buffer, qsizetype(read));
        // Zero means the peer has closed its end and no newline can follow, so waiting longer
        // would be pointless.
        return received.contains('\n') || read == 0;
    });
    ::close(fd);
    // Bytes without a newline are no reply, even if some did arrive before the wait ended.
    if (!received.contains('\n'))
        return std::nullopt;
    // The newline and whatever came after it are dropped.
    return received.left(received.indexOf('\n'));
}

// A socket that another copy of the program serves, listening at `socket` until it goes.
class OtherCopy
{
public:
    // Binds and listens but never accepts. That is enough to look alive, as the kernel completes a
    // connection to a listening Unix socket while its queue has room.
    explicit OtherCopy(const QString& socket)
    {
        sockaddr_un address = {};
        address.sun_family = AF_UNIX;
        const QByteArray path = QFile::encodeName(socket);
        std::copy(path.begin(), path.end(), address.sun_path);
        m_fd = ::socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0);
        // Binding is what creates the socket's file, and it fails if anything already has that
        // name. The outcome is kept for listening(), since a constructor can't use the ASSERT
        // macros; a test asserts it before going on.
        m_listening = ::bind(m_fd, reinterpret_cast<const sockaddr*>(&address), sizeof(address)) == 0
            && ::listen(m_fd, 8) == 0;
    }
    // Closing ends the listening but leaves the socket's file in place, so the tests unlink it
    // themselves.
    ~OtherCopy() { ::close(m_fd); }
    // A copy would close the same descriptor a second time.
    OtherCopy(const OtherCopy&) = delete;
    OtherCopy& operator=(const OtherCopy&) = delete;
    bool listening() const { return m_listening; }

private:
    int m_fd = -1;
    bool m_listening = false;
};

// Tests call startController() before makePane(), which dereferences the controller. Those that
// need a stored value at the start write it before they make the pane.
class AssistantSettingsTest : public ControllerFixture
{
protected:
    void TearDown() override
    {
        // The server holds the controller.
        MCP::shutDownServer();
        // Comes after the server's shutdown, so that nothing is still holding the controller when
        // the fixture takes its own things down.
        ControllerFixture::TearDown();
    }

    // The executable is the path that the set-up texts are built from; a test passes its own when
    // the quoting matters.
    std::unique_ptr<AssistantSettings> makePane(const QString& executable = QStringLiteral("/opt/q/quillfen"))
    {
        auto pane = std::make_unique<AssistantSettings>(*controller, executable);
        pane->resize(520, 560);
        pane->show();
        // Delivers what showing the pane has posted, so the test can look at it without running an
        // event loop.
        QCoreApplication::sendPostedEvents();
        return pane;
    }

    void storeClients(const QVariant& clients)
    {
        // Takes any QVariant, not only a map, so that a test can store a value of the wrong shape.
        settings->setValue(QStringLiteral("mcpClients"), clients);
        // Writes the value out to the file now, for readers that open the settings through an
        // object of their own.
        settings->sync();
    }

    // Counts back from the harness's clock and not from the real time, so ago(3 * 3600) reads as
    // "3 hours ago" whenever the test runs.
    QDateTime ago(qint64 seconds) const { return clock.now().addSecs(-seconds); }

    static QMap<Row, QString> statusLines(const AssistantSettings& pane)
    {
        // Holds only the rows whose line is showing. Comparing the whole map therefore also proves
        // that the other rows have none.
        QMap<Row, QString> lines;
        for (const Row row : kRows) {
            // isHidden() tells whether the line itself was hidden, whatever the state of the pane
            // around it; isVisible() would be false for every line of a pane that isn't shown.
            if (!pane.statusLine(row)->isHidden())
                lines.insert(row, pane.statusLine(row)->text());
        }
        return lines;
    }
};

TEST_F(AssistantSettingsTest, CommandsKeepThePathOneShellWord)
{
    // Within single quotes a shell has no escape, so the quote is closed, an escaped one is added
    // and a new quote is opened: it's becomes 'it'\''s'.
    EXPECT_EQ(AssistantSetup::addCommand(QStringLiteral("claude"), QStringLiteral("/opt/it's/quillfen")),
              QStringLiteral("claude mcp add quillfen -- '/opt/it'\\''s/quillfen' --mcp"));
    // A path with nothing special in it is quoted all the same.
    EXPECT_EQ(AssistantSetup::addCommand(QStringLiteral("codex"), QStringLiteral("/usr/bin/quillfen")),
              QStringLiteral("codex mcp add quillfen -- '/usr/bin/quillfen' --mcp"));

    // A shell reads each quoted path back as the one word it was.
    for (const QString& path : {QStringLiteral("/opt/it's/quillfen"), QStringLiteral("/opt/a b/$(id)`id`/q;x"),
                               QStringLiteral("/o/''\\'\"/q\n2")}) {
        QProcess shell;
        // printf repeats its format for each argument, so the bars count the words: "/opt/a b"
        // split in two would print "/opt/a|b|". The bar also guards a line break at a path's end.
        shell.start(QStringLiteral("/bin/sh"),
                    {QStringLiteral("-c"), QStringLiteral("printf '%s|' ") + AssistantSetup::shellQuoted(path)});
        ASSERT_TRUE(shell.waitForFinished(10000));
        EXPECT_EQ(QString::fromUtf8(shell.readAllStandardOutput()), path + QLatin1Char('|')) << path.toStdString();
    }
}

TEST_F(AssistantSettingsTest, DesktopConfigurationHasTheExactShape)
{
    // The text is compared character by character, so the indentation, the spaces around the
    // colons, "args" before "command" and the lack of a final newline all count.
    EXPECT_EQ(AssistantSetup::desktopConfig(QStringLiteral("/opt/Q uill/quillfen")),
              QStringLiteral("{\n"
                             "  \"mcpServers\" : {\n"
                             "    \"quillfen\" : {\n"
                             "      \"args\" : [\n"
                             "        \"--mcp\"\n"
                             "      ],\n"
                             "      \"command\" : \"/opt/Q uill/quillfen\"\n"
                             "    }\n"
                             "  }\n"
                             "}"));
    // Quotes, backslashes and line breaks in the path stay inside its JSON string.
    const QString odd = QStringLiteral("/opt/\"q\"\\x\n/quillfen");
    QJsonParseError error;
    // Read back through a parser rather than compared as text, because JSON allows more than one
    // way to escape the same character.
    const QJsonDocument parsed = QJsonDocument::fromJson(AssistantSetup::desktopConfig(odd).toUtf8(), &error);
    ASSERT_EQ(error.error, QJsonParseError::NoError);
    const QJsonObject server =
        parsed.object().value(QStringLiteral("mcpServers")).toObject().value(QStringLiteral("quillfen")).toObject();
    EXPECT_EQ(server.value(QStringLiteral("command")).toString(), odd);
}

TEST_F(AssistantSettingsTest, StatusLinesNameTheLatestClientOfEachRow)
{
    // A fixed locale and time zone keep the wording and the day boundaries the same on any
    // machine.
    const icu::Locale locale("en_US");
    const std::unique_ptr<icu::TimeZone> utc(icu::TimeZone::createTimeZone("UTC"));
    const qint64 day = 86400;
    const struct
    {
        const char* what;
        // Each client's name with the time it last connected.
        AssistantClients clients;
        // A row that isn't listed must give no text at all.
        QMap<Row, QString> lines;
    } cases[] = {
        {"both names with claude-code count, the later wins",
         {{"claude-code", ago(day)}, {"x-claude-code-y", ago(3 * 3600)}},
         {{Row::claudeCode, "Connected 3 hours ago"}}},
        {"only claude-ai itself is the desktop app",
         {{"claude-ai", ago(7 * day)}, {"claude-ai-beta", ago(0)}},
         {{Row::claudeDesktop, "Connected last week"}, {Row::other, "claude-ai-beta connected now"}}},
        {"only the latest other app is named",
         {{"cursor", ago(2 * day)}, {"zed", ago(day)}},
         {{Row::other, "zed connected yesterday"}}},
        {"the agent mode has a name of its own",
         {{"local-agent-mode-quillfen", ago(day)}},
         {{Row::other, "Claude (agent mode) connected yesterday"}}},
        {"names match case-sensitively",
         {{"codex-mcp-client", ago(62 * day)}, {"Claude-Code", ago(90)}},
         {{Row::codex, "Connected 2 months ago"}, {Row::other, "Claude-Code connected 1 minute ago"}}},
        {"no clients", {}, {}},
    };
    // Names are matched by different rules: "x-claude-code-y" counts for Claude Code because it
    // contains the name, while "claude-ai-beta" isn't the desktop app and falls to the other apps.
    // Times are cut down to whole units, so 90 seconds give "1 minute ago".
    for (const auto& c : cases) {
        QMap<Row, QString> lines;
        for (const Row row : kRows) {
            if (const std::optional<QString> text =
                    AssistantSetup::statusText(row, c.clients, clock.now(), locale, *utc))
                lines.insert(row, *text);
        }
        EXPECT_EQ(lines, c.lines) << c.what;
    }
}

TEST_F(AssistantSettingsTest, ThePaneReadsTheClientsEachTimeItIsShown)
{
    startController();
    // Stored before the pane is made, so its first showing already has them to read.
    storeClients(QVariantMap{{"claude-code", ago(86400)}, {"zed", ago(3 * 3600)}});
    const auto pane = makePane();
    EXPECT_EQ(statusLines(*pane), (QMap<Row, QString>{{Row::claudeCode, QStringLiteral("Connected yesterday")},
                                                      {Row::other, QStringLiteral("zed connected 3 hours ago")}}));

    // A stored value of any other shape shows no line anywhere, the next time the pane shows.
    for (const QVariant& malformed :
         {QVariant(QVariantList{ago(60)}), QVariant(QVariantMap{{"claude-code", ago(60)}, {"zed", "yesterday"}})}) {
        // The first value is a list where a map belongs. The second is a map with one good time
        // and one word that is no time; the good entry is dropped along with the bad one.
        storeClients(malformed);
        // The pane reads the clients on being shown, so it has to be hidden first for the second
        // show() to count.
        pane->hide();
        pane->show();
        EXPECT_TRUE(pane->clients().isEmpty());
        EXPECT_TRUE(statusLines(*pane).isEmpty());
    }
}

TEST_F(AssistantSettingsTest, TheSwitchWritesTheSettingAndFollowsWithTheServer)
{
    startController();
    const QString socket = home.file(QStringLiteral("mcp.sock"));
    const auto pane = makePane();
    // With nothing stored the switch is off, and the section below it is dimmed and can't be used.
    EXPECT_FALSE(pane->accessSwitch()->isChecked());
    EXPECT_FALSE(pane->connectSection()->isEnabled());
    EXPECT_DOUBLE_EQ(pane->connectOpacity(), 0.4);
    EXPECT_FALSE(pane->copyButtons().button(QStringLiteral("Codex"))->isEnabled());

    pane->accessSwitch()->click();
    // Read through a new Settings object, so this is the stored value and not the switch's own
    // state.
    EXPECT_EQ(Settings().boolean(QStringLiteral("mcpEnabled")), true);
    EXPECT_TRUE(pane->copyButtons().button(QStringLiteral("Codex"))->isEnabled());
    EXPECT_DOUBLE_EQ(pane->connectOpacity(), 1.0);
    EXPECT_TRUE(MCP::serverRunning());
    EXPECT_TRUE(QFile::exists(socket));
    // An assistant's call is answered at once.
    const std::optional<QByteArray> answer = ask(
        socket, R"({"jsonrpc":"2.0","id":7,"method":"tools/call","params":{"name":"status","arguments":{}}})" "\n");
    // Stops here without a reply, since the next line dereferences it.
    ASSERT_TRUE(answer.has_value());
    const QJsonObject reply = QJsonDocument::fromJson(*answer).object();
    // The reply carries the id of its request, 7.
    EXPECT_EQ(reply.value(QStringLiteral("id")).toInt(), 7);
    // A refused call would carry an "error" in place of the "result".
    EXPECT_TRUE(reply.value(QStringLiteral("result")).isObject()) << answer->toStdString();

    pane->accessSwitch()->click();
    EXPECT_EQ(Settings().boolean(QStringLiteral("mcpEnabled")), false);
    EXPECT_FALSE(MCP::serverRunning());
    EXPECT_FALSE(pane->connectSection()->isEnabled());

    // Showing a pane whose switch is stored on asks nothing of the server.
    settings->setValue(QStringLiteral("mcpEnabled"), true);
    // The setting is changed behind the first pane's back, so only the new pane made next starts
    // out from it.
    settings->sync();
    const auto shown = makePane();
    EXPECT_TRUE(shown->accessSwitch()->isChecked());
    EXPECT_TRUE(shown->connectSection()->isEnabled());
    EXPECT_FALSE(MCP::serverRunning());

    // Without its store the application serves nothing: the switch is only written.
    controller->setStoreFailed(true, false);
    // The switch starts on, so the two clicks write off and then on, and the stored value ends as
    // true.
    shown->accessSwitch()->click();
    shown->accessSwitch()->click();
    EXPECT_EQ(Settings().boolean(QStringLiteral("mcpEnabled")), true);
    EXPECT_FALSE(MCP::serverRunning());
    // The socket's file went when the server stopped, and neither click has made a new one.
    EXPECT_FALSE(QFile::exists(socket));
}

TEST_F(AssistantSettingsTest, SaysUnderTheSwitchWhenTheServerCantStart)
{
    startController();
    // A file that isn't a socket holds the socket's place, so the server can't start.
    QFile blocker(home.file(QStringLiteral("mcp.sock")));
    // Opening for writing creates the file, and it stays there, empty, once closed.
    ASSERT_TRUE(blocker.open(QIODevice::WriteOnly));
    blocker.close();
    const QString sentence = QStringLiteral(
        "Assistants can't connect: Quillfen couldn't open its socket in its data folder (File exists).");

    const auto pane = makePane();
    EXPECT_TRUE(pane->serverProblem()->isHidden());
    ::testing::internal::CaptureStdout();
    // Standard output is captured around the click and dropped, which keeps anything a failed
    // start prints out of the test's own output.
    pane->accessSwitch()->click();
    ::testing::internal::GetCapturedStdout();
    EXPECT_FALSE(MCP::serverRunning());
    EXPECT_TRUE(pane->accessSwitch()->isChecked()) << "the switch stays as the user set it";
    EXPECT_FALSE(pane->serverProblem()->isHidden());
    EXPECT_EQ(pane->serverProblem()->text(), sentence);

    // A start that failed before the pane was made shows as well.
    const auto later = makePane();
    EXPECT_FALSE(later->serverProblem()->isHidden());
    EXPECT_EQ(later->serverProblem()->text(), sentence);
    later->hide();

    // Off is no problem; on again with the place free, the server runs and the line goes.
    pane->accessSwitch()->click();
    EXPECT_TRUE(pane->serverProblem()->isHidden());
    // The place has to be free before the click, as switching on is what tries the start again.
    ASSERT_TRUE(QFile::remove(home.file(QStringLiteral("mcp.sock"))));
    pane->accessSwitch()->click();
    EXPECT_TRUE(MCP::serverRunning());
    EXPECT_TRUE(pane->serverProblem()->isHidden());
}

TEST_F(AssistantSettingsTest, SaysWhenAnotherCopyServesAssistants)
{
    startController();
    const QString socket = home.file(QStringLiteral("mcp.sock"));
    // Has to be listening before the switch is clicked, for the start to find the place taken by a
    // live socket.
    const OtherCopy other(socket);
    ASSERT_TRUE(other.listening());

    const auto pane = makePane();
    ::testing::internal::CaptureStdout();
    pane->accessSwitch()->click();
    ::testing::internal::GetCapturedStdout();
    EXPECT_FALSE(MCP::serverRunning());
    // A live socket gives this error and a plain file "File exists", and the pane chooses its
    // sentence by that difference.
    EXPECT_EQ(MCP::startFailure(), EADDRINUSE);
    EXPECT_FALSE(pane->serverProblem()->isHidden());
    EXPECT_EQ(pane->serverProblem()->text(), QStringLiteral("Another copy of Quillfen is serving assistants."));
    pane->accessSwitch()->click();
    EXPECT_TRUE(pane->serverProblem()->isHidden());
    ::unlink(QFile::encodeName(socket).constData());
}

TEST_F(AssistantSettingsTest, ScreenshotsOfAServerThatCantStart)
{
    startController();
    // Written straight to the settings because no switch is clicked here: updateServer() is called
    // directly.
    settings->setValue(QStringLiteral("mcpEnabled"), true);
    settings->sync();
    const QString socket = home.file(QStringLiteral("mcp.sock"));
    const XdgFolders xdg; // the General pane reads the desktop's folders
    for (const bool otherCopy : {false, true}) {
        // Belongs to one pass, so its descriptor is closed before the next pass begins.
        std::unique_ptr<OtherCopy> other;
        // Only names the path; no file exists until open(), which the pass with the other copy
        // doesn't call.
        QFile blocker(socket);
        if (otherCopy) {
            other = std::make_unique<OtherCopy>(socket);
            ASSERT_TRUE(other->listening());
        } else {
            ASSERT_TRUE(blocker.open(QIODevice::WriteOnly));
            blocker.close();
        }
        ::testing::internal::CaptureStdout();
        MCP::updateServer(*controller);
        ::testing::internal::GetCapturedStdout();
        // A start that succeeded would give pictures without the line they are meant to show.
        ASSERT_TRUE(MCP::startFailure());

        SettingsWindow window(*controller);
        // The window is on the stack, so closing it must not delete it.
        window.setAttribute(Qt::WA_DeleteOnClose, false);
        window.show();
        SidebarRow* row = window.view()->row(Pane::assistants);
        ASSERT_NE(row, nullptr);
        row->click();
        QCoreApplication::sendPostedEvents();
        // The cast gives null if the click led to some other pane, and the assertion below then
        // ends the test.
        auto* pane = qobject_cast<AssistantSettings*>(window.view()->paneWidget());
        ASSERT_NE(pane, nullptr);
        EXPECT_FALSE(pane->serverProblem()->isHidden());
        const QString name = otherCopy ? QStringLiteral("server-other-copy-") : QStringLiteral("server-problem-");
        inLightAndDark([&](const QString& look) { saveScreenshot(window, name + look); });
        ::unlink(QFile::encodeName(socket).constData());
    }
}

TEST_F(AssistantSettingsTest, CopyPutsTheRowsTextOnTheClipboardAndMovesCopied)
{
    startController();
    // The copy buttons are disabled while access is off, so the setting is on before the pane is
    // made.
    settings->setValue(QStringLiteral("mcpEnabled"), true);
    settings->sync();
    // The quote in the path makes the two commands differ from plain joined text, so the clipboard
    // shows that the quoting was applied.
    const QString executable = QStringLiteral("/opt/it's/quillfen");
    const auto pane = makePane(executable);
    CopyButtons& copy = pane->copyButtons();
    const QStringList titles{"Claude Code", "Codex", "Claude Desktop", "Other apps"};
    const auto buttonTexts = [&] {
        QStringList texts;
        for (const QString& title : titles)
            texts << copy.button(title)->text();
        return texts;
    };
    EXPECT_EQ(buttonTexts(), QStringList({"Copy", "Copy", "Copy", "Copy"}));

    // In the order of the titles above. The last row copies the bare path, without quotes.
    const QStringList copied{AssistantSetup::addCommand(QStringLiteral("claude"), executable),
                             AssistantSetup::addCommand(QStringLiteral("codex"), executable),
                             AssistantSetup::desktopConfig(executable), executable};
    for (qsizetype i = 0; i < titles.size(); ++i) {
        copy.button(titles[i])->click();
        const QMimeData* data = QGuiApplication::clipboard()->mimeData();
        // Plain text is the only format offered, so nothing styled can be pasted into a terminal.
        EXPECT_EQ(data->formats(), QStringList{QStringLiteral("text/plain")});
        EXPECT_EQ(data->text(), copied[i]);
        // Built anew for each click, as just one button may say "Copied": after the second click
        // Codex says it and Claude Code is back at "Copy".
        QStringList expected{"Copy", "Copy", "Copy", "Copy"};
        expected[i] = QStringLiteral("Copied");
        EXPECT_EQ(buttonTexts(), expected);
    }
}

TEST_F(AssistantSettingsTest, Screenshots)
{
    startController();
    settings->setValue(QStringLiteral("mcpEnabled"), true);
    settings->sync();
    // The last name is 90 characters long, to show what a line does with more text than it has
    // room for. Codex has no client here and so shows no line.
    storeClients(QVariantMap{{"claude-code", ago(3 * 3600)},
                             {"claude-ai", ago(86400)},
                             {QString(80, QLatin1Char('x')) + QStringLiteral("-assistant"), ago(600)}});
    const auto pane = makePane();
    pane->resize(520, 520);
    // Clicked so that the picture has one button saying "Copied" beside the others.
    pane->copyButtons().button(QStringLiteral("Codex"))->click();
    inLightAndDark([&](const QString& look) { saveScreenshot(*pane, QStringLiteral("assistants-") + look); });
    MCP::shutDownServer();
}

} // namespace
} // namespace qf
