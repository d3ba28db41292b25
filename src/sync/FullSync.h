#pragma once

#include <memory>

namespace qf {

class SyncReporter;
class ModelContainer;

// One full sync: reads the account and fills the store. Runs on the calling worker thread;
// holds the pipeline lock for the whole run; reports phases and steps through the reporter.
// Throws what ends a sync (no key: NotConnectedError before any request, a failed app list, ...).
void runFullSync(const std::shared_ptr<ModelContainer>& container, SyncReporter& reporter);

} // namespace qf
