#include "support/TempHome.h"

#include "platform/SettingsWriteQueue.h"

#include <QCoreApplication>
#include <QDeadlineTimer>
#include <QThreadPool>

#include <gtest/gtest.h>

namespace qf::test {

TempHome::TempHome()
{
    EXPECT_TRUE(m_dir.isValid());
    m_hadPrevious = qEnvironmentVariableIsSet("QUILLFEN_HOME");
    m_previous = qgetenv("QUILLFEN_HOME");
    qputenv("QUILLFEN_HOME", m_dir.path().toLocal8Bit());
}

TempHome::~TempHome()
{
    // Work still running on the shared pool (a read of the store that a closed page left to end
    // by itself, say) opens files in the folder as it goes: one made while the folder is being
    // removed keeps it. Events go on meanwhile, for work that waits on this thread.
    QThreadPool* pool = QThreadPool::globalInstance();
    const QDeadlineTimer deadline(60'000);
    while (!pool->waitForDone(10)) {
        if (deadline.hasExpired()) {
            ADD_FAILURE() << "work on the shared thread pool didn't end within a minute";
            break;
        }
        if (QCoreApplication::instance())
            QCoreApplication::processEvents();
    }
    // A write still on its way would make the folder again after it is gone.
    SettingsWriteQueue::waitForWrites();
    if (m_hadPrevious)
        qputenv("QUILLFEN_HOME", m_previous);
    else
        qunsetenv("QUILLFEN_HOME");
}

} // namespace qf::test
