#pragma once

namespace qf {

// The demo hand-over of the shell, until demo sessions arrive: no start asks for a demo through
// the settings and no settings are saved away.
namespace demoStandIn {

bool consumeOpenDemo();
void restoreDemoBackup();
bool isDemoInstance();

} // namespace demoStandIn
} // namespace qf
