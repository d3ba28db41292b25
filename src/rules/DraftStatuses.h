#pragma once

#include "insight/DraftStatus.h"
#include "insight/Suggestion.h"

#include <QString>

#include <optional>

namespace qf {

// An App Store version state in plain words: PREPARE_FOR_SUBMISSION reads "draft"; a state
// without words of its own reads lower-cased with spaces (READY_FOR_DISTRIBUTION).
QString versionStateText(const QString& state);

namespace Brain {

// How much of a live listing suggestion the version in preparation still leaves open, from the
// same rule's suggestion over that version (nothing when the rule found nothing there).
DraftStatus draftStatus(const Suggestion& live, const std::optional<Suggestion>& prepared, const QString& version,
                        const QString& state);

} // namespace Brain
} // namespace qf
