#pragma once

class QObject;

namespace qf {

class DashboardState;
class HoverKey;

// A page's hover key for its donuts and legend rows, kept equal to the dashboard's hoveredSlice
// both ways: pointing at a slice on one card highlights that key on every card of the page, and
// a page built while a key is hovered starts with it. It lives as long as owner.
HoverKey* sliceHoverKey(DashboardState& state, QObject* owner);

} // namespace qf
