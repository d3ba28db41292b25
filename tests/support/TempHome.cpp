#include "support/TempHome.h"

#include "platform/SettingsWriteQueue.h"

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
    // A write still on its way would make the folder again after it is gone.
    SettingsWriteQueue::waitForWrites();
    if (m_hadPrevious)
        qputenv("QUILLFEN_HOME", m_previous);
    else
        qunsetenv("QUILLFEN_HOME");
}

} // namespace qf::test
