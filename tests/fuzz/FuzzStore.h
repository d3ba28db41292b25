#pragma once

#include "FuzzSupport.h"

#include "store/ModelContainer.h"
#include "store/ModelContext.h"

#include <QHash>

#include <memory>

namespace qf::fuzz {

// One private store for the whole run. Its two contexts stay open, so that no run pays for
// opening the database or for the checkpoint SQLite makes when the last connection closes:
// `writer` inserts and saves, `reader` reads back what was saved, `scratch` holds inserts that
// are looked at and rolled back.
struct Store
{
    std::shared_ptr<ModelContainer> container = ModelContainer::inMemory();
    std::unique_ptr<ModelContext> writer = container->makeContext();
    std::unique_ptr<ModelContext> reader = container->makeContext();
    std::unique_ptr<ModelContext> scratch = container->makeContext();
};

inline Store& store()
{
    start();
    static Store store;
    return store;
}

// A save and a read back cost several times the reading of an input, so one input in 16 goes
// through the store; it is picked by the input's bytes, so that a finding replays.
inline bool throughStore(const uint8_t* data, size_t size)
{
    return qHashBits(data, size, 0) % 16 == 0;
}

// The rows the input gave are inserted into `context`: saved and deleted again when it is the
// writer, rolled back otherwise.
template <class... Entities>
void finish(ModelContext& context)
{
    if (&context != store().writer.get()) {
        context.rollback();
        return;
    }
    context.save();
    (context.deleteAll(Query<Entities>()), ...);
    context.save();
}

} // namespace qf::fuzz
