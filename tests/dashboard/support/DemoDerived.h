#pragma once

#include "demo/DemoData.h"
#include "demo/DemoTables.h"
#include "derived/ComputeDerived.h"
#include "derived/Derived.h"
#include "platform/Settings.h"
#include "store/ModelContainer.h"
#include "store/ModelContext.h"

namespace qf::test {

// The derived value of the demo account, computed from freshly generated demo data in memory.
inline Derived demoDerived()
{
    const std::shared_ptr<ModelContainer> demo = ModelContainer::inMemory();
    const std::unique_ptr<ModelContext> context = demo->makeContext();
    generateDemoData(*context);
    Settings settings;
    Derived d;
    d.demo = true;
    computeDerived(d, *context, settings, DerivedRunOptions{demoListingCaches, {}});
    return d;
}

} // namespace qf::test
