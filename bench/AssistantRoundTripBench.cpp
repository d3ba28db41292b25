// Tool calls answered by the headless application over a store of 20 apps: for each of "status"
// (answered by the router itself), "apps" (from the published derived value) and "reviews" (rows
// read from the store), 2,000 one after another straight on its socket, then 2,000 through a
// `quillfen --mcp` relay on pipes. Reports the 50th, 95th and 99th percentile of each from the
// same run, in milliseconds.

#include "platform/Settings.h"
#include "store/Entities.h"
#include "store/ModelContainer.h"
#include "store/ModelContext.h"

#include <benchmark/benchmark.h>

#include <QByteArray>
#include <QFile>
#include <QTemporaryDir>

#include <algorithm>
#include <cstring>
#include <string>
#include <chrono>
#include <csignal>
#include <fcntl.h>
#include <poll.h>
#include <spawn.h>
#include <sys/socket.h>
#include <sys/un.h>
#include <sys/wait.h>
#include <thread>
#include <unistd.h>
#include <vector>

// POSIX leaves the declaration of environ to the program; spawn copies it into each child's
// environment.
extern char** environ;

namespace {

using Clock = std::chrono::steady_clock;
constexpr int calls = 2000;
const char* const tools[] = {"status", "apps", "reviews"};

// The trailing line feed ends the message, just as roundTrip takes a line feed as the end of the
// reply. The id can stay 1 because only one call is in flight at a time.
QByteArray toolCall(const char* tool)
{
    return QByteArray(R"({"jsonrpc":"2.0","id":1,"method":"tools/call","params":{"name":")") + tool + "\"}}\n";
}

// Starts QF_QUILLFEN with the given descriptors as its standard input and output; a negative one
// leaves the inherited stream in place. The caller has to wait for the returned process.
pid_t spawn(const std::vector<QByteArray>& arguments, int input, int output)
{
    std::vector<QByteArray> environment;
    for (char** entry = environ; *entry; ++entry) {
        // The inherited bus address is dropped before another is appended, so the child sees one
        // entry, not two with the choice left to its lookup.
        if (!QByteArray(*entry).startsWith("DBUS_SESSION_BUS_ADDRESS="))
            environment.emplace_back(*entry);
    }
    environment.emplace_back("DBUS_SESSION_BUS_ADDRESS=unix:path=/nonexistent/quillfen-bench-bus");
    std::vector<char*> envp;
    // envp and argv point into the buffers of these byte arrays, so the arrays must stay alive and
    // unchanged until posix_spawn returns. Both lists end in a null pointer.
    for (QByteArray& entry : environment)
        envp.push_back(entry.data());
    envp.push_back(nullptr);
    std::vector<QByteArray> args{QF_QUILLFEN};
    args.insert(args.end(), arguments.begin(), arguments.end());
    std::vector<char*> argv;
    for (QByteArray& argument : args)
        argv.push_back(argument.data());
    argv.push_back(nullptr);

    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    // dup2 gives the child copies without the close-on-exec flag, so they survive the exec while
    // the O_CLOEXEC originals close.
    if (input >= 0)
        posix_spawn_file_actions_adddup2(&actions, input, 0);
    if (output >= 0)
        posix_spawn_file_actions_adddup2(&actions, output, 1);
    pid_t pid = -1;
    posix_spawn(&pid, QF_QUILLFEN, &actions, nullptr, argv.data(), envp.data());
    posix_spawn_file_actions_destroy(&actions);
    return pid;
}

// Writes the call, reads up to the reply's line feed.
bool roundTrip(int out, int in, const QByteArray& call, QByteArray& buffer)
{
    // A short write counts as a failure, since the rest of the call is never sent.
    if (::write(out, call.constData(), size_t(call.size())) != call.size())
        return false;
    char chunk[65536];
    // The buffer outlives the call: bytes read past one reply's line feed stay in it and are
    // looked at here before the next read. End of file and a read error both end the exchange.
    while (!buffer.contains('\n')) {
        const ssize_t got = ::read(in, chunk, sizeof chunk);
        if (got <= 0)
            return false;
        buffer.append(chunk, got);
    }
    buffer.remove(0, buffer.indexOf('\n') + 1);
    return true;
}

struct Percentiles
{
    double p50 = 0;
    double p95 = 0;
    double p99 = 0;
};

// Times each call from before its write until its whole reply line is in. One failed call ends the
// series, and -1 in all three fields then stands for an incomplete measurement.
Percentiles measure(int out, int in, const QByteArray& call)
{
    std::vector<double> milliseconds;
    QByteArray buffer;
    for (int i = 0; i < calls; ++i) {
        const auto start = Clock::now();
        if (!roundTrip(out, in, call, buffer))
            break;
        milliseconds.push_back(std::chrono::duration<double, std::milli>(Clock::now() - start).count());
    }
    if (milliseconds.size() != size_t(calls))
        return {-1, -1, -1};
    std::sort(milliseconds.begin(), milliseconds.end());
    // With 2,000 sorted samples these are indexes 1000, 1900 and 1980. Multiplying before dividing
    // keeps the integer arithmetic exact.
    return {milliseconds[calls / 2], milliseconds[calls * 95 / 100], milliseconds[calls * 99 / 100]};
}

void BM_ToolRoundTrip(benchmark::State& state)
{
    // The socket path has to fit sun_path, 108 bytes on Linux. This short template plus
    // "/mcp.sock" takes 29.
    QTemporaryDir home(QStringLiteral("/tmp/qf-bench-XXXXXX"));
    // Must be set before spawn, which hands the current environment to the children.
    qputenv("QUILLFEN_HOME", QFile::encodeName(home.path()));
    {
        // The enclosing block ends this process's container, context and settings objects before
        // the application starts on the same home.
        auto container = qf::ModelContainer::open(home.filePath(QStringLiteral("Quillfen.store")));
        auto context = container->makeContext();
        for (int i = 0; i < 20; ++i) {
            const QString id = QString::number(1'400'000'000 + i);
            context->insert(std::make_shared<qf::TrackedApp>(id, "com.example.app" + id, "App " + id));
        }
        context->save();
        qf::Settings settings;
        settings.setValue(QStringLiteral("mcpEnabled"), true);
        settings.sync();
    }
    const pid_t application = spawn({}, -1, -1);
    const QByteArray socketPath = QFile::encodeName(home.filePath(QStringLiteral("mcp.sock")));
    // Waits at most 500 × 20 ms, 10 seconds, for the socket file. If it never appears, the connect
    // below fails and the run is reported as an error.
    for (int i = 0; i < 500 && !QFile::exists(QString::fromUtf8(socketPath)); ++i)
        std::this_thread::sleep_for(std::chrono::milliseconds(20));

    for (auto _ : state) {
        // Zeroing the structure leaves the copied path null-terminated.
        sockaddr_un address = {};
        address.sun_family = AF_UNIX;
        std::memcpy(address.sun_path, socketPath.constData(), size_t(socketPath.size()));
        const int socket = ::socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0);
        if (::connect(socket, reinterpret_cast<const sockaddr*>(&address), sizeof address) != 0) {
            state.SkipWithError("the application doesn't listen");
            break;
        }
        for (const char* tool : tools) {
            const Percentiles direct = measure(socket, socket, toolCall(tool));
            state.counters[std::string(tool) + "_socket_p50_ms"] = direct.p50;
            state.counters[std::string(tool) + "_socket_p95_ms"] = direct.p95;
            state.counters[std::string(tool) + "_socket_p99_ms"] = direct.p99;
        }
        ::close(socket);

        int toRelay[2];
        int fromRelay[2];
        if (::pipe2(toRelay, O_CLOEXEC) != 0 || ::pipe2(fromRelay, O_CLOEXEC) != 0) {
            state.SkipWithError("no pipes");
            break;
        }
        // The parent closes its copies of the relay's ends right after this, so a relay that exits
        // shows up as end of file instead of a read that blocks. Later, toRelay[1] is closed
        // before the waitpid to give the relay its end of input.
        const pid_t relay = spawn({"--mcp"}, toRelay[0], fromRelay[1]);
        ::close(toRelay[0]);
        ::close(fromRelay[1]);
        for (const char* tool : tools) {
            const Percentiles relayed = measure(toRelay[1], fromRelay[0], toolCall(tool));
            state.counters[std::string(tool) + "_relay_p50_ms"] = relayed.p50;
            state.counters[std::string(tool) + "_relay_p95_ms"] = relayed.p95;
            state.counters[std::string(tool) + "_relay_p99_ms"] = relayed.p99;
        }
        ::close(toRelay[1]);
        ::waitpid(relay, nullptr, 0);
        ::close(fromRelay[0]);
    }
    ::kill(application, SIGTERM);
    ::waitpid(application, nullptr, 0);
}
// One iteration already makes 12,000 calls: three tools, two routes, 2,000 each. The results are
// in the counters; the reported time also covers starting and stopping the relay.
BENCHMARK(BM_ToolRoundTrip)->Iterations(1)->Unit(benchmark::kMillisecond);

} // namespace

BENCHMARK_MAIN();
