#pragma once

#include "derived/Derived.h"
#include "insight/FixResults.h"
#include "insight/Suggestion.h"

#include <QList>
#include <QSet>
#include <QString>

#include <optional>

namespace qf {

// The dismissed set less every entry of the app ("<appleID>|…").
QSet<QString> dropAppKeys(const QSet<QString>& dismissed, const QString& appleID);

// The version in preparation over an app's suggestions: what it addresses, how far it has got
// with the suggestions a version can fix, and its listing changes.
struct VersionGroupModel
{
    static constexpr int trackWidth = 240;

    QString header;
    bool progress = false; // the progress row shows
    int addressedCount = 0;
    int fixableCount = 0;
    double fillWidth = 0; // of the 240-point track
    QString progressText;
    std::optional<QString> link; // to the Next version tab
};

// What the Suggestions tab of one app shows, decided apart from drawing it.
struct SuggestionsPageModel
{
    SuggestionsPageModel(const std::optional<Finding>& finding, const QString& appleID, const Derived& d,
                         int hiddenCount, const QSet<QString>& listingKeys);

    bool emptyState = false;
    // Each in the finding's order: covered whole by the version in preparation, and the rest.
    QList<Suggestion> addressed;
    QList<Suggestion> toDo;
    std::optional<VersionGroupModel> version;
    std::optional<QString> toDoHeader;
    int toDoSpaceAbove = 0;
    QList<Brain::FixResult> results;
    std::optional<QString> hiddenLine;
};

} // namespace qf
