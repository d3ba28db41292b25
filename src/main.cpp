#include "assistant/Relay.h"

#include <cstdio>
#include <cstring>

namespace {

// Looked at before any Qt object exists: the relay never starts the application's machinery.
int programMain(int argc, char** argv)
{
    for (int i = 1; i < argc; ++i) {
        if (std::strcmp(argv[i], "--mcp") == 0)
            qf::MCP::runAssistantRelay();
    }
    std::fputs("quillfen: the desktop application is not part of this build yet; "
               "start it with --mcp to serve AI assistants\n",
               stderr);
    return 1;
}

} // namespace

int main(int argc, char** argv)
{
    return programMain(argc, argv);
}
