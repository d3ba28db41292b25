/*
 * Hands out four constant collections of strings, each kept in a function-local static that C++
 * builds on the first call, even when several threads make that call at once. Callers get a
 * reference to the one shared object, so nothing is copied and a lookup costs no more than the
 * search itself.
 */
#include "insight/VersionStates.h"

namespace qf {

const QStringList& liveVersionStates()
{
    static const QStringList states{QStringLiteral("READY_FOR_DISTRIBUTION"), QStringLiteral("READY_FOR_SALE")};
    return states;
}

// Both entries of liveVersionStates() are in this set too: a version that is live is no longer
// being prepared, so a state added there belongs here as well.
const QSet<QString>& finishedVersionStates()
{
    static const QSet<QString> states{
        QStringLiteral("READY_FOR_SALE"),
        QStringLiteral("READY_FOR_DISTRIBUTION"),
        QStringLiteral("REPLACED_WITH_NEW_VERSION"),
        QStringLiteral("REMOVED_FROM_SALE"),
        QStringLiteral("DEVELOPER_REMOVED_FROM_SALE"),
        QStringLiteral("INVALID_BINARY"),
        QStringLiteral("DEVELOPER_REJECTED"),
    };
    return states;
}

const QSet<QString>& listingSuggestionKeys()
{
    static const QSet<QString> keys{
        QStringLiteral("listing.searchWords"),
        QStringLiteral("listing.sharedKeywords"),
        QStringLiteral("localization.missing"),
        QStringLiteral("listing.marketingURL"),
        QStringLiteral("listing.supportURL"),
        QStringLiteral("listing.screenshotsLanguage"),
        QStringLiteral("listing.ipad"),
        QStringLiteral("listing.preview"),
        QStringLiteral("listing.textLanguage"),
        QStringLiteral("listing.secondaryCategory"),
        QStringLiteral("listing.change"),
    };
    return keys;
}

// Shares no key with listingSuggestionKeys(), although some keys here begin with "listing." as
// well; the prefix alone doesn't tell the two sets apart.
const QSet<QString>& retiredSuggestionKeys()
{
    static const QSet<QString> keys{
        QStringLiteral("listing.keywordRepeats"),
        QStringLiteral("listing.space"),
        QStringLiteral("visibility.impressions"),
        QStringLiteral("visibility.search"),
        QStringLiteral("conversion"),
        QStringLiteral("impressions.source"),
        QStringLiteral("downloads.source"),
        QStringLiteral("money.cancellations"),
        QStringLiteral("money.downgrades"),
        QStringLiteral("listing.links"),
    };
    return keys;
}

} // namespace qf
