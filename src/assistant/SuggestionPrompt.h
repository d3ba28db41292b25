#pragma once

#include "insight/Suggestion.h"

#include <QString>

namespace qf {

// The request a suggestion card copies for an AI assistant: the suggestion, its evidence and
// options, how to ask this program's tools for the latest numbers, and what to draft. Plain
// English whatever the user's language; lines joined by line feeds, none after the last.
QString suggestionPrompt(const Suggestion& suggestion, const QString& appName);

} // namespace qf
