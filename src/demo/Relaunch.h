#pragma once

#include <QByteArray>
#include <QString>

#include <chrono>
#include <functional>

// Handing the user over to a freshly started copy of the application: the demo is entered and
// left this way, and this copy quits once the new one's window is up.

namespace qf {

using RelaunchFailure = std::function<void(const QString& text)>;
// relaunchApp, or a stand-in of a test.
using Relaunch = std::function<void(RelaunchFailure onFailure)>;

// Starts our own executable and quits once that child signals its window is ready, or after a
// timeout while it still runs. `onFailure` gets the reason when it can't start or ends before
// its ready; this copy then keeps running. One hand-over at a time: a call while one is under
// way does nothing.
void relaunchApp(RelaunchFailure onFailure);

// Whether a hand-over is under way: it can still quit this copy or report a failure.
bool relaunchInProgress();

// Whether the last hand-over's listener, watcher and timer still exist. They go soon after it
// ends; once they have, nothing of it can act any more.
bool handOverExistsForTesting();

// Ends every open modal dialog, the opening sheet included, then quits after the current event.
void quitForNewInstance();

struct RelaunchHooks
{
    QByteArray program;                          // empty: QCoreApplication::applicationFilePath()
    std::chrono::milliseconds timeout{90'000};   // how long to wait for the child's ready
    std::function<void()> quit;                  // none: QCoreApplication::quit
};

void setRelaunchHooksForTesting(RelaunchHooks hooks);

} // namespace qf
