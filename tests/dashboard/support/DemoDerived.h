#pragma once

#include "demo/DemoData.h"
#include "demo/DemoTables.h"
#include "derived/ComputeDerived.h"
#include "derived/Derived.h"
#include "platform/Settings.h"
#include "store/ModelContainer.h"
#include "store/ModelContext.h"

namespace qf::test {

// The derived value of a store holding the demo account, computed with the demo's own tables.
inline Derived demoDerived(ModelContext& context)
{
    Settings settings;
    Derived d;
    d.demo = true;
    computeDerived(d, context, settings, DerivedRunOptions{demoListingCaches, {}});
    return d;
}

// The derived value of the demo account, computed from freshly generated demo data in memory.
inline Derived demoDerived()
{
    const std::shared_ptr<ModelContainer> demo = ModelContainer::inMemory();
    const std::unique_ptr<ModelContext> context = demo->makeContext();
    generateDemoData(*context);
    return demoDerived(*context);
}

} // namespace qf::test
