#pragma once

#include "insight/Suggestion.h"

#include <QHash>
#include <QSet>
#include <QString>
#include <QStringList>

// Identifiers here are the app's appleID, "|" and the rule key (with any "#" qualifier).

namespace qf {

struct SuggestionProgressAnswer {
    // One entry per identifier of the current scores.
    QHash<QString, Suggestion::Progress> progress;
    // Open records whose suggestion is gone and whose app has data that shows it, in ascending
    // string order.
    QStringList resolved;
};

SuggestionProgressAnswer suggestionProgress(const QHash<QString, double>& firstScores,
                                            const QHash<QString, double>& currentScores,
                                            const QSet<QString>& engagementApps,
                                            const QSet<QString>& reviewApps,
                                            const QSet<QString>& salesApps,
                                            const QSet<QString>& listingApps);

} // namespace qf
