#include "MonetizationFixtures.h"

#include "dashboard/support/DemoDerived.h"
#include "demo/DemoData.h"

namespace qf::test {

DemoAccount demoAccount()
{
    DemoAccount account;
    account.d = demoDerived();
    // The rows the demo stores, with the money flag it gives each app.
    for (const DemoApp& app : demoApps())
        account.apps.push_back(trackedApp(app.appleID, app.monetized));
    return account;
}

} // namespace qf::test
