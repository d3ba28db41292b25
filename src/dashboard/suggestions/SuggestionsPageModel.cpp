/*
 * Sorts an app's suggestions into those the version in preparation covers whole and those still to
 * do, and writes the headers, counts and texts around them. The constructor does it all in one
 * pass, and the order matters: the version group and the to-do header use counts from the sorting
 * loop. dropAppKeys is separate and clears one app's entries from the dismissed set.
 */
#include "dashboard/suggestions/SuggestionsPageModel.h"

namespace qf {

QSet<QString> dropAppKeys(const QSet<QString>& dismissed, const QString& appleID)
{
    // The separator is part of the prefix, so app 90 doesn't also match the keys of app 900.
    const QString prefix = appleID + u'|';
    QSet<QString> kept;
    for (const QString& key : dismissed) {
        if (!key.startsWith(prefix))
            kept.insert(key);
    }
    return kept;
}

SuggestionsPageModel::SuggestionsPageModel(const std::optional<Finding>& finding, const QString& appleID,
                                           const Derived& d, int hiddenCount, const QSet<QString>& listingKeys)
{
    results = d.results.value(appleID);
    // Hidden suggestions alone keep the page from being empty, since the line that brings them
    // back must show.
    emptyState = !finding && results.isEmpty() && hiddenCount <= 0;
    if (emptyState)
        return;

    int fixable = 0;
    if (finding) {
        for (const Suggestion& suggestion : finding->suggestions) {
            if (suggestion.draft && suggestion.draft->left == 0)
                addressed.append(suggestion);
            else
                toDo.append(suggestion);
            // Counted for both lists, so the total covers addressed and open suggestions alike.
            if (listingKeys.contains(suggestion.key))
                ++fixable;
        }
    }

    const auto diff = d.versionDiffs.constFind(appleID);
    const int changes = diff == d.versionDiffs.cend() ? 0 : diff->changeCount();
    const auto next = d.nextVersion.constFind(appleID);
    if (next != d.nextVersion.cend() && (!addressed.isEmpty() || changes > 0)) {
        VersionGroupModel group;
        // The version and state upper-cased too, the same way in every locale.
        group.header = (QStringLiteral("IN ") + next->version + QStringLiteral(" (") + next->state +
                        QStringLiteral(") \u00b7 GOES LIVE WITH IT"))
                           .toUpper();
        group.addressedCount = int(addressed.size());
        group.fixableCount = fixable;
        group.progress = fixable > 0;
        if (group.progress) {
            // Three addressed of four fixable fill 3 * 240 / 4 = 180. The progress flag has ruled
            // out a zero divisor.
            group.fillWidth = double(group.addressedCount) * VersionGroupModel::trackWidth / fixable;
            group.progressText = QStringLiteral("Addresses %1 of %2 suggestions a version can fix")
                                     .arg(group.addressedCount)
                                     .arg(fixable);
        }
        if (changes > 0)
            group.link = QStringLiteral("What changed in %1 \u00b7 %2 %3")
                             .arg(next->version)
                             .arg(changes)
                             .arg(changes == 1 ? QStringLiteral("change") : QStringLiteral("changes"));
        version = group;
    }

    if (!toDo.isEmpty()) {
        toDoHeader = QStringLiteral("TO DO \u00b7 ") + QString::number(toDo.size());
        toDoSpaceAbove = !addressed.isEmpty() || changes > 0 ? 8 : 0;
    }
    if (hiddenCount > 0)
        hiddenLine = hiddenCount == 1 ? QStringLiteral("1 suggestion hidden")
                                      : QString::number(hiddenCount) + QStringLiteral(" suggestions hidden");
}

} // namespace qf
