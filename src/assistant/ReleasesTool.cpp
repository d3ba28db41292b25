/*
 * Builds the releases answer from data the controller already holds: the versions still to come,
 * then the released ones with their figures before and after going live. Both lists take their
 * store page changes from versionDiffJSON, which turns each changed row into one entry, and both
 * add the user's note where there is one. Facts that are unknown or empty are mostly left out as
 * keys, so a missing key means there was nothing to say.
 */
#include "assistant/DerivedTools.h"
#include "assistant/StoreReads.h"
#include "assistant/ToolResults.h"
#include "fx/BaseCurrency.h"
#include "sync/SyncController.h"

#include <QJsonArray>

#include <algorithm>

namespace qf::MCP {

namespace {

// Stands in the languages list when a changed row names no language, so that list is never empty.
const QString wholeApp = QStringLiteral("Whole app");

// Where the stored sales start on the live day nothing is known before it: no before, not 0.
QJsonObject pair(const BeforeAfter<double>& values, bool noBefore = false)
{
    // The flag hides only the earlier figure: pair({0, 12.5}, true) gives a null before and 12.5,
    // as money() renders it, after.
    return QJsonObject{{QStringLiteral("before"), noBefore ? QJsonValue(QJsonValue::Null) : money(values.before)},
                       {QStringLiteral("after"), money(values.after)}};
}

QJsonObject diffRowJSON(const Brain::VersionDiff::Row& row, const QString& field)
{
    QJsonObject json{
        {QStringLiteral("field"), field},
        {QStringLiteral("languages"), QJsonArray::fromStringList(row.names.isEmpty() ? QStringList{wholeApp} : row.names)},
    };
    // The kind decides which keys a row has: a single value gives before and after, while anything
    // else gives the entries removed and added. A row never has both pairs.
    if (row.change.kind == Brain::VersionDiff::Change::Kind::value) {
        json.insert(QStringLiteral("before"), row.change.old);
        json.insert(QStringLiteral("after"), row.change.new_);
    } else {
        json.insert(QStringLiteral("removed"), QJsonArray::fromStringList(row.change.removed));
        json.insert(QStringLiteral("added"), QJsonArray::fromStringList(row.change.added));
    }
    if (row.emptied)
        json.insert(QStringLiteral("emptied"), true);
    return json;
}

// The first keys are in every row; those behind a condition appear only when the event has the
// data. The store page changes and the note are both looked up by the event's id.
QJsonObject releaseRow(const ReleaseEvent& event, const Derived& d, const QMap<QString, QString>& notes)
{
    QJsonObject row{
        {QStringLiteral("app_id"), event.appleID},
        {QStringLiteral("name"), event.appName},
        {QStringLiteral("version"), event.version},
        {QStringLiteral("live_day"), event.liveDay},
        {QStringLiteral("change"), event.change},
        {QStringLiteral("verdict"), rawValue(event.verdict)},
        {QStringLiteral("window_days"), event.windowDays},
        {QStringLiteral("days_live_in_window"), event.afterDays},
        {QStringLiteral("downloads_per_day"), pair({event.beforePerDay, event.afterPerDay}, event.dataStart)},
        {QStringLiteral("money_verdict"), rawValue(event.money)},
    };
    // Money follows the stored sales as downloads do, so it takes the same dataStart flag. Search
    // and conversion below are passed without it and keep their before figure.
    if (event.proceeds)
        row.insert(QStringLiteral("proceeds_per_day"), pair(*event.proceeds, event.dataStart));
    if (event.search)
        row.insert(QStringLiteral("search_impressions_per_day"), pair(*event.search));
    if (event.conversion)
        row.insert(QStringLiteral("conversion"), pair(*event.conversion));
    if (!event.note.isEmpty())
        row.insert(QStringLiteral("other_versions_in_window"), event.note);
    if (!event.unconverted.isEmpty())
        row.insert(QStringLiteral("unconverted_currencies"), QJsonArray::fromStringList(event.unconverted));
    if (const auto diff = d.releaseDiffs.constFind(event.id); diff != d.releaseDiffs.cend())
        row.insert(QStringLiteral("store_page_changes"), versionDiffJSON(diff.value()));
    if (const auto note = notes.constFind(event.id); note != notes.cend())
        row.insert(QStringLiteral("your_note"), note.value());
    return row;
}

} // namespace

QJsonObject versionDiffJSON(const Brain::VersionDiff& diff)
{
    // Fields are flattened into one list, each entry repeating its field's name: a field with two
    // rows and another with one give three changes.
    QJsonArray changes;
    for (const Brain::VersionDiff::Field& field : diff.fields) {
        for (const Brain::VersionDiff::Row& row : field.rows)
            changes.append(diffRowJSON(row, field.name));
    }
    // These four keys are always present, so a comparison without differences still says "no
    // change" and what was left out of it. The language and unchanged lists below are added only
    // when they have entries.
    QJsonObject json{
        {QStringLiteral("summary"), diff.changeCount() >= 1 ? diff.summary() : QStringLiteral("no change")},
        {QStringLiteral("languages_compared"), diff.languages},
        {QStringLiteral("changes"), changes},
        {QStringLiteral("not_compared"), QStringLiteral("What's New, prices and what's inside screenshots; fields not "
                                                        "known for both versions are in neither changes nor unchanged.")},
    };
    if (!diff.added.isEmpty())
        json.insert(QStringLiteral("languages_added"), QJsonArray::fromStringList(diff.added));
    if (!diff.removed.isEmpty())
        json.insert(QStringLiteral("languages_removed"), QJsonArray::fromStringList(diff.removed));
    if (!diff.unchanged.isEmpty())
        json.insert(QStringLiteral("unchanged"), QJsonArray::fromStringList(diff.unchanged));
    return json;
}

// Without an appleID every app is covered. The limit counts released versions only; next_version
// lists each matching app whatever the limit is.
QJsonObject releasesTool(const std::optional<QString>& appleID, qint64 limit, SyncController& controller)
{
    const Derived& d = controller.d();
    // Pointers into the controller's own event list, which avoids copying events to sort them.
    // They hold only while that list stays unchanged, so nothing in this function may trigger a
    // new derivation.
    QList<const ReleaseEvent*> events;
    for (const ReleaseEvent& event : d.events) {
        if (!appleID || event.appleID == *appleID)
            events.append(&event);
    }
    // Newest live day first; one day's events keep their order.
    std::stable_sort(events.begin(), events.end(),
                     [](const ReleaseEvent* a, const ReleaseEvent* b) { return a->liveDay > b->liveDay; });
    // The limit is raised to at least 1 and then cut to what exists: 0 or -5 gives one release, 20
    // with three events gives three, and no events gives none.
    const qsizetype count = std::min<qint64>(std::max<qint64>(limit, 1), events.size());

    const QMap<QString, QString> notes = controller.releaseNotes();
    const QMap<QString, QString> names = controller.appNames();

    QStringList nextApps = d.nextVersion.keys();
    // Sorted by app id, so the answer's order doesn't depend on how the map hands out its keys.
    std::sort(nextApps.begin(), nextApps.end());
    QJsonArray next;
    for (const QString& app : nextApps) {
        if (appleID && app != *appleID)
            continue;
        const NextVersion& version = d.nextVersion.value(app);
        QJsonObject row{
            {QStringLiteral("app_id"), app},
            {QStringLiteral("name"), appLabel(names, app)},
            {QStringLiteral("version"), version.version},
            {QStringLiteral("state"), version.state},
        };
        // An upcoming version's changes are keyed by app id, unlike a release's, which are keyed
        // by event id. Its note is found by the version's id.
        if (const auto diff = d.versionDiffs.constFind(app); diff != d.versionDiffs.cend())
            row.insert(QStringLiteral("store_page_changes"), versionDiffJSON(diff.value()));
        if (const auto note = notes.constFind(version.id); note != notes.cend())
            row.insert(QStringLiteral("your_note"), note.value());
        next.append(row);
    }

    QJsonArray releases;
    for (qsizetype i = 0; i < count; ++i)
        releases.append(releaseRow(*events[i], d, notes));
    return QJsonObject{
        {QStringLiteral("currency"), preferredBaseCurrency()},
        {QStringLiteral("next_version"), next},
        {QStringLiteral("releases"), releases},
    };
}

} // namespace qf::MCP
