/*
 * Compares the scores of suggestions when first seen with today's. Each current identifier gets a
 * progress; each one that has vanished is reported as resolved, but only if canTellResolved finds
 * data for its app that makes the absence meaningful. A vanished identifier without such data
 * appears in neither result.
 */
#include "insight/SuggestionProgress.h"

#include <algorithm>

namespace qf {

namespace {

// Engagement data settles any rule, while review, sales and listing data settle only their own
// rules. The app is the text before the first bar, or the whole identifier when there is none.
bool canTellResolved(const QString& identifier, const QSet<QString>& engagementApps,
                     const QSet<QString>& reviewApps, const QSet<QString>& salesApps,
                     const QSet<QString>& listingApps)
{
    const qsizetype bar = identifier.indexOf(QLatin1Char('|'));
    const QString app = bar < 0 ? identifier : identifier.left(bar);
    if (engagementApps.contains(app))
        return true;
    if ((identifier.endsWith(QLatin1String("|reviews.unanswered"))
         || identifier.endsWith(QLatin1String("|reviews.problem")))
        && reviewApps.contains(app))
        return true;
    if (identifier.contains(QLatin1String("|money.")) && salesApps.contains(app))
        return true;
    return identifier.contains(QLatin1String("|listing.")) && listingApps.contains(app);
}

} // namespace

SuggestionProgressAnswer suggestionProgress(const QHash<QString, double>& firstScores,
                                            const QHash<QString, double>& currentScores,
                                            const QSet<QString>& engagementApps,
                                            const QSet<QString>& reviewApps,
                                            const QSet<QString>& salesApps,
                                            const QSet<QString>& listingApps)
{
    SuggestionProgressAnswer answer;
    for (auto it = currentScores.cbegin(); it != currentScores.cend(); ++it) {
        const auto first = firstScores.constFind(it.key());
        if (first == firstScores.cend())
            answer.progress.insert(it.key(), Suggestion::Progress::new_);
        else if (first.value() * 0.75 > it.value()) // false for NaN on either side: open
            answer.progress.insert(it.key(), Suggestion::Progress::improving);
        else
            answer.progress.insert(it.key(), Suggestion::Progress::open);
    }
    for (auto it = firstScores.cbegin(); it != firstScores.cend(); ++it) {
        if (currentScores.contains(it.key()))
            continue;
        if (canTellResolved(it.key(), engagementApps, reviewApps, salesApps, listingApps))
            answer.resolved.append(it.key());
    }
    // QHash iterates in no fixed order, so sorting makes the result repeatable.
    std::sort(answer.resolved.begin(), answer.resolved.end());
    return answer;
}

} // namespace qf
