#pragma once

#include <QByteArray>
#include <QList>

#include <sys/types.h>

namespace qf::MCP {

// The argument the relay starts the application with: it starts without showing its window.
inline constexpr char backgroundArgument[] = "-background";

// Starts `program` (an absolute path: no shell, no search) with `arguments` and does not wait
// for it: in a new session, with standard input, output and error on /dev/null, no other
// descriptor of ours, SIGPIPE and SIGCHLD at their defaults and no blocked signal, and our
// environment without the desktop's start-up token, so that its window does not come to the
// front. A background thread reaps it when it ends. The child's pid, or -1.
pid_t launchInBackground(const QByteArray& program, const QList<QByteArray>& arguments = {});

} // namespace qf::MCP
