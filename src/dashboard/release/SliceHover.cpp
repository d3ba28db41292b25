#include "dashboard/release/SliceHover.h"

#include "dashboard/DashboardState.h"
#include "ui/widgets/HoverKey.h"

namespace qf {

HoverKey* sliceHoverKey(DashboardState& state, QObject* owner)
{
    auto* key = new HoverKey(owner);
    key->setKey(state.hoveredSlice());
    // Both sides drop a write of the value they hold, so the pair settles after one round.
    QObject::connect(key, &HoverKey::keyChanged, &state, [&state, key] { state.setHoveredSlice(key->key()); });
    QObject::connect(&state, &DashboardState::hoveredSliceChanged, key,
                     [&state, key] { key->setKey(state.hoveredSlice()); });
    return key;
}

} // namespace qf
