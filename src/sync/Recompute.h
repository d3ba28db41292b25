#pragma once

#include "derived/Derived.h"
#include "derived/DerivedCaches.h"

#include <functional>
#include <memory>

namespace qf {

class ModelContainer;
class ModelContext;
class Settings;

// Fills a new derived value from the whole store. It runs on a worker thread with a store
// context and settings of its own; `value` is a copy of the published value with the base
// currency and the analytics state of this run already set. It should not throw: a throw
// publishes `value` as it came in.
using DerivedComputation = std::function<Derived(Derived value, ModelContext& context, Settings& settings)>;

// The whole derived computation. A demo value reads its seven listing caches from `demoTables`
// instead of the settings (seven empty tables without a source).
DerivedComputation derivedComputation(DemoCacheSource demoTables = {});

// What a controller computes until it is handed another computation: derivedComputation().
DerivedComputation defaultDerivedComputation();

// The worker-thread half of one recompute: a fresh context on `container` (none when there is
// no container), fresh settings, the computation, and the input back on any throw.
Derived runDerivedComputation(const DerivedComputation& compute,
                              const std::shared_ptr<ModelContainer>& container, Derived value);

} // namespace qf
