#pragma once

#include <QByteArray>
#include <QString>

#include <QCoro/QCoroTask>

#include <chrono>
#include <optional>

namespace qf {

class SyncController;

namespace MCP {

// Starts the assistant server on the local socket when the assistant-access switch is on and
// none runs, stops it when the switch is off; anything else leaves it as it is. Main thread.
void updateServer(SyncController& controller);

// Whether the server listens now.
bool serverRunning();

// Why the socket can't be made in `folder`: it must be a folder of ours that no one else may write
// to. A folder reached through a link (a data folder moved to another disk) is judged by where
// the link leads. 0 when it can.
int folderProblem(const QString& folder);

// How many relays are connected now.
int openConnections();

// What the connections make the application hold now: requests read and not yet answered, and
// replies not yet written to their sockets.
qsizetype heldBytes();

// How long a connection's replies may wait without the relay taking any before the connection
// is closed (30 s outside tests).
void setStallLimitForTesting(std::chrono::milliseconds limit);

// Why the server isn't listening although the switch was on at the last update: the error number
// of the failed start. Nothing while it listens, after a start that worked, or while it is off.
std::optional<int> startFailure();

// At exit: stops listening, closes every connection (replies still owed are dropped) and cancels
// the tools' App Store Connect requests, so that nothing holds the exit up.
void shutDownServer();

// The reply to one request line (without its "\n"), or nothing when none is due. Main thread.
QCoro::Task<std::optional<QByteArray>> handleLine(QByteArray line, SyncController& controller);

} // namespace MCP
} // namespace qf
