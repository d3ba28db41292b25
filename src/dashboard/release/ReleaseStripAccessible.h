#pragma once

namespace qf {

// Screen readers meet the release strip as one element, "Releases on the timeline", whose
// children are a button per release: its version, live day and verdict, pressed to pick it.
// Installs the factory once; the strip calls it when made.
void installReleaseStripAccessibility();

} // namespace qf
