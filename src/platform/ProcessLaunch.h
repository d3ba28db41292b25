#pragma once

#include <QByteArray>
#include <QString>

#include <sys/types.h>
#include <variant>

namespace qf {

// The absolute path of the running executable; empty when it can't be read.
QByteArray ownExecutablePath();

// Starts a new copy of `program` (an absolute path; no shell, no search) with its path as the
// only argument, and does not wait for it: standard input on /dev/null, output and error shared
// with us, no descriptor of ours from 3 up, a session of its own, every signal at its default
// and none blocked, our environment. A thread of ours reaps it should it end while we run.
// Gives the child's pid, or the reason it couldn't start.
std::variant<pid_t, QString> launchNewInstance(const QByteArray& program);

} // namespace qf
