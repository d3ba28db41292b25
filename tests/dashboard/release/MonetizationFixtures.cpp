#include "MonetizationFixtures.h"

#include "demo/DemoData.h"
#include "demo/DemoTables.h"
#include "derived/ComputeDerived.h"
#include "platform/Settings.h"
#include "store/ModelContainer.h"
#include "store/ModelContext.h"

namespace qf::test {

DemoAccount demoAccount()
{
    const std::shared_ptr<ModelContainer> demo = ModelContainer::inMemory();
    const std::unique_ptr<ModelContext> context = demo->makeContext();
    generateDemoData(*context);
    Settings settings;
    DemoAccount account;
    account.d.demo = true;
    computeDerived(account.d, *context, settings, DerivedRunOptions{demoListingCaches, {}});
    account.apps = context->fetch<TrackedApp>();
    return account;
}

} // namespace qf::test
