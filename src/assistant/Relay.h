#pragma once

#include <chrono>
#include <functional>
#include <mutex>

// The process started with "--mcp": it answers the handshake, "ping" and the tool list itself
// and carries every other request, unchanged, over the local socket to the running application,
// starting the application when nothing answers there.
namespace qf::MCP {

struct RelayOptions
{
    // Opens the application in the background without waiting for it.
    std::function<void()> launch;
    // Connection tries after a launch, and the pause before each.
    int tries = 100;
    std::chrono::milliseconds interval{200};
    // How long the replies still owed may take once the input has ended.
    std::chrono::milliseconds endWait{10000};
};

// The options of the real relay: it launches this executable.
RelayOptions defaultRelayOptions();

// Reads requests from `input` until it ends, writes replies to `output` (which it owns from now
// on and closes once no reply can come any more), then returns after the end wait.
void runRelay(int input, int output, const RelayOptions& options);

// The relay on standard input and output; ends the process with status 0 when input ends.
[[noreturn]] void runAssistantRelay(const RelayOptions& options = defaultRelayOptions());

// Held for each whole line written to the relay's output, so that lines never interleave.
std::mutex& stdoutLock();

} // namespace qf::MCP
