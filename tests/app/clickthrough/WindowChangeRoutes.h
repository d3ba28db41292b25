#pragma once

namespace qf::test {

class ClickDriver;

// Routes through the window at its moments of change: the sync details while a sync runs, the
// portfolio at the window's first size, a legend hover on a Lifetime page.

// Tab to the sync line, Space opens the details, Return presses "Full sync now" where there is
// one; the details stay whole on the screen at every step of the sync.
void syncDetailsThroughASync(ClickDriver& d);
// The window at its first size: every column of the apps table in view, and the wheel over the
// table scrolls the page.
void appsTableAtTheFirstSize(ClickDriver& d);
// Pointing at a country of a Lifetime page's "By country" legend dims the other countries and
// every other card's legend rows: the page shares one hovered key.
void legendHoverReachesEveryCard(ClickDriver& d);

} // namespace qf::test
