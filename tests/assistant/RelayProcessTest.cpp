// The real executable with "--mcp" on pipes, the way an assistant starts it.

#include "platform/Settings.h"
#include "store/StoreFile.h"
#include "support/TempHome.h"

#include <QFile>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QProcess>
#include <QThread>

#include <gtest/gtest.h>

namespace qf {
namespace {

// What one finished run of the relay leaves behind. runRelay fills it after the process has ended,
// so output and errors are complete and can be compared whole.
struct RelayResult
{
    QByteArray output;
    QByteArray errors;
    // Also stays -1 for a run that crashed, so a test that expects 0 fails on a crash instead of
    // reading a meaningless code.
    int exitCode = -1;
};

// Writes each piece separately, then ends the input.
RelayResult runRelay(const QList<QByteArray>& pieces, const QProcessEnvironment& extra = {})
{
    QProcess relay;
    // The extra entries are laid over a copy of this process's environment. They win on a clash,
    // and the child keeps everything else; setting only the extras would replace the whole
    // environment.
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    environment.insert(extra);
    relay.setProcessEnvironment(environment);
    relay.start(QStringLiteral(QF_QUILLFEN), {QStringLiteral("--mcp")});
    EXPECT_TRUE(relay.waitForStarted()) << relay.errorString().toStdString();
    for (const QByteArray& piece : pieces) {
        relay.write(piece);
        // Flushing and pausing after each piece makes it likely that the relay reads them
        // separately. Without this QProcess could send the buffered pieces together, and the
        // request split over two writes would no longer test joining.
        relay.waitForBytesWritten();
        QThread::msleep(20);
    }
    // Has to come before the wait: a relay still waiting for input would use up the 20 seconds and
    // fail.
    relay.closeWriteChannel();
    EXPECT_TRUE(relay.waitForFinished(20000));
    RelayResult run;
    run.output = relay.readAllStandardOutput();
    run.errors = relay.readAllStandardError();
    // QProcess gives a valid exit code only after a normal exit, so the status is looked at first.
    run.exitCode = relay.exitStatus() == QProcess::NormalExit ? relay.exitCode() : -1;
    return run;
}

// Builds one initialize request with its newline. A null params leaves the member out, while
// {"protocolVersion":3} gives ..."method":"initialize","params":{"protocolVersion":3}}. The id is
// 1 in each request, so a test that sends several must match replies by position.
QByteArray initialize(const QByteArray& params)
{
    return R"({"jsonrpc":"2.0","id":1,"method":"initialize")" + (params.isNull() ? "" : ",\"params\":" + params)
        + "}\n";
}

QJsonObject onlyReply(const RelayResult& run)
{
    // One reply ending in a newline splits into two parts, the second empty. A failed count
    // doesn't stop here: with no output at all, the caller gets an empty object and its own checks
    // fail too.
    const QList<QByteArray> lines = run.output.split('\n');
    EXPECT_EQ(lines.size(), 2) << run.output.toStdString();
    return QJsonDocument::fromJson(lines.value(0)).object();
}

// Spliced unescaped into expected JSON, so it must not contain a quote or a backslash.
const QByteArray accessOff = "AI assistant access is off. Turn it on in Quillfen › Settings › AI Assistants.";
// Replies are compared byte for byte, so the members stand in sorted order, as QJsonObject writes
// them.
const QByteArray parseError = R"({"error":{"code":-32700,"message":"Parse error"},"id":null,"jsonrpc":"2.0"})" "\n";

class RelayProcessTest : public ::testing::Test
{
protected:
    // Held by the fixture, so it exists before a test starts its relays and outlives the checks on
    // what they stored.
    test::TempHome m_home;
};

TEST_F(RelayProcessTest, AnswersLinesWithoutTheApplication)
{
    struct Case
    {
        const char* name;
        QList<QByteArray> pieces;
        QByteArray expected;
    };
    // A batch is refused as a whole: [1,2] gets one parse error, not two, so three bad lines give
    // three errors. An empty object and a notification get no reply, but a request whose id is
    // null does. With access off, a tool call gets a result marked isError, and the unknown method
    // gets a JSON-RPC error. The last line without a newline is dropped, so id 6 is never
    // answered.
    const QList<Case> cases{
        {"ping", {R"({"jsonrpc":"2.0","id":7,"method":"ping"})" "\n"}, R"({"id":7,"jsonrpc":"2.0","result":{}})" "\n"},
        {"batch, number, broken", {"[1,2]\n7\n{\"id\":\n"}, parseError + parseError + parseError},
        {"empty object and notification",
         {"{}\n" R"({"jsonrpc":"2.0","method":"notifications/initialized"})" "\n"},
         ""},
        {"tool call with access off",
         {R"({"jsonrpc":"2.0","id":"a","method":"tools/call","params":{"name":"status"}})" "\n"},
         R"({"id":"a","jsonrpc":"2.0","result":{"content":[{"text":")" + accessOff
             + R"(","type":"text"}],"isError":true}})" "\n"},
        {"another method with access off",
         {R"({"jsonrpc":"2.0","id":null,"method":"Tools/list"})" "\n"},
         R"({"error":{"code":-32603,"message":")" + accessOff + R"("},"id":null,"jsonrpc":"2.0"})" "\n"},
        {"ping over two writes", {R"({"id":3,"met)", "hod\":\"ping\"}\n"}, R"({"id":3,"jsonrpc":"2.0","result":{}})" "\n"},
        {"ping ending in CR LF", {R"({"id":4,"method":"ping"})" "\r\n"}, R"({"id":4,"jsonrpc":"2.0","result":{}})" "\n"},
        {"unfinished line at the end", {R"({"id":5,"method":"ping"})" "\n" R"({"id":6,"method":"pi)"},
         R"({"id":5,"jsonrpc":"2.0","result":{}})" "\n"},
    };
    // That none of these waits at the end is RelayLoopTest's: a loaded machine can take longer
    // than the end wait to start and stop a process.
    for (const Case& c : cases) {
        const RelayResult run = runRelay(c.pieces);
        EXPECT_EQ(run.output, c.expected) << c.name;
        // Refused or unfinished input is no failure of the process: it still ends with 0.
        EXPECT_EQ(run.exitCode, 0) << c.name;
    }
}

TEST_F(RelayProcessTest, InitializeAnswersTheAskedVersionWhenKnown)
{
    // Asked version, then answered version. The four known ones come back as asked. A later one,
    // an earlier one, a number and a missing params all get 2025-06-18, which is not the newest
    // known.
    const QList<std::pair<QByteArray, QString>> cases{
        {R"({"protocolVersion":"2024-11-05"})", "2024-11-05"},
        {R"({"protocolVersion":"2025-03-26"})", "2025-03-26"},
        {R"({"protocolVersion":"2025-06-18"})", "2025-06-18"},
        {R"({"protocolVersion":"2025-11-25"})", "2025-11-25"},
        {R"({"protocolVersion":"2026-07-28"})", "2025-06-18"},
        {R"({"protocolVersion":"1900-01-01"})", "2025-06-18"},
        {R"({"protocolVersion":3})", "2025-06-18"},
        {QByteArray(), "2025-06-18"},
    };
    // All requests go to one relay, which shows that a repeated initialize is answered afresh and
    // not with the first version.
    QList<QByteArray> pieces;
    for (const auto& [params, version] : cases)
        pieces.append(initialize(params));
    const RelayResult run = runRelay(pieces);
    const QList<QByteArray> lines = run.output.split('\n');
    // Eight replies give nine parts, the last one empty. This must be an ASSERT, as the loop below
    // indexes lines.
    ASSERT_EQ(lines.size(), cases.size() + 1) << run.output.toStdString();

    // Keeps what stands before " (", so "1.2 (34)" would give "1.2"; a text without it stays
    // whole.
    const QString version = runningVersion().section(QStringLiteral(" ("), 0, 0);
    for (int i = 0; i < cases.size(); ++i) {
        const QJsonObject result = QJsonDocument::fromJson(lines[i]).object().value("result").toObject();
        EXPECT_EQ(result.value("protocolVersion").toString(), cases[i].second) << cases[i].first.toStdString();
        // Members in sorted order, the server's name before its version.
        const QByteArray expectedStart = R"({"id":1,"jsonrpc":"2.0","result":{"capabilities":{"tools":{}},"instructions":"Two levels, both read-only.)";
        // Starts with the quote that closes the instructions. The text between the two ends is
        // left unchecked, so the instructions can grow without breaking this test.
        const QByteArray expectedEnd = R"(","protocolVersion":")" + cases[i].second.toUtf8()
            + R"(","serverInfo":{"name":"quillfen","version":")" + version.toUtf8() + R"("}}})";
        EXPECT_TRUE(lines[i].startsWith(expectedStart)) << lines[i].toStdString();
        EXPECT_TRUE(lines[i].endsWith(expectedEnd)) << lines[i].toStdString();
    }
}

TEST_F(RelayProcessTest, ToolListIsTheCatalogueWithTheConfiguredAddress)
{
    QProcessEnvironment extra;
    // The trailing slash is deliberate: the description below shows the address without it.
    extra.insert("QUILLFEN_ASC_URL", "http://127.0.0.1:9/asc-test/");
    // Nothing here turns access on, so the list must come back with access off as well.
    const RelayResult run = runRelay({R"({"id":"t","method":"tools/list"})" "\n"}, extra);
    const QJsonArray tools = onlyReply(run).value("result").toObject().value("tools").toArray();
    ASSERT_EQ(tools.size(), 22);
    EXPECT_EQ(tools[5].toObject().value("name"), "asc_get");
    EXPECT_TRUE(tools[5].toObject().value("description").toString().startsWith(
        "A GET request to the App Store Connect API (http://127.0.0.1:9/asc-test) with the user's key"));
    // Looks at the raw bytes, because parsing would turn \/ and / into the same text.
    EXPECT_TRUE(run.output.contains("(/v1/users, /v1/userInvitations)")) << "slashes are written unescaped";
}

TEST_F(RelayProcessTest, StandardOutputCarriesOnlyProtocolLinesWhenSettingsAreMalformed)
{
    // Written and closed before the relay starts, so the relay finds the whole broken file.
    QFile settings(m_home.file("settings.json"));
    ASSERT_TRUE(settings.open(QIODevice::WriteOnly));
    settings.write("this is not JSON");
    settings.close();

    const RelayResult run = runRelay({initialize(R"({"clientInfo":{"name":"probe"}})"),
                              R"({"id":2,"method":"tools/call","params":{"name":"apps"}})" "\n",
                              R"({"id":3,"method":"ping"})" "\n"});
    const QList<QByteArray> lines = run.output.split('\n');
    // Three replies and the empty end. A diagnostic printed to standard output would add a line
    // and fail here.
    ASSERT_EQ(lines.size(), 4) << run.output.toStdString();
    EXPECT_TRUE(lines[0].startsWith(R"({"id":1,"jsonrpc":"2.0","result":{"capabilities")"));
    // Settings that can't be read count as access off, and the ping after them is still answered.
    EXPECT_TRUE(lines[1].contains(accessOff));
    EXPECT_EQ(lines[2], R"({"id":3,"jsonrpc":"2.0","result":{}})");
    EXPECT_TRUE(run.errors.contains("Settings")) << "the diagnostic goes to standard error";
}

// Assistant apps often start two relays at once; neither may lose the other's client names.
TEST_F(RelayProcessTest, TwoRelaysRecordingClientsAtOnceLoseNone)
{
    constexpr int perRelay = 20;
    std::vector<std::unique_ptr<QProcess>> relays;
    for (const char* prefix : {"first", "second"}) {
        QByteArray input;
        for (int i = 0; i < perRelay; ++i)
            input += initialize(R"({"clientInfo":{"name":")" + QByteArray(prefix) + "-" + QByteArray::number(i) + "\"}}");
        auto relay = std::make_unique<QProcess>();
        relay->start(QStringLiteral(QF_QUILLFEN), {QStringLiteral("--mcp")});
        ASSERT_TRUE(relay->waitForStarted());
        // Only hands over the input. Writing, closing and waiting are separate loops so that both
        // relays run at the same time; finishing the first before starting the second would leave
        // nothing to compete.
        relay->write(input);
        relays.push_back(std::move(relay));
    }
    for (auto& relay : relays) {
        relay->waitForBytesWritten();
        relay->closeWriteChannel();
    }
    for (auto& relay : relays) {
        ASSERT_TRUE(relay->waitForFinished(60000));
        EXPECT_EQ(relay->exitCode(), 0);
        EXPECT_EQ(relay->readAllStandardOutput().count('\n'), perRelay);
    }

    // Read only after both relays have ended, when their last writes are done. A missing
    // dictionary becomes an empty map and fails the count.
    const QVariantMap clients = Settings().dictionary("mcpClients").value_or(QVariantMap());
    EXPECT_EQ(clients.size(), 2 * perRelay);
    for (const char* prefix : {"first", "second"}) {
        for (int i = 0; i < perRelay; ++i) {
            const QString name = QStringLiteral("%1-%2").arg(prefix).arg(i);
            // A missing name gives an invalid variant, whose type isn't QDateTime, so this checks
            // both presence and type.
            EXPECT_EQ(clients.value(name).typeId(), QMetaType::QDateTime) << name.toStdString();
        }
    }
}

} // namespace
} // namespace qf
