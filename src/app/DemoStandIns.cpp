/*
 * Answers no to both questions and leaves restoring a no-op.
 */
#include "app/DemoStandIns.h"

namespace qf::demoStandIn {

bool consumeOpenDemo()
{
    return false;
}

void restoreDemoBackup()
{
}

bool isDemoInstance()
{
    return false;
}

} // namespace qf::demoStandIn
