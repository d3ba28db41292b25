/*
 * Checks the table of usage per release: which rows appear, how their periods are dated and when a
 * cell becomes a dash. usageTableRows() takes usage keyed by release ID and the list of releases,
 * and returns one row per release, or nothing when none of the listed releases has usage.
 * usageRowModel() builds a single row and is called directly where the rest of the table does not
 * matter. Tests whose expected periods depend on the current year pin the clock first.
 */
#include "ReleaseFixtures.h"
#include "dashboard/release/UsageTable.h"
#include "support/ControllerHarness.h"

#include <gtest/gtest.h>

namespace qf {
namespace {

using test::appRelease;

const icu::Locale kUS("en_US");
const QString kDash = QStringLiteral("\u2013");
// One dash for each of a row's six cells. kDash must be declared above it, since these objects are
// initialized in order of declaration.
const QStringList kDashes{kDash, kDash, kDash, kDash, kDash, kDash};

Brain::Usage usage(qint64 sessions, qint64 seconds, qint64 installs, qint64 deletions, qint64 crashes)
{
    return Brain::Usage{sessions, seconds, installs, deletions, crashes, 3};
}

// Newest first, the order in which the rows are expected back. The release dates also serve as the
// starts of the periods.
const QList<ReleaseEvent> kEvents{appRelease(QStringLiteral("r22"), QStringLiteral("2.2"), QStringLiteral("2025-04-14")),
                                  appRelease(QStringLiteral("r21"), QStringLiteral("2.1"), QStringLiteral("2025-03-31")),
                                  appRelease(QStringLiteral("r20"), QStringLiteral("2.0"), QStringLiteral("2025-03-01"))};

TEST(UsageTableTest, NoSectionWithoutAnyUsage)
{
    // Both releases have an entry with an end date but no usage inside, which is not enough to
    // show the table.
    const QHash<QString, ReleaseUsage> table{{QStringLiteral("r22"), ReleaseUsage{QStringLiteral("2025-06-15"), {}}},
                                             {QStringLiteral("r21"), ReleaseUsage{QStringLiteral("2025-04-13"), {}}}};
    EXPECT_EQ(usageTableRows(table, kEvents, QStringLiteral("r22"), kUS), std::nullopt);
    // Another app's usage does not count.
    const QHash<QString, ReleaseUsage> elsewhere{
        {QStringLiteral("x"), ReleaseUsage{QStringLiteral("2025-06-15"), usage(1, 1, 1, 1, 1)}}};
    EXPECT_EQ(usageTableRows(elsewhere, kEvents, QStringLiteral("r22"), kUS), std::nullopt);
}

TEST(UsageTableTest, EveryReleaseListedNewestFirstWithDashesWhereUsageIsMissing)
{
    const test::TestClock clock(QDateTime(QDate(2025, 6, 16), QTime(20, 0), Qt::UTC));
    const QHash<QString, ReleaseUsage> table{
        {QStringLiteral("r22"), ReleaseUsage{QStringLiteral("2025-06-15"), usage(1234, 1234 * 95, 10, 2, 12)}},
        {QStringLiteral("r21"), ReleaseUsage{QStringLiteral("2025-04-13"), {}}}};
    const std::optional<QList<UsageRow>> rows = usageTableRows(table, kEvents, QStringLiteral("r22"), kUS);
    ASSERT_TRUE(rows);
    ASSERT_EQ(rows->size(), 3);
    EXPECT_EQ(rows->at(0), (UsageRow{QStringLiteral("r22"), QStringLiteral("2.2"), true,
                                     QStringLiteral("Apr 14 \u2013 Jun 15"), true,
                                     {QStringLiteral("1,234"), QStringLiteral("1m 35s"), QStringLiteral("10"),
                                      QStringLiteral("2"), QStringLiteral("12"), QStringLiteral("0.97%")}}));
    // An entry without usage still supplies the end of the period, so the row has dates but only
    // dashes in its cells.
    EXPECT_EQ(rows->at(1), (UsageRow{QStringLiteral("r21"), QStringLiteral("2.1"), false,
                                     QStringLiteral("Mar 31 \u2013 Apr 13"), false, kDashes}));
    // With no entry at all there is no end date, so the period is empty, yet the release keeps its
    // row.
    EXPECT_EQ(rows->at(2), (UsageRow{QStringLiteral("r20"), QStringLiteral("2.0"), false, QString(), false, kDashes}));
}

TEST(UsageTableTest, APeriodAcrossTheYearsEndNamesBothYears)
{
    // With the clock in 2026, the end date alone would need no year. The start in 2025 makes both
    // ends show theirs.
    const test::TestClock clock(QDateTime(QDate(2026, 7, 10), QTime(20, 0), Qt::UTC));
    const ReleaseEvent release = appRelease(QStringLiteral("r10"), QStringLiteral("1.0"), QStringLiteral("2025-12-17"));
    const UsageRow row = usageRowModel(release, QStringLiteral("r10"),
                                       ReleaseUsage{QStringLiteral("2026-07-09"), usage(3, 30, 1, 0, 0)}, kUS);
    EXPECT_EQ(row.period, QStringLiteral("Dec 17, 2025 \u2013 Jul 9, 2026"));
}

// The table's periods read together: once one crosses into another year, every row names its years.
TEST(UsageTableTest, ThePeriodsOfOneTableTakeTheirYearsTogether)
{
    const test::TestClock clock(QDateTime(QDate(2026, 8, 23), QTime(20, 0), Qt::UTC));
    const QList<ReleaseEvent> events{appRelease(QStringLiteral("r2"), QStringLiteral("2.0"), QStringLiteral("2026-02-25")),
                                     appRelease(QStringLiteral("r1"), QStringLiteral("1.0"), QStringLiteral("2025-12-18"))};
    // r1 runs from 2025 into 2026, and that makes r2 show its years too, although r2 lies wholly
    // in the current one.
    const QHash<QString, ReleaseUsage> table{
        {QStringLiteral("r2"), ReleaseUsage{QStringLiteral("2026-08-22"), usage(3, 30, 1, 0, 0)}},
        {QStringLiteral("r1"), ReleaseUsage{QStringLiteral("2026-02-24"), usage(3, 30, 1, 0, 0)}}};
    const std::optional<QList<UsageRow>> rows = usageTableRows(table, events, QStringLiteral("r2"), kUS);
    ASSERT_TRUE(rows);
    EXPECT_EQ(rows->at(0).period, QStringLiteral("Feb 25, 2026 \u2013 Aug 22, 2026"));
    EXPECT_EQ(rows->at(1).period, QStringLiteral("Dec 18, 2025 \u2013 Feb 24, 2026"));
    // Alone in the current year, a row needs none.
    EXPECT_EQ(usageTableRows(QHash<QString, ReleaseUsage>{{QStringLiteral("r2"), table.value(QStringLiteral("r2"))}},
                             events, QStringLiteral("r2"), kUS)
                  ->at(0)
                  .period,
              QStringLiteral("Feb 25 \u2013 Aug 22"));
}

TEST(UsageTableTest, NoSessionsLeaveTheRatiosOut)
{
    // Zero sessions is still usage, so the counts read 0 and 5 installs are shown. Only the time
    // per session and the crash rate, which divide by sessions, become dashes. The picked ID is
    // r21 while the row is r22, so the row is not picked.
    const UsageRow row = usageRowModel(kEvents[0], QStringLiteral("r21"),
                                       ReleaseUsage{QStringLiteral("2025-06-15"), usage(0, 0, 5, 0, 0)}, kUS);
    EXPECT_FALSE(row.picked);
    EXPECT_TRUE(row.hasUsage);
    EXPECT_EQ(row.cells, (QStringList{QStringLiteral("0"), kDash, QStringLiteral("5"), QStringLiteral("0"),
                                      QStringLiteral("0"), kDash}));
}

} // namespace
} // namespace qf
