#pragma once

namespace qf {

class ModelContext;

// The demo hand-over of the shell, until demo sessions arrive: no start asks for a demo through
// the settings, no settings are saved away, and a demo opens on an empty store.
namespace demoStandIn {

bool consumeOpenDemo();
void restoreDemoBackup();
bool isDemoInstance();
void generateDemoData(ModelContext& context);

} // namespace demoStandIn
} // namespace qf
