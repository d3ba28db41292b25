/*
 * Picks at most one live version and one draft per app from the stored versions. Both picks group
 * the rows by app and take the newest of each group, but the live pick must come first: its
 * creation dates decide which other versions count as drafts. Lookups from version ID back to app
 * are then filled from the chosen versions.
 */
#include "derived/VersionTables.h"

#include "insight/VersionStates.h"

#include <QStringList>

namespace qf {

namespace {

// Earlier than any real creation date.
const QDateTime& distantPast()
{
    static const QDateTime past(QDate(1, 1, 1), QTime(0, 0), Qt::UTC);
    return past;
}

QDateTime createdOrPast(const AppVersion& version)
{
    // An invalid date is treated like a missing one, so such a version loses to any version with a
    // real date.
    return version.createdDate && version.createdDate->isValid() ? *version.createdDate : distantPast();
}

// Each app's versions among `versions` that `keep` accepts, apps in first-seen order.
template <class Keep>
QList<Rows<AppVersion>> groupByApp(const Rows<AppVersion>& versions, Keep keep)
{
    // Maps each app to its position in the list, since a hash alone would lose the first-seen
    // order.
    QHash<QString, qsizetype> index;
    QList<Rows<AppVersion>> groups;
    for (const auto& version : versions) {
        if (!keep(*version))
            continue;
        const auto found = index.constFind(version->appleID);
        if (found == index.cend()) {
            index.insert(version->appleID, groups.size());
            groups.append(Rows<AppVersion>{version});
        } else {
            groups[*found].push_back(version);
        }
    }
    return groups;
}

} // namespace

std::shared_ptr<AppVersion> newestVersion(const Rows<AppVersion>& versions)
{
    std::shared_ptr<AppVersion> newest;
    QDateTime newestCreated;
    for (const auto& version : versions) {
        const QDateTime created = createdOrPast(*version);
        // The strict comparison keeps the earlier row on a tie.
        if (!newest || created > newestCreated) {
            newest = version;
            newestCreated = created;
        }
    }
    return newest;
}

bool isVersionInPreparation(const AppVersion& version, const QHash<QString, QDateTime>& liveVersionCreated)
{
    if (finishedVersionStates().contains(version.state))
        return false;
    // Without a live version the bar is the distant past, so any real creation date passes, but a
    // version with no date doesn't, because equal isn't later.
    return createdOrPast(version) > liveVersionCreated.value(version.appleID, distantPast());
}

VersionTables buildVersionTables(const Rows<AppVersion>& versions)
{
    VersionTables tables;
    const QStringList& live = liveVersionStates();
    for (const Rows<AppVersion>& group :
         groupByApp(versions, [&](const AppVersion& version) { return live.contains(version.state); })) {
        if (auto newest = newestVersion(group))
            tables.liveVersions.push_back(std::move(newest));
    }
    for (const auto& version : tables.liveVersions) {
        if (!tables.liveVersionApps.contains(version->versionID))
            tables.liveVersionApps.insert(version->versionID, version->appleID);
        if (!tables.liveVersionCreated.contains(version->appleID))
            tables.liveVersionCreated.insert(version->appleID, createdOrPast(*version));
    }

    // Reads the creation dates through a reference to the tables, so they must be complete before
    // the grouping below runs.
    const auto inPreparation = [&](const AppVersion& version) {
        return isVersionInPreparation(version, tables.liveVersionCreated);
    };
    // With a live version created on day 10, unfinished ones from days 8, 12 and 15 leave 12 and
    // 15, and 15 becomes the draft.
    for (const Rows<AppVersion>& group : groupByApp(versions, inPreparation)) {
        if (auto newest = newestVersion(group); newest && !tables.draftVersions.contains(newest->appleID))
            tables.draftVersions.insert(newest->appleID, newest);
    }
    for (auto it = tables.draftVersions.cbegin(); it != tables.draftVersions.cend(); ++it) {
        if (!tables.draftVersionApps.contains(it.value()->versionID))
            tables.draftVersionApps.insert(it.value()->versionID, it.key());
    }
    return tables;
}

} // namespace qf
