/*
 * Measures how many items of a live suggestion a version in preparation still leaves unresolved.
 * The live suggestion fixes the list being counted, and an item stays open when the same string
 * turns up in the prepared suggestion. The version's state code becomes words through a lookup
 * table.
 */
#include "rules/DraftStatuses.h"

#include <QMap>
#include <QSet>

namespace qf {

QString versionStateText(const QString& state)
{
    static const QMap<QString, QString> words = {
        {QStringLiteral("PREPARE_FOR_SUBMISSION"), QStringLiteral("draft")},
        {QStringLiteral("READY_FOR_REVIEW"), QStringLiteral("waiting for review")},
        {QStringLiteral("WAITING_FOR_REVIEW"), QStringLiteral("waiting for review")},
        {QStringLiteral("WAITING_FOR_EXPORT_COMPLIANCE"), QStringLiteral("waiting for review")},
        {QStringLiteral("IN_REVIEW"), QStringLiteral("in review")},
        {QStringLiteral("PENDING_DEVELOPER_RELEASE"), QStringLiteral("approved, waiting for you to release")},
        {QStringLiteral("ACCEPTED"), QStringLiteral("approved, waiting for you to release")},
        {QStringLiteral("PENDING_APPLE_RELEASE"), QStringLiteral("approved, being released")},
        {QStringLiteral("PROCESSING_FOR_DISTRIBUTION"), QStringLiteral("approved, being released")},
        {QStringLiteral("REJECTED"), QStringLiteral("rejected")},
        {QStringLiteral("METADATA_REJECTED"), QStringLiteral("rejected")},
    };
    if (const auto found = words.constFind(state); found != words.cend())
        return *found;
    return state.toLower().replace(QLatin1Char('_'), QLatin1Char(' '));
}

namespace Brain {

DraftStatus draftStatus(const Suggestion& live, const std::optional<Suggestion>& prepared, const QString& version,
                        const QString& state)
{
    // The live suggestion alone picks the field, so both sides are compared parts with parts or
    // subject with subject.
    const bool partsMode = !live.parts.isEmpty();
    const QStringList& items = partsMode ? live.parts : live.subject;

    DraftStatus status;
    status.version = version;
    status.state = versionStateText(state);
    // A suggestion with neither parts nor subject counts as one whole item, so the total is never
    // 0.
    status.of = items.isEmpty() ? 1 : int(items.size());
    if (!prepared)
        return status;

    const QStringList& preparedItems = partsMode ? prepared->parts : prepared->subject;
    const QSet<QString> stillThere(preparedItems.cbegin(), preparedItems.cend());
    QStringList open;
    // Prepared items that the live list lacks are not counted: live a, b, c against prepared b, d
    // gives 1 left of 3.
    for (const QString& item : items) {
        if (stillThere.contains(item))
            open.append(item);
    }
    status.left = items.isEmpty() ? 1 : int(open.size());
    if (partsMode)
        status.open = std::move(open);
    return status;
}

} // namespace Brain
} // namespace qf
