#include "app/Application.h"
#include "assistant/Relay.h"

#include <cstring>

namespace {

// Looked at before any Qt object exists: the relay never starts the application's machinery.
int programMain(int argc, char** argv)
{
    for (int i = 1; i < argc; ++i) {
        if (std::strcmp(argv[i], "--mcp") == 0)
            qf::MCP::runAssistantRelay();
    }
    return qf::runApplication(argc, argv);
}

} // namespace

int main(int argc, char** argv)
{
    return programMain(argc, argv);
}
