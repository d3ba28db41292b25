// Stands in for a new copy of the application in the hand-over tests. $QF_READY_CHILD picks what
// it does: "ready" posts its ready after 200 ms and waits, "exit" ends at once with status 3,
// anything else waits without a word. It waits until it is ended by a signal.

#include "platform/InstanceSignals.h"

#include <QCoreApplication>
#include <QTimer>

int main(int argc, char** argv)
{
    const QByteArray mode = qgetenv("QF_READY_CHILD");
    if (mode == "exit")
        return 3;
    QCoreApplication app(argc, argv);
    if (mode == "ready")
        QTimer::singleShot(200, [] { qf::InstanceSignals::sendReady(); });
    return app.exec();
}
