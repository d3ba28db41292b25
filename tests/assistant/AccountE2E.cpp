// Drives `quillfen --mcp` with the official SDK client against a synced fake account: prepares the
// node tests, serves the account, syncs it with qf-sync, saves its key on the Secret Service, turns
// assistant access on, runs the node tests, then checks what they left behind.
// Usage: account_e2e [--keep]; --keep leaves the home and the fakes up after the tests until
// interrupted, for trying other clients by hand. Exits 77 (skipped) without node, npm or the registry.

#include "connect/Credentials.h"
#include "platform/Settings.h"
#include "support/ChildReaper.h"
#include "support/FakeAccountOutput.h"

#include <QCoreApplication>
#include <QDateTime>
#include <QDeadlineTimer>
#include <QDir>
#include <QFile>
#include <QHash>
#include <QLockFile>
#include <QProcess>
#include <QRegularExpression>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QTextStream>
#include <QThread>

#include <csignal>
#include <cstdio>
#include <sys/wait.h>

namespace {

constexpr int skipCode = 77;

QTextStream& out()
{
    static QTextStream stream(stdout);
    return stream;
}

// Returns 1 so that callers can print the reason and leave with one return statement.
int fail(const QString& why)
{
    out() << "account_e2e: " << why << Qt::endl;
    return 1;
}

// Copies the node package and the test files into the build tree and installs the pinned client
// there once per lockfile. Returns 0 when ready, skipCode or 1 after saying why.
int prepareNode(const QString& sourceDir, const QString& workDir)
{
    // Both commands are looked up before anything is written, so a skipped run leaves the work
    // folder's package files as they were.
    for (const char* command : {"node", "npm"}) {
        if (QStandardPaths::findExecutable(QString::fromLatin1(command)).isEmpty()) {
            out() << "Assistant end-to-end test skipped: the " << command
                  << " command is missing (scripts/install-deps installs it)" << Qt::endl;
            return skipCode;
        }
    }
    if (!QDir().mkpath(workDir))
        return fail("can't make " + workDir);
    for (const char* name : {"package.json", "package-lock.json", "expected.mjs", "account.e2e.mjs"}) {
        const QString target = workDir + '/' + QLatin1String(name);
        // QFile::copy refuses to overwrite, so without this the second run in the same build tree
        // would fail.
        QFile::remove(target);
        if (!QFile::copy(sourceDir + '/' + QLatin1String(name), target))
            return fail(QStringLiteral("can't copy %1 into %2").arg(QLatin1String(name), workDir));
    }
    const auto bytes = [](const QString& path) {
        QFile file(path);
        return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
    };
    const QString marker = workDir + "/node_modules/.installed-lock";
    const QByteArray lock = bytes(workDir + "/package-lock.json");
    // The marker is a copy of the lockfile from the last install that succeeded. With no marker
    // its bytes read as empty, which doesn't equal the lockfile, so the install runs.
    if (bytes(marker) == lock)
        return 0;

    QProcess npm;
    npm.setWorkingDirectory(workDir);
    npm.setProcessChannelMode(QProcess::MergedChannels);
    npm.start(QStringLiteral("npm"), {"ci", "--no-audit", "--no-fund", "--loglevel=error"});
    // The wait returns false both when npm can't start and when it takes longer than five minutes.
    // Each of these, a crash and a nonzero exit code lead to the same handling.
    if (!npm.waitForFinished(300'000) || npm.exitStatus() != QProcess::NormalExit || npm.exitCode() != 0) {
        const QString log = QString::fromUtf8(npm.readAll());
        // Matches the whole log line that holds a network error, so the skip message can quote it.
        // Only such a line turns a failed install into a skip; other failures return 1.
        static const QRegularExpression offline(
            QStringLiteral("[^\\n]*(ENOTFOUND|EAI_AGAIN|ECONNREFUSED|ECONNRESET|ETIMEDOUT|ENETUNREACH|EHOSTUNREACH|network)[^\\n]*"));
        const QRegularExpressionMatch match = offline.match(log);
        if (match.hasMatch()) {
            out() << "Assistant end-to-end test skipped: npm ci cannot reach the npm registry: " << match.captured(0).trimmed()
                  << Qt::endl;
            return skipCode;
        }
        return fail("npm ci failed in " + workDir + ":\n" + log);
    }
    // Written last, after npm ci succeeded: an install broken off earlier leaves no matching
    // marker and is done again. The old marker goes first because the copy won't overwrite it.
    QFile::remove(marker);
    QFile::copy(workDir + "/package-lock.json", marker);
    return 0;
}

// Gives the raw arguments, separated by NUL bytes as Linux keeps them, or an empty array when the
// process is gone. The caller splits at the NULs.
QByteArray commandLine(pid_t pid)
{
    QFile file(QStringLiteral("/proc/%1/cmdline").arg(pid));
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

// The fake prints its closing counts when SIGTERM ends it, so they can be read only after the
// wait. Returns 0 when both counts are there and are 0, else 1 with the fake's output in the
// message. Missing counts fail too, so a changed wording can't pass as zero.
int stopFake(QProcess& fake)
{
    ::kill(pid_t(fake.processId()), SIGTERM);
    if (!fake.waitForFinished(10'000))
        return fail("qf-fake-account did not stop on SIGTERM");
    const QString closing = QString::fromUtf8(fake.readAll());
    static const QRegularExpression refused(QStringLiteral("Refused for a bad token: (\\d+)"));
    static const QRegularExpression authorized(QStringLiteral("Lookup requests with Authorization: (\\d+)"));
    const QRegularExpressionMatch refusedMatch = refused.match(closing);
    const QRegularExpressionMatch authorizedMatch = authorized.match(closing);
    if (!refusedMatch.hasMatch() || !authorizedMatch.hasMatch())
        return fail("qf-fake-account printed no closing counts:\n" + closing);
    if (refusedMatch.captured(1) != QLatin1String("0") || authorizedMatch.captured(1) != QLatin1String("0"))
        return fail("qf-fake-account's closing counts are not both 0:\n" + closing);
    return 0;
}

} // namespace

int main(int argc, char** argv)
{
    QCoreApplication app(argc, argv);
    const bool keep = app.arguments().contains(QStringLiteral("--keep"));

    // Two runs of one build tree share the work folder: one at a time, or an install under way
    // takes the other's client from under it.
    if (!QDir().mkpath(QStringLiteral(QF_E2E_WORK)))
        return fail(QStringLiteral("can't make " QF_E2E_WORK));
    QLockFile workLock(QStringLiteral(QF_E2E_WORK "/.run.lock"));
    // Zero turns off staleness by age. With the default of 30 seconds another run could take the
    // lock while this one is still working, above all under --keep.
    workLock.setStaleLockTime(0);
    // Waits without a time limit until the other run has ended.
    if (!workLock.lock())
        return fail(QStringLiteral("can't lock " QF_E2E_WORK));
    if (const int prepared = prepareNode(QStringLiteral(QF_E2E_SOURCE), QStringLiteral(QF_E2E_WORK)); prepared != 0)
        return prepared;

    // The application a relay starts outlives it and comes back to this process.
    qf::test::ChildReaper reaper;
    QTemporaryDir home(QDir::tempPath() + QStringLiteral("/qfe-XXXXXX"));
    if (!home.isValid())
        return fail("can't make a temporary home");
    // Set in this process, so the fake and qf-sync inherit it. Node gets an environment built from
    // nothing and is given the same folder there.
    qputenv("QUILLFEN_HOME", QFile::encodeName(home.path()));

    QProcess fake;
    // Only the error output goes straight to the terminal. Standard output must stay readable
    // here, first for the account details and at the end for the closing counts.
    fake.setProcessChannelMode(QProcess::ForwardedErrorChannel);
    fake.start(QStringLiteral(QF_FAKE_ACCOUNT), {});
    if (!fake.waitForStarted())
        return fail("can't start qf-fake-account");
    const QHash<QString, QString> account = qf::test::readFakeAccount(fake, 10'000);
    // A missing label and an empty value both stop the run here, before a later step could use a
    // blank address or key.
    for (const char* key : {"App Store Connect", "Lookup", "Key file", "Key ID", "Issuer ID", "Vendor number", "Reports for"}) {
        if (account.value(QLatin1String(key)).isEmpty())
            return fail(QStringLiteral("qf-fake-account printed no \"%1\"").arg(QLatin1String(key)));
    }
    const QString ascUrl = account.value(QStringLiteral("App Store Connect"));
    const QString lookupUrl = account.value(QStringLiteral("Lookup"));

    {
        // The block closes this Settings object before qf-sync starts, so the two processes don't
        // have the settings open at once.
        qf::Settings settings;
        settings.setValue(QStringLiteral("baseCurrency"), QStringLiteral("USD"));
        settings.sync();
    }

    // Starts from the inherited environment and adds the two addresses, which lead qf-sync to the
    // fake services.
    QProcessEnvironment syncEnvironment = QProcessEnvironment::systemEnvironment();
    syncEnvironment.insert(QStringLiteral("QUILLFEN_ASC_URL"), ascUrl);
    syncEnvironment.insert(QStringLiteral("QUILLFEN_LOOKUP_URL"), lookupUrl);
    QProcess sync;
    sync.setProcessEnvironment(syncEnvironment);
    sync.setProcessChannelMode(QProcess::ForwardedChannels);
    // Taken just before the start, and its partner syncEnd just after the exit, so the sync lies
    // between them. Both are in UTC with milliseconds and go to the node tests as QF_SYNC_START
    // and QF_SYNC_END.
    const QString syncStart = QDateTime::currentDateTimeUtc().toString(Qt::ISODateWithMs);
    sync.start(QStringLiteral(QF_SYNC),
               {"--home", home.path(), "--key-file", account.value("Key file"), "--key-id", account.value("Key ID"),
                "--issuer-id", account.value("Issuer ID"), "--vendor", account.value("Vendor number")});
    if (!sync.waitForFinished(60'000) || sync.exitStatus() != QProcess::NormalExit || sync.exitCode() != 0)
        return fail(QStringLiteral("qf-sync did not finish with status 0 (%1)").arg(sync.exitCode()));
    const QString syncEnd = QDateTime::currentDateTimeUtc().toString(Qt::ISODateWithMs);

    QFile keyFile(account.value("Key file"));
    if (!keyFile.open(QIODevice::ReadOnly))
        return fail("can't read the key file");
    // Saving reports trouble by throwing. The catch turns that into a message and status 1 instead
    // of ending the process on an uncaught exception.
    try {
        qf::Credentials{account.value("Key ID"), account.value("Issuer ID"), account.value("Vendor number"),
                        QString::fromUtf8(keyFile.readAll())}
            .save();
    } catch (const std::exception& error) {
        return fail(QStringLiteral("can't save the key: %1").arg(QString::fromUtf8(error.what())));
    }
    {
        // Access is turned on only after the sync and the saved key, and before node starts.
        qf::Settings settings;
        settings.setValue(QStringLiteral("mcpEnabled"), true);
        settings.sync();
    }

    // Starts empty, so node and what it starts see only the variables listed here. A variable the
    // tests come to need must be added by hand.
    QProcessEnvironment nodeEnvironment;
    nodeEnvironment.insert(QStringLiteral("QUILLFEN_BINARY"), QStringLiteral(QF_QUILLFEN));
    nodeEnvironment.insert(QStringLiteral("QUILLFEN_VERSION"), QStringLiteral(QF_VERSION));
    nodeEnvironment.insert(QStringLiteral("QUILLFEN_HOME"), home.path());
    nodeEnvironment.insert(QStringLiteral("QUILLFEN_ASC_URL"), ascUrl);
    nodeEnvironment.insert(QStringLiteral("QUILLFEN_LOOKUP_URL"), lookupUrl);
    nodeEnvironment.insert(QStringLiteral("QF_SYNC_START"), syncStart);
    nodeEnvironment.insert(QStringLiteral("QF_SYNC_END"), syncEnd);
    // Lets Qt programs run without a display.
    nodeEnvironment.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("offscreen"));
    for (const char* name : {"DBUS_SESSION_BUS_ADDRESS", "PATH", "HOME"})
        nodeEnvironment.insert(QLatin1String(name), qEnvironmentVariable(name));
    QProcess node;
    node.setProcessEnvironment(nodeEnvironment);
    node.setWorkingDirectory(QStringLiteral(QF_E2E_WORK));
    node.setProcessChannelMode(QProcess::ForwardedChannels);
    node.start(QStringLiteral("node"), {"--test", "--test-concurrency=1", "account.e2e.mjs"});
    // On a timeout, kill() only sends the signal; the second wait collects the process before main
    // returns.
    if (!node.waitForFinished(150'000)) {
        node.kill();
        node.waitForFinished();
        return fail("node did not finish in time");
    }
    // After a crash exitCode() isn't meaningful, so a crash counts as 1.
    int status = node.exitStatus() == QProcess::NormalExit ? node.exitCode() : 1;

    if (keep) {
        out() << "Kept: " << QF_QUILLFEN << " --mcp with QUILLFEN_HOME=" << home.path() << " QUILLFEN_ASC_URL=" << ascUrl << " QUILLFEN_LOOKUP_URL=" << lookupUrl
              << " DBUS_SESSION_BUS_ADDRESS=" << qEnvironmentVariable("DBUS_SESSION_BUS_ADDRESS")
              << "\nWaiting until interrupted (Ctrl-C)." << Qt::endl;
        sigset_t stopSignals;
        sigemptyset(&stopSignals);
        sigaddset(&stopSignals, SIGINT);
        sigaddset(&stopSignals, SIGTERM);
        // Blocked signals stay pending and don't end the process, so sigwait can take one. The run
        // then goes on to the checks and the clean-up below instead of dying with its children
        // still running.
        pthread_sigmask(SIG_BLOCK, &stopSignals, nullptr);
        int received = 0;
        sigwait(&stopSignals, &received);
    }

    // Exactly one application, handed to this process when the relay that started it ended.
    QList<pid_t> applications;
    // Looked up after node has ended and before anything is stopped, so the list holds the fake
    // and whatever was handed over to this process.
    for (const pid_t child : qf::test::ChildReaper::children()) {
        if (child == pid_t(fake.processId()))
            continue;
        const QList<QByteArray> arguments = commandLine(child).split('\0');
        // A process with --mcp among its arguments is a relay, not the application, and isn't
        // counted.
        if (!arguments.contains("--mcp"))
            applications.append(child);
    }
    // From here on a failure sets the status without returning, so that the fake and each
    // application are still stopped.
    if (applications.size() != 1)
        status = fail(QStringLiteral("%1 application processes were started, not one").arg(applications.size()));

    if (const int stopped = stopFake(fake); stopped != 0)
        status = stopped;

    // These processes weren't started through a QProcess here, so they are signalled and collected
    // by process id.
    for (const pid_t application : applications) {
        ::kill(application, SIGTERM);
        // A program that doesn't end on its own within the time is killed, so the run still ends.
        const QDeadlineTimer deadline(15'000);
        // With WNOHANG the call returns 0 while the process still runs. Its id, once it has ended
        // and been collected, or -1 on an error ends the loop.
        while (::waitpid(application, nullptr, WNOHANG) == 0) {
            if (deadline.hasExpired()) {
                status = fail("the application did not end on SIGTERM");
                ::kill(application, SIGKILL);
                ::waitpid(application, nullptr, 0);
                break;
            }
            QThread::msleep(20);
        }
    }
    // Node's own result, unless one of the checks after it replaced it with 1.
    return status;
}
