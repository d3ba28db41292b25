#pragma once

#include "insight/FixResults.h"
#include "insight/InsightTypes.h"
#include "insight/Suggestion.h"
#include "store/Entities.h"

#include <QDateTime>
#include <QList>
#include <QMap>
#include <QSet>
#include <QString>

namespace qf {

class Settings;

// What is new for an app since the user last looked at it.
namespace News {

// When each app was last looked at, and the written reviews already seen then.
struct AppSeen {
    QMap<QString, QDateTime> at; // app id → moment of the last look
    QSet<QString> reviews; // review ids, all apps together

    // Marks the app as looked at `moment`, with the given reviews of that app seen; reviews of
    // other apps are left alone.
    void markSeen(const QString& appleID, const QDateTime& moment, const Rows<CustomerReview>& reviews);
    void save(Settings& settings) const;
    // Hands the markers to the settings write queue, which rewrites and flushes the file on its
    // worker; Settings of this process read them from the queue until they are in the file.
    void queueSave(const QString& settingsFile) const;
    // A stored value of another shape reads as empty.
    static AppSeen load(const Settings& settings);

    bool operator==(const AppSeen&) const = default;
};

int newReviewCount(const QString& appleID, const Rows<CustomerReview>& reviews, const QMap<QString, QDateTime>& at,
                   const QSet<QString>& seenReviews);

// `progress` maps suggestion keys to entries with a `since` moment; a suggestion without an entry
// changed in the distant past.
template <class ProgressMap>
int newProgressCount(const QString& appleID, const QList<Suggestion>& suggestions, const ProgressMap& progress,
                     const QMap<QString, QDateTime>& at)
{
    const auto look = at.constFind(appleID);
    if (look == at.cend())
        return 0;
    int count = 0;
    for (const Suggestion& suggestion : suggestions) {
        const auto entry = progress.constFind(appleID + u'|' + suggestion.key);
        if (entry != progress.cend() && entry->since > look.value())
            ++count;
    }
    return count;
}

// A result stays new for a week after its day, unless the app was looked at on or after that.
int newResultCount(const QString& appleID, const QList<Brain::FixResult>& results, const QMap<QString, QDateTime>& at);

} // namespace News
} // namespace qf
