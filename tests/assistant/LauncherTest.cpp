/*
 * Starts the relay program as a child with state it must not pass on, sends it one tool call, and
 * checks the probe that the relay launches in place of the application. startRelay builds the
 * environment, pipes and signal mask, the test exchanges one line over those pipes, and readReport
 * turns the text file the probe leaves in the temporary home into a map. The relay is a direct
 * child and is reaped with waitpid. The probe is known only by the process ID in its report's
 * name, and the test has to kill it at the end.
 */
#include "RelayHarness.h"

#include "assistant/Protocol.h"
#include "support/TempHome.h"

#include <QDir>
#include <QFile>
#include <QMap>

#include <gtest/gtest.h>

#include <csignal>
#include <fcntl.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

extern char** environ;

namespace qf {
namespace {

using namespace test;

// The relay as an assistant starts it, with things it must not pass on: a descriptor without
// close-on-exec, a blocked signal and the desktop's start-up tokens.
struct RelayProcess
{
    pid_t pid = -1;
    int input = -1;
    LineReader output;
};

RelayProcess startRelay(const QByteArray& program, const QByteArray& probe, int leaked)
{
    QList<QByteArray> environment;
    for (char** entry = environ; *entry; ++entry)
        environment.append(*entry);
    environment << "DESKTOP_STARTUP_ID=test-start" << "XDG_ACTIVATION_TOKEN=test-token";
    // These pointers reach into the byte arrays of environment, so that list must stay unchanged
    // until posix_spawn has returned.
    std::vector<char*> envp;
    for (QByteArray& entry : environment)
        envp.push_back(entry.data());
    envp.push_back(nullptr);

    int input[2];
    int output[2];
    // Close-on-exec keeps the original pipe ends out of the relay; only the dup2 copies on 0 and 1
    // survive. If the relay inherited the write end of its own input, closing relay.input would
    // never give it end of file.
    EXPECT_EQ(::pipe2(input, O_CLOEXEC), 0);
    EXPECT_EQ(::pipe2(output, O_CLOEXEC), 0);
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_adddup2(&actions, input[0], 0);
    posix_spawn_file_actions_adddup2(&actions, output[1], 1);
    posix_spawn_file_actions_adddup2(&actions, leaked, 9); // dup2 leaves close-on-exec off
    posix_spawnattr_t attributes;
    posix_spawnattr_init(&attributes);
    sigset_t mask;
    sigemptyset(&mask);
    sigaddset(&mask, SIGUSR1);
    posix_spawnattr_setsigmask(&attributes, &mask);
    // Without this flag the mask above is ignored and SIGUSR1 would not start out blocked.
    posix_spawnattr_setflags(&attributes, POSIX_SPAWN_SETSIGMASK);
    QByteArray name = program;
    QByteArray argument = probe;
    char* argv[] = {name.data(), argument.data(), nullptr};
    RelayProcess relay;
    EXPECT_EQ(posix_spawn(&relay.pid, program.constData(), &actions, &attributes, argv, envp.data()), 0);
    posix_spawn_file_actions_destroy(&actions);
    posix_spawnattr_destroy(&attributes);
    ::close(input[0]);
    ::close(output[1]);
    relay.input = input[1];
    relay.output = LineReader(output[0]);
    return relay;
}

// Each line is split at its first space, so "fd0 /dev/null" gives fd0 the value /dev/null and a
// value may hold further spaces. Lines without a space, or starting with one, are dropped, and a
// file that can't be opened gives an empty map.
QMap<QString, QString> readReport(const QString& path)
{
    QFile file(path);
    QMap<QString, QString> report;
    if (!file.open(QIODevice::ReadOnly))
        return report;
    for (const QByteArray& line : file.readAll().split('\n')) {
        const qsizetype space = line.indexOf(' ');
        if (space > 0)
            report.insert(QString::fromUtf8(line.first(space)), QString::fromUtf8(line.sliced(space + 1)));
    }
    return report;
}

TEST(LauncherTest, StartsTheApplicationDetachedAndClean)
{
    TempHome home;
    setAccess(true);
    QFile leaked(home.file("leaked.txt"));
    ASSERT_TRUE(leaked.open(QIODevice::WriteOnly));

    RelayProcess relay = startRelay(QF_RELAY_WITH_PROBE, QF_LAUNCH_PROBE, leaked.handle());
    ASSERT_TRUE(MCP::writeAll(relay.input, toolCall(1)));
    const auto reply = relay.output.readLine(20s);
    ASSERT_TRUE(reply);
    EXPECT_TRUE(reply->contains("Quillfen isn't running and couldn't be started.")) << reply->toStdString();

    // The probe never listens: it has written its report by now or will shortly.
    QStringList reports;
    for (int i = 0; i < 500 && reports.isEmpty(); ++i) {
        reports = QDir(home.path()).entryList({"launched-*.txt"}, QDir::Files);
        if (reports.isEmpty())
            std::this_thread::sleep_for(10ms);
    }
    ASSERT_EQ(reports.size(), 1) << "launched once";
    const QMap<QString, QString> report = readReport(home.file(reports.first()));
    // The name carries the process ID: "launched-4711.txt" is cut to "4711.txt" and then to 4711.
    // Text that isn't a number gives 0, which the next check refuses.
    const pid_t probe = reports.first().section('-', 1).section('.', 0, 0).toInt();
    ASSERT_GT(probe, 0);

    EXPECT_EQ(report.value("arguments"), "1");
    EXPECT_EQ(report.value("argument1"), "-background") << "the application starts without its window";
    EXPECT_EQ(report.value("session-is-pid"), "yes");
    EXPECT_EQ(report.value("fd0"), "/dev/null");
    EXPECT_EQ(report.value("fd1"), "/dev/null");
    EXPECT_EQ(report.value("fd2"), "/dev/null");
    EXPECT_EQ(report.value("others"), "none");
    EXPECT_EQ(report.value("DESKTOP_STARTUP_ID"), "absent");
    EXPECT_EQ(report.value("XDG_ACTIVATION_TOKEN"), "absent");
    EXPECT_EQ(report.value("SIGPIPE"), "default");
    EXPECT_EQ(report.value("blocked"), "none");

    // The relay ends with its input, and its output with it, whatever the application does.
    ::close(relay.input);
    int status = -1;
    ASSERT_EQ(::waitpid(relay.pid, &status, 0), relay.pid);
    EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0);
    // End of file arrives only when no process holds the write end any more, so this also shows
    // that the running probe didn't inherit the relay's output.
    EXPECT_TRUE(relay.output.atEnd(5s));
    EXPECT_EQ(::kill(probe, 0), 0) << "the application still runs";

    ::kill(probe, SIGKILL);
    ::close(relay.output.fd());
}

} // namespace
} // namespace qf
