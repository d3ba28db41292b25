// The relay as the executable runs it, but launching the program named by its one argument in
// place of this executable, with the test's short tries.
// Usage: relay_with_probe <program>

#include "assistant/Launcher.h"
#include "assistant/Relay.h"

#include <QByteArray>

using namespace std::chrono_literals;

int main(int argc, char** argv)
{
    if (argc != 2)
        return 2;
    qf::MCP::RelayOptions options;
    options.launch = [program = QByteArray(argv[1])] {
        qf::MCP::launchInBackground(program, {qf::MCP::backgroundArgument});
    };
    options.tries = 3;
    options.interval = 10ms;
    options.endWait = 500ms;
    qf::MCP::runAssistantRelay(options);
}
