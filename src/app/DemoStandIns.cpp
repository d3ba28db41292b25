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

void generateDemoData(ModelContext&)
{
}

} // namespace qf::demoStandIn
