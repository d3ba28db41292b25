#include "assistant/Relay.h"
#include "assistant/Server.h"
#include "platform/InstanceLock.h"
#include "store/StoreFile.h"
#include "sync/SyncController.h"

#include <QCoreApplication>
#include <QSocketNotifier>

#include <csignal>
#include <cstdio>
#include <cstring>
#include <fcntl.h>
#include <unistd.h>

namespace {

int quitPipe[2] = {-1, -1};

void requestQuit(int)
{
    const char byte = 'q';
    [[maybe_unused]] const ssize_t written = ::write(quitPipe[1], &byte, 1);
}

// Until the desktop application arrives: the store, the controller and the assistant server,
// without windows and without the schedule, until SIGTERM or SIGINT.
int runHeadless(int argc, char** argv)
{
    QCoreApplication app(argc, argv);
    const auto running = qf::InstanceLock::tryAcquire();
    if (!running) {
        std::fputs("Quillfen is already running.\n", stderr);
        return 1;
    }
    const qf::OpenedStore store = qf::openStore();
    if (!store.container)
        return 1;

    if (::pipe2(quitPipe, O_CLOEXEC | O_NONBLOCK) != 0)
        return 1;
    QSocketNotifier quitting(quitPipe[0], QSocketNotifier::Read);
    QObject::connect(&quitting, &QSocketNotifier::activated, &app, [] {
        // Requests in flight end at once, so that no worker thread holds the exit up.
        qf::MCP::shutDownServer();
        QCoreApplication::quit();
    });
    struct sigaction action = {};
    action.sa_handler = requestQuit;
    sigemptyset(&action.sa_mask);
    ::sigaction(SIGTERM, &action, nullptr);
    ::sigaction(SIGINT, &action, nullptr);

    qf::SyncController controller(store.container);
    qf::MCP::updateServer(controller);
    const int status = app.exec();
    qf::MCP::shutDownServer();
    return status;
}

// Looked at before any Qt object exists: the relay never starts the application's machinery.
int programMain(int argc, char** argv)
{
    for (int i = 1; i < argc; ++i) {
        if (std::strcmp(argv[i], "--mcp") == 0)
            qf::MCP::runAssistantRelay();
    }
    return runHeadless(argc, argv);
}

} // namespace

int main(int argc, char** argv)
{
    return programMain(argc, argv);
}
