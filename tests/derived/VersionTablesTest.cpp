/*
 * Checks how buildVersionTables picks, for each app, one live version and at most one version in
 * preparation from a flat list of rows. The choice rests on state and creation date, so the tests
 * build rows with the version helper and read the result through liveOf and draftOf, which give an
 * empty string when an app has none. The maps from version ID back to app are checked alongside.
 */
#include "derived/VersionTables.h"

#include <QDate>

#include <gtest/gtest.h>

namespace qf {
namespace {

// `createdDay` counts days from January 1, 2024, at noon UTC, so only the differences between rows
// matter. std::nullopt leaves the creation date unset. The ID doubles as the version string.
std::shared_ptr<AppVersion> version(const QString& id, const QString& state, std::optional<int> createdDay,
                                    const QString& appleID = "1")
{
    auto row = std::make_shared<AppVersion>(id, appleID, id, state);
    if (createdDay)
        row->createdDate = QDateTime(QDate(2024, 1, 1).addDays(*createdDay), QTime(12, 0), Qt::UTC);
    return row;
}

QString liveOf(const VersionTables& tables, const QString& appleID)
{
    // Stops at the first match, so a second live row for the same app would go unnoticed here; the
    // tie test checks the size for that.
    for (const auto& live : tables.liveVersions) {
        if (live->appleID == appleID)
            return live->versionID;
    }
    return {};
}

QString draftOf(const VersionTables& tables, const QString& appleID)
{
    const auto draft = tables.draftVersions.value(appleID);
    return draft ? draft->versionID : QString();
}

TEST(VersionTablesTest, TheNewestLiveVersionIsLiveAndTheFirstFetchedOnATie)
{
    const VersionTables later = buildVersionTables(
        {version("sale", "READY_FOR_SALE", 10), version("distribution", "READY_FOR_DISTRIBUTION", 20)});
    EXPECT_EQ(liveOf(later, "1"), "distribution");
    EXPECT_EQ(later.liveVersionApps, (QHash<QString, QString>{{"distribution", "1"}}));

    // With equal dates the row that comes first in the input wins.
    const VersionTables tie = buildVersionTables(
        {version("sale", "READY_FOR_SALE", 10), version("distribution", "READY_FOR_DISTRIBUTION", 10)});
    EXPECT_EQ(liveOf(tie, "1"), "sale");
    EXPECT_EQ(tie.liveVersions.size(), 1u);
}

TEST(VersionTablesTest, ChoosesTheVersionInPreparation)
{
    struct Case
    {
        const char* name;
        Rows<AppVersion> versions;
        QString next;
    };
    // A draft has to be newer than the live version: day 20 passes against day 10, day 5 doesn't.
    // Without a live version day 3 is enough, but a row with no date is still not chosen.
    const Case cases[] = {
        {"rejected after the live one", {version("live", "READY_FOR_SALE", 10), version("next", "REJECTED", 20)}, "next"},
        {"withdrawn by the developer",
         {version("live", "READY_FOR_SALE", 10), version("next", "DEVELOPER_REJECTED", 20)},
         ""},
        {"unfinished but older than the live one",
         {version("live", "READY_FOR_SALE", 10), version("next", "PREPARE_FOR_SUBMISSION", 5)},
         ""},
        {"no live version and no creation date", {version("next", "PREPARE_FOR_SUBMISSION", std::nullopt)}, ""},
        {"no live version", {version("next", "PREPARE_FOR_SUBMISSION", 3)}, "next"},
        {"the newest of two",
         {version("live", "READY_FOR_SALE", 10), version("a", "IN_REVIEW", 12), version("b", "PREPARE_FOR_SUBMISSION", 14)},
         "b"},
    };
    for (const Case& c : cases) {
        const VersionTables tables = buildVersionTables(c.versions);
        EXPECT_EQ(draftOf(tables, "1"), c.next) << c.name;
        EXPECT_EQ(tables.draftVersionApps.contains(c.next), !c.next.isEmpty()) << c.name;
    }
}

TEST(VersionTablesTest, KeepsEachAppApart)
{
    // B's day 5 is before A's live day 10, so comparing dates across apps would drop "b-next".
    const VersionTables tables = buildVersionTables({version("a-live", "READY_FOR_SALE", 10, "A"),
                                                     version("b-next", "PREPARE_FOR_SUBMISSION", 5, "B"),
                                                     version("a-next", "WAITING_FOR_REVIEW", 11, "A")});
    EXPECT_EQ(liveOf(tables, "A"), "a-live");
    EXPECT_EQ(draftOf(tables, "A"), "a-next");
    EXPECT_EQ(draftOf(tables, "B"), "b-next") << "B has no live version, so its older date doesn't matter";
}

} // namespace
} // namespace qf
