/*
 * Checks the bash command that analyticsCommand() builds, first as text and then by running it.
 * The plain tests look at the command's lines and send literals through a real bash. The
 * AnalyticsScriptTest fixture runs the whole command against a fake server: a test queues replies
 * with answer(), run() types the key path into bash, the server's handler takes one reply per
 * request, and posts() returns what arrived. The reply queue is shared with that handler, so it is
 * locked. TearDown() then checks that no token showed up in process arguments and that the
 * temporary folder is gone.
 */
#include "KeyFiles.h"

#include "support/FakeAppStoreConnect.h"

#include "connect/ASCClient.h"
#include "setup/AnalyticsCommand.h"

#include <QDir>
#include <QDirIterator>
#include <QJsonDocument>
#include <QJsonObject>
#include <QProcess>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <atomic>
#include <deque>
#include <mutex>

namespace qf {
namespace {

using test::FakeAppStoreConnect;
using test::Reply;

// Goes to standard output, so it is the first entry of Run::lines, even when the script then
// refuses the file.
const QString kPrompt = QStringLiteral("Drag your AuthKey_\u2026.p8 file into this terminal window and press Return:");
// Printed whenever the script gets through its list of apps, even if one of them failed. A refused
// file or a 401 or 403 ends the run before these lines.
const QStringList kClosing = {
    QStringLiteral("Now revoke \"Quillfen setup\" in App Store Connect \u203A Users and Access \u203A Integrations "
                   "\u203A Team Keys,"),
    QStringLiteral("then go back to Quillfen and click Check."),
};
const QString k401 =
    QStringLiteral("Apple rejected the key. Use the Admin key you just made, with its file name unchanged.");
const QString k403 = QStringLiteral("This key can't do it. Make the key with the Admin role.");

TEST(AnalyticsCommandTest, OpensAndClosesTheHereDocument)
{
    const QStringList lines =
        analyticsCommand(QStringLiteral("issuer"), {{QStringLiteral("1"), QStringLiteral("One")}}).split(u'\n');
    // The checks below read 4 + 8 lines from the front and 2 from the back. mid() past the end
    // returns a shorter list instead of failing, so a short command is caught here.
    ASSERT_GT(lines.size(), 12);
    // The quotes around the 'QUILLFEN' delimiter keep bash from expanding $ and backticks while it
    // copies the script to the file.
    EXPECT_EQ(lines.mid(0, 4),
              (QStringList{
                  QStringLiteral("d=$(mktemp -d) && cat > \"$d/quillfen-analytics.sh\" <<'QUILLFEN'"),
                  QStringLiteral("# Quillfen: turn on App Store analytics reports for your apps. Runs only on this "
                                 "computer."),
                  QStringLiteral("# It reads your Admin key file here in a terminal and sends one kind of request to "
                                 "Apple:"),
                  QStringLiteral("# \"create an analytics report request\". It saves nothing. Quillfen never sees the "
                                 "key."),
              }));
    // The issuer goes in twice, plain and as a JSON string whose quotes sit inside the bash
    // literal. The apps array is flat, ID then name, so its entries must stay in pairs. Under the
    // UTF-8 locale bash counts characters, not bytes.
    EXPECT_EQ(lines.mid(4, 8), (QStringList{
                                   QStringLiteral("export LC_ALL=C.UTF-8"),
                                   QString(),
                                   QStringLiteral("issuerID=$'issuer'"),
                                   QStringLiteral("issuerJSON=$'\"issuer\"'"),
                                   QStringLiteral("base=") + bashLiteral(ASCClient::baseAddress()),
                                   QStringLiteral("apps=("),
                                   QStringLiteral("    $'1' $'One'"),
                                   QStringLiteral(")"),
                               }));
    // The `;` makes rm run whether or not the script succeeds, which the check in TearDown()
    // depends on. The command has no final newline, or split() would add an empty last entry.
    EXPECT_EQ(lines.mid(lines.size() - 2),
              (QStringList{QStringLiteral("QUILLFEN"), QStringLiteral("bash \"$d/quillfen-analytics.sh\"; rm -rf \"$d\"")}));
    // The here-document ends only once.
    EXPECT_EQ(lines.count(QStringLiteral("QUILLFEN")), 1);
}

TEST(AnalyticsCommandTest, LiteralsEscapeWhatBashWouldReadOtherwise)
{
    EXPECT_EQ(bashLiteral(QStringLiteral("' \\ \" \n \r \t \u0001 \u007F \u00E9 \U0001F1E9\U0001F1EA")),
              QStringLiteral("$'\\' \\\\ \" \\n \\r \\t \\x01 \\x7f \u00E9 \U0001F1E9\U0001F1EA'"));

    // And bash reads each back exactly.
    const QStringList values{
        QStringLiteral("' \\ \" \n \r \t \u0001 \u001F \u007F \u00E9 \U0001F1E9\U0001F1EA"),
        QStringLiteral("$(touch x) `id` ${HOME} \\x41 \\'"),
        QStringLiteral("QUILLFEN\nQUILLFEN"),
        QString(),
    };
    // The second value would create a file if the quoting broke, and its \x41 must come back as
    // four characters, not as the letter A. The empty one must still yield a literal that prints
    // nothing.
    for (const QString& value : values) {
        QProcess bash;
        // printf %s adds no newline, so the output can be compared with the value exactly.
        bash.start(QStringLiteral("bash"), {QStringLiteral("-c"), QStringLiteral("printf %s ") + bashLiteral(value)});
        ASSERT_TRUE(bash.waitForFinished(10000));
        EXPECT_EQ(QString::fromUtf8(bash.readAllStandardOutput()), value);
    }
}

TEST(AnalyticsCommandTest, AppsWithOtherIdsAreLeftOut)
{
    const QStringList some = analyticsCommand(QStringLiteral("i"), {{QStringLiteral("12a"), QStringLiteral("Bad")},
                                                                    {QStringLiteral("12"), QStringLiteral("Good")},
                                                                    {QStringLiteral("\u0661"), QStringLiteral("Arabic")},
                                                                    {QString(), QStringLiteral("None")}})
                                 .split(u'\n');
    const qsizetype open = some.indexOf(QStringLiteral("apps=("));
    // indexOf() gives -1 for a missing line.
    ASSERT_GE(open, 0);
    EXPECT_EQ(some.mid(open, 3), (QStringList{QStringLiteral("apps=("), QStringLiteral("    $'12' $'Good'"),
                                              QStringLiteral(")")}));

    const QStringList none = analyticsCommand(QStringLiteral("i"), {{QStringLiteral("12a"), QStringLiteral("Bad")}})
                                 .split(u'\n');
    const qsizetype empty = none.indexOf(QStringLiteral("apps=("));
    // With no app left there is an empty line between the brackets, which bash still reads as an
    // empty array.
    EXPECT_EQ(none.mid(empty, 3), (QStringList{QStringLiteral("apps=("), QString(), QStringLiteral(")")}));
}

// Whether any process's arguments hold the text.
bool anyArgumentsHold(const QByteArray& text)
{
    // Needs Linux's /proc, where cmdline holds a process's arguments separated by zero bytes. A
    // text that spans two arguments is therefore not found.
    QDirIterator it(QStringLiteral("/proc"), QDir::Dirs | QDir::NoDotAndDotDot);
    while (it.hasNext()) {
        it.next();
        // A process may end between the listing and this open; open() then fails and the entry is
        // skipped.
        QFile file(it.filePath() + QStringLiteral("/cmdline"));
        if (file.open(QIODevice::ReadOnly) && file.readAll().contains(text))
            return true;
    }
    return false;
}

// The script's Content-Length is compared with the size of this text, so its spacing must stay as
// compact as the script's.
QByteArray requestBody(const QString& accessType, const QString& id)
{
    // The two-argument arg() fills both places in one pass, so a %2 inside the first value would
    // not be replaced.
    return QStringLiteral("{\"data\":{\"type\":\"analyticsReportRequests\",\"attributes\":{\"accessType\":\"%1\"},"
                          "\"relationships\":{\"app\":{\"data\":{\"type\":\"apps\",\"id\":\"%2\"}}}}}")
        .arg(accessType, id)
        .toUtf8();
}

// Runs the generated command the way a user's shell would, against the fake server, with the
// key's path typed in.
class AnalyticsScriptTest : public ::testing::Test
{
protected:
    struct Run
    {
        // Stays -1 when run() gives up on a script that hangs, a value no exit status has.
        int status = -1;
        QStringList lines;
        QString errors;
    };

    void SetUp() override
    {
        // "tmp" becomes TMPDIR, so leftovers can be seen there. "cwd" is where a stray `touch x`
        // would put its file. "my keys" has a space, so each run that types keyFile also tests a
        // path with a space.
        ASSERT_TRUE(QDir(work.path()).mkpath(QStringLiteral("tmp")));
        ASSERT_TRUE(QDir(work.path()).mkpath(QStringLiteral("cwd")));
        ASSERT_TRUE(QDir(work.path()).mkpath(QStringLiteral("my keys")));
        keyFile = work.filePath(QStringLiteral("my keys/AuthKey_%1.p8").arg(server.credentials().keyID));
        test::writeFile(keyFile, server.credentials().p8.toUtf8());
        // run() blocks without an event loop, so this has to be called on another thread. The
        // sender is still waiting for its answer, so its arguments can be read now. A JWT starts
        // with "ey", the base64 form of its opening {" characters.
        server.on(QStringLiteral("/v1/analyticsReportRequests")).handle([this](const test::RecordedRequest& request) {
            // The script's own text names the header, so look for the header's value.
            if (anyArgumentsHold("Bearer ey") || (!request.token.isEmpty() && anyArgumentsHold(request.token.toLatin1())))
                bearerInArguments = true;
            std::lock_guard lock(mutex);
            // front() on an empty deque is undefined. The odd status also shows up in the script's
            // output, so an unexpected request fails the test's comparison.
            if (answers.empty())
                return Reply{599, "no answer scripted"};
            Reply next = answers.front();
            answers.pop_front();
            return next;
        });
    }

    void TearDown() override
    {
        EXPECT_FALSE(bearerInArguments) << "the token was on a command line";
        // The Hidden and System flags make names with a leading dot and broken links count as
        // leftovers too.
        EXPECT_TRUE(QDir(work.filePath(QStringLiteral("tmp"))).isEmpty(QDir::AllEntries | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot))
            << "the temporary folder was left behind";
    }

    // Replies are used in the order queued, one per request, and an app takes two: ONGOING, then
    // ONE_TIME_SNAPSHOT. So {201, 201, 409, 409} serves two apps. Replies left over stay queued
    // for the next run in the same test.
    void answer(std::initializer_list<int> statuses)
    {
        std::lock_guard lock(mutex);
        for (int status : statuses)
            answers.push_back(Reply{status, "{}"});
    }
    void answer(const Reply& reply)
    {
        std::lock_guard lock(mutex);
        answers.push_back(reply);
    }

    // Runs the command with `typed` plus a newline as standard input, as if Return were pressed.
    // It can be called several times in one test; the server, the folders and any unused replies
    // carry over.
    Run run(const QList<OffApp>& apps, const QString& typed)
    {
        QProcess bash;
        QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
        environment.insert(QStringLiteral("TMPDIR"), work.filePath(QStringLiteral("tmp")));
        bash.setWorkingDirectory(work.filePath(QStringLiteral("cwd")));
        // The command's own status is that of its final rm; the script's is recorded on the side.
        const QString statusFile = work.filePath(QStringLiteral("status"));
        // Without this a second run whose script never started would read the first run's status.
        QFile::remove(statusFile);
        environment.insert(QStringLiteral("STATUS_FILE"), statusFile);
        bash.setProcessEnvironment(environment);
        // A shell function named bash takes the place of the command's last `bash` call and writes
        // down its status. `command bash` skips functions, so it doesn't call itself.
        const QString recordStatus = QStringLiteral(
            "bash() { command bash \"$@\"; local s=$?; printf %s \"$s\" >\"$STATUS_FILE\"; return \"$s\"; }\n");
        bash.start(QStringLiteral("bash"),
                   {QStringLiteral("-c"), recordStatus + analyticsCommand(server.credentials().issuerID, apps)});
        bash.write(typed.toUtf8() + "\n");
        // End of input makes a second read in the script fail at once rather than wait until the
        // timeout.
        bash.closeWriteChannel();
        Run result;
        if (!bash.waitForFinished(60000)) {
            ADD_FAILURE() << "the script did not finish";
            bash.kill();
            // kill() only sends the signal; this waits for the process to end before the QProcess
            // is destroyed.
            bash.waitForFinished();
            return result;
        }
        EXPECT_EQ(bash.exitStatus(), QProcess::NormalExit);
        EXPECT_EQ(bash.exitCode(), 0);
        // toInt() gives 0 for a missing or empty file, which would look like success, so `read`
        // tells the two apart.
        bool read = false;
        result.status = test::readFile(statusFile).toInt(&read);
        EXPECT_TRUE(read) << "the script did not run";
        QString out = QString::fromUtf8(bash.readAllStandardOutput());
        // Only one newline goes, so an extra blank line at the end still appears as an entry in
        // `lines`.
        if (out.endsWith(u'\n'))
            out.chop(1);
        result.lines = out.split(u'\n');
        result.errors = QString::fromUtf8(bash.readAllStandardError());
        return result;
    }

    QList<test::RecordedRequest> posts() const { return server.requests(QStringLiteral("/v1/analyticsReportRequests")); }

    FakeAppStoreConnect server;
    QTemporaryDir work;
    QString keyFile;
    std::mutex mutex;
    // Guarded by `mutex`: the test's thread appends at the back and the server's handler takes
    // from the front.
    std::deque<Reply> answers;
    // Set by the handler and read in TearDown(), hence atomic. Once true it stays true for the
    // whole test.
    std::atomic<bool> bearerInArguments = false;
};

TEST_F(AnalyticsScriptTest, TurnsOnEachAppAndSaysWhatAppleAnswered)
{
    // 201 reads as turned on or requested, 409 as already there. Neither is a failure, so the run
    // ends with "Done." and status 0.
    answer({201, 201, 409, 409});
    const Run result = run({{QStringLiteral("101"), QStringLiteral("Tide Log")},
                            {QStringLiteral("202"), QStringLiteral("Pebble")}},
                           keyFile);
    EXPECT_EQ(result.status, 0) << result.errors.toStdString();
    EXPECT_EQ(result.lines, (QStringList{kPrompt, QStringLiteral("\u2713 Tide Log: on, history requested"),
                                         QStringLiteral("\u2713 Pebble: already on, history already requested"),
                                         QString(), QStringLiteral("Done.")}
                             + kClosing));
    const auto sent = posts();
    // Stops the test here if the count is wrong, since the loop below indexes four entries.
    ASSERT_EQ(sent.size(), 4);
    const QByteArray expected[] = {requestBody("ONGOING", "101"), requestBody("ONE_TIME_SNAPSHOT", "101"),
                                   requestBody("ONGOING", "202"), requestBody("ONE_TIME_SNAPSHOT", "202")};
    for (int i = 0; i < 4; ++i) {
        EXPECT_EQ(sent[i].method, QStringLiteral("POST"));
        EXPECT_TRUE(sent[i].tokenAccepted);
        EXPECT_EQ(sent[i].header("Content-Type"), "application/json");
        EXPECT_EQ(sent[i].header("Content-Length").toInt(), expected[i].size());
    }
    // One token for the whole run.
    EXPECT_EQ(sent[0].token, sent[3].token);
}

TEST_F(AnalyticsScriptTest, RefusedKeyStopsAtOnce)
{
    const struct
    {
        int status;
        QString sentence;
    } cases[] = {{401, k401}, {403, k403}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.status);
        // The server lives through both cases, so the count of one below needs a fresh start.
        server.clearRequests();
        answer({c.status});
        const Run result = run({{QStringLiteral("1"), QStringLiteral("One")}, {QStringLiteral("2"), QStringLiteral("Two")}},
                               keyFile);
        EXPECT_EQ(result.status, 1);
        EXPECT_EQ(result.lines, (QStringList{kPrompt, c.sentence}));
        // Two apps would take four requests; the first refusal ends the run.
        EXPECT_EQ(posts().size(), 1);
    }
}

TEST_F(AnalyticsScriptTest, OtherAnswersAreQuotedSafelyAndTheRunGoesOn)
{
    // An escape, a line break, an invalid byte, a C1 control (CSI) and two-byte characters.
    QByteArray said = "Server \x1b[31mtrouble\nagain \xff\xc2\x9b" + QString(300, u'\u00E9').toUtf8();
    // The first request fails and the second succeeds, so one line reports both results. The exit
    // status is still 0, but the closing sentence changes from "Done.".
    answer(Reply{500, said});
    answer({201});
    const Run result = run({{QStringLiteral("1"), QStringLiteral("One")}}, keyFile);
    EXPECT_EQ(result.status, 0) << result.errors.toStdString();
    // Counted in characters, not bytes.
    const QString shown = (QStringLiteral("Server  [31mtrouble again  ") + QString(300, u'\u00E9')).left(200);
    EXPECT_EQ(result.lines,
              (QStringList{kPrompt, QStringLiteral("! One: Apple said 500: ") + shown + QStringLiteral(", history requested"),
                           QString(), QStringLiteral("Some apps didn't turn on; Quillfen will show which.")}
               + kClosing));
}

TEST_F(AnalyticsScriptTest, DraggedPathsAreCleaned)
{
    // Three ways a path with a space may arrive: with a backslash and a trailing space, in single
    // quotes, and in double quotes with blanks and a tab around them.
    QString escaped = keyFile;
    escaped.replace(QStringLiteral(" "), QStringLiteral("\\ "));
    for (const QString& typed : {escaped + QStringLiteral(" "), QStringLiteral("'") + keyFile + QStringLiteral("' "),
                                 QStringLiteral("  \"") + keyFile + QStringLiteral("\"\t")}) {
        SCOPED_TRACE(typed.toStdString());
        answer({201, 201});
        const Run result = run({{QStringLiteral("1"), QStringLiteral("One")}}, typed);
        EXPECT_EQ(result.status, 0) << result.errors.toStdString();
        // value(1) gives an empty string if the line is missing, where [1] would assert.
        EXPECT_EQ(result.lines.value(1), QStringLiteral("\u2713 One: on, history requested"));
    }
}

TEST_F(AnalyticsScriptTest, WrongFilesStopBeforeAnyRequest)
{
    // Holds a good key, so only its name can be the reason for the refusal. An empty input gets
    // the same message, as it lacks the prefix too.
    const QString named = work.filePath(QStringLiteral("key.p8"));
    test::writeFile(named, server.credentials().p8.toUtf8());
    const QString notKey = work.filePath(QStringLiteral("AuthKey_NOTAKEY123.p8"));
    test::writeFile(notKey, "hello\n");
    const QString encrypted = work.filePath(QStringLiteral("AuthKey_ENCRYPTED1.p8"));
    test::writeOpensslKey(encrypted, QStringLiteral("encrypted"));
    // A valid elliptic curve key, but ES256 signatures need the P-256 curve.
    const QString p384 = work.filePath(QStringLiteral("AuthKey_P384KEY001.p8"));
    test::writeOpensslKey(p384, QStringLiteral("p384"));

    const QString badName = QStringLiteral("The file name should start with AuthKey_ (as Apple names it).");
    const QString unreadable = QStringLiteral("Couldn't read an API key from that file.");
    const struct
    {
        QString typed;
        QString message;
    } cases[] = {
        {named, badName},
        {QString(), badName},
        {notKey, unreadable},
        {encrypted, unreadable},
        {p384, unreadable},
        {work.filePath(QStringLiteral("AuthKey_MISSING001.p8")), unreadable},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.typed.toStdString());
        const Run result = run({{QStringLiteral("1"), QStringLiteral("One")}}, c.typed);
        EXPECT_EQ(result.status, 1);
        EXPECT_EQ(result.lines, (QStringList{kPrompt, c.message}));
    }
    // Covers all the cases at once, because the recorded requests are not cleared between them.
    EXPECT_TRUE(posts().isEmpty());
}

TEST_F(AnalyticsScriptTest, ShortKeyIDGoesIntoTheTokenAndAppleRefusesIt)
{
    const QString shortName = work.filePath(QStringLiteral("AuthKey_ABCD.p8"));
    test::writeFile(shortName, server.credentials().p8.toUtf8());
    // No reply is queued, so the 401 comes from the fake server's own check of the token; the
    // handler would have answered 599.
    const Run result = run({{QStringLiteral("1"), QStringLiteral("One")}}, shortName);
    EXPECT_EQ(result.status, 1);
    EXPECT_EQ(result.lines, (QStringList{kPrompt, k401}));
    const auto sent = posts();
    ASSERT_EQ(sent.size(), 1);
    const auto token = test::decodeToken(sent[0].token);
    ASSERT_TRUE(token);
    EXPECT_EQ(token->header.value(QStringLiteral("kid")).toString(), QStringLiteral("ABCD"));
    // Apart from the Key ID the token is sound.
    EXPECT_FALSE(sent[0].tokenAccepted);
    // Checked against "ABCD" instead of the server's own Key ID, so the signature and the issuer
    // are tested by themselves.
    EXPECT_EQ(test::tokenProblem(sent[0].token, server.keyPair(), QStringLiteral("ABCD"), server.credentials().issuerID),
              std::nullopt);
}

TEST_F(AnalyticsScriptTest, NamesArePrintedBackUnchanged)
{
    // Quotes and a backslash, a line break, two command substitutions, and the here-document's own
    // delimiter.
    const QString names[] = {
        QStringLiteral("It's \"quoted\" \\ here"),
        QStringLiteral("Two\nlines"),
        QStringLiteral("$(touch x) `touch x`"),
        QStringLiteral("QUILLFEN"),
    };
    QList<OffApp> apps;
    for (int i = 0; i < 4; ++i) {
        apps.append({QString::number(i + 1), names[i]});
        answer({201, 201});
    }
    const Run result = run(apps, keyFile);
    EXPECT_EQ(result.status, 0) << result.errors.toStdString();
    // A name with a line break is spread over two entries of `lines`, so the search needs the
    // joined text.
    const QString out = result.lines.join(u'\n');
    for (const QString& name : names)
        EXPECT_TRUE(out.contains(QStringLiteral("\u2713 ") + name + QStringLiteral(": on, history requested")))
            << name.toStdString();
    // `touch x` would have made this file in the working directory if bash had run either form of
    // it.
    EXPECT_FALSE(QFile::exists(work.filePath(QStringLiteral("cwd/x"))));
}

TEST_F(AnalyticsScriptTest, WithoutAppsItStillAsksForTheKeyAndSendsNothing)
{
    // An empty apps array must not make the script fail, and the key is still asked for before the
    // loop that has nothing to do.
    const Run result = run({}, keyFile);
    EXPECT_EQ(result.status, 0) << result.errors.toStdString();
    EXPECT_EQ(result.lines, (QStringList{kPrompt, QString(), QStringLiteral("Done.")} + kClosing));
    EXPECT_TRUE(posts().isEmpty());
}

} // namespace
} // namespace qf
