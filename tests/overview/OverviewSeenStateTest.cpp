/*
 * Checks how stored markers decide what the brief tells as new, and how a visit moves those
 * markers on. The fixture starts with one day of data, and secondSync adds the next day's. A test
 * makes an OverviewSeenState per visit, loads it with a snapshot of the inputs, compares the ids
 * of the brief's lines and reads the markers back from the settings. Loading keeps the earlier
 * markers in the object while the current ones are stored, so the object must live as long as its
 * visit. Stored values are read after the write queue is through.
 */
#include "OverviewFixtures.h"

#include "overview/BriefLines.h"
#include "overview/OverviewSeenState.h"
#include "platform/Clock.h"
#include "platform/Settings.h"
#include "platform/SettingsWriteQueue.h"
#include "platform/VariantShapes.h"

#include <QFile>
#include <QTemporaryDir>

#include <gtest/gtest.h>

namespace qf {
namespace {

// The newest day in the data at the first sync, one day before the clock's March 2.
const QString kFirstSyncDay = QStringLiteral("2026-03-01");
const QString kSecondSyncDay = QStringLiteral("2026-03-02");

// Works on its own copy, so a literal list can be passed. Markers are stored sorted, whatever
// order the data had.
QStringList sorted(QStringList list)
{
    list.sort();
    return list;
}

class OverviewSeenStateTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        now = test::noonOn(QStringLiteral("2026-03-02"));
        // The lambda reads the member at each call, so a test moves time by assigning to now. It
        // refers to the fixture and has to be unset before that goes.
        setClockForTesting([this] { return now; });
        in.apps = {test::makeApp(QStringLiteral("1"), QStringLiteral("Habit Garden"))};
        firstSync();
    }
    void TearDown() override
    {
        // The markers go out on the write queue's worker, which would make the folder again.
        SettingsWriteQueue::waitForWrites();
        setClockForTesting({});
    }

    // One app with one day, one milestone, one moment, one measured result.
    void firstSync()
    {
        in.lifetime[QStringLiteral("1")] = test::lifetimeOf({{kFirstSyncDay, {10, 0}}});
        in.milestones.reached = {
            test::reachedMilestone("journey.downloads.10", QStringLiteral("Habit Garden"), "10 Downloads", kFirstSyncDay)};
        in.moments = {{QStringLiteral("v1|IN_REVIEW"), QStringLiteral("1"), QStringLiteral("1.0 is in review."), false}};
        // App id, text and date together make the marker of a result, here "1|Shorter
        // name|2026-02-01".
        in.results[QStringLiteral("1")] = {test::fixResult("Shorter name", "2026-02-01", "downloads +4%")};
    }

    // The next day's sync: a day, a milestone, a moment that does not wait, a result.
    void secondSync()
    {
        in.lifetime[QStringLiteral("1")] = test::lifetimeOf({{kFirstSyncDay, {10, 0}}, {kSecondSyncDay, {12, 0}}});
        // Milestones are put in front, newest first, while moments and results are added at the
        // end.
        in.milestones.reached.prepend(test::reachedMilestone("journey.downloads.20", QStringLiteral("Habit Garden"),
                                                             "20 Downloads", kSecondSyncDay));
        in.moments.append({QStringLiteral("v1|READY_FOR_SALE"), QStringLiteral("1"), QStringLiteral("1.0 is live."), false});
        in.results[QStringLiteral("1")].append(test::fixResult("New screenshots", "2026-02-15", "conversion +9%", "1.0"));
    }

    PortfolioDaily daily() const { return portfolioDaily(in.lifetime); }
    // A snapshot of the inputs as they are now: call it again after a sync, or the new data is not
    // in it.
    SeenData current() const { return SeenData::from(in, latestDay(daily())); }

    // Ids are enough to tell which lines appear and in what order, without tying these tests to
    // the wording.
    QStringList lineIds(const OverviewSeenState& seen) const
    {
        QStringList ids;
        for (const BriefLine& line : briefLines(in, daily(), seen, QStringLiteral("USD"), test::kUS))
            ids.append(line.id);
        return ids;
    }

    // The settings once the markers handed to the write queue are in.
    const Settings& written() const
    {
        SettingsWriteQueue::waitForWrites();
        return settings;
    }

    QStringList stored(const QString& key) const
    {
        // An absent key or a value that is no list gives "(none)", so it cannot pass for a stored
        // empty list.
        return shapes::strings(written().value(key)).value_or(QStringList{QStringLiteral("(none)")});
    }

    QDateTime now;
    // The order of these members matters: path is built from dir and settings from path, and
    // members are made in the order they are declared.
    QTemporaryDir dir;
    QString path = dir.filePath(QStringLiteral("settings.json"));
    Settings settings{path};
    OverviewInputs in;
};

TEST_F(OverviewSeenStateTest, FirstVisitTellsNothingOfTheCurrentData)
{
    OverviewSeenState seen(settings, false);
    // With no markers stored, the current data itself becomes what was seen, so nothing is new and
    // "quiet" is the one line left.
    seen.loadSeen(current());
    EXPECT_EQ(lineIds(seen), QStringList{"quiet"});
    EXPECT_EQ(seen.seenAt, now);
    EXPECT_EQ(seen.seenDay, kFirstSyncDay);
    EXPECT_EQ(written().date(QStringLiteral("portfolioSeenAt")), now);
    EXPECT_EQ(written().string(QStringLiteral("portfolioSeenDay")), kFirstSyncDay);
    EXPECT_EQ(stored(QStringLiteral("milestonesSeen")), QStringList{"journey.downloads.10"});
    EXPECT_EQ(stored(QStringLiteral("momentsSeen")), QStringList{"v1|IN_REVIEW"});
    EXPECT_EQ(stored(QStringLiteral("resultsSeen")), QStringList{"1|Shorter name|2026-02-01"});
}

TEST_F(OverviewSeenStateTest, SecondVisitTellsWhatTheSyncAdded)
{
    const QDateTime firstVisit = now;
    // A temporary stands for the first visit; what it leaves behind is in the settings.
    OverviewSeenState(settings, false).loadSeen(current());

    secondSync();
    now = now.addSecs(86400);
    OverviewSeenState seen(settings, false);
    seen.loadSeen(current());
    // The object holds the time of the visit before, although the stored one has already moved to
    // now.
    EXPECT_EQ(seen.seenAt, firstVisit);
    // What was there at the first visit is not told again. The stored day is March 1, so March 2
    // is the day that counts as new.
    EXPECT_EQ(lineIds(seen), (QStringList{"result.1New screenshots|2026-02-15", "moment.v1|READY_FOR_SALE",
                                          "day.2026-03-02", "milestone.journey.downloads.20"}));
    // The markers moved on, sorted.
    EXPECT_EQ(written().string(QStringLiteral("portfolioSeenDay")), kSecondSyncDay);
    EXPECT_EQ(written().date(QStringLiteral("portfolioSeenAt")), now);
    EXPECT_EQ(stored(QStringLiteral("milestonesSeen")), (QStringList{"journey.downloads.10", "journey.downloads.20"}));
    EXPECT_EQ(stored(QStringLiteral("momentsSeen")), (QStringList{"v1|IN_REVIEW", "v1|READY_FOR_SALE"}));
    EXPECT_EQ(stored(QStringLiteral("resultsSeen")),
              sorted({"1|Shorter name|2026-02-01", "1|New screenshots|2026-02-15"}));

    // A third visit has nothing new.
    OverviewSeenState third(settings, false);
    third.loadSeen(current());
    EXPECT_EQ(lineIds(third), QStringList{"quiet"});
}

TEST_F(OverviewSeenStateTest, ANewerDayDuringTheVisitKeepsTheVisitsDay)
{
    OverviewSeenState seen(settings, false);
    seen.loadSeen(current());
    secondSync();
    // Stores the new day and milestone but leaves the day in the object alone. Otherwise the line
    // for March 2 would vanish from the brief while it is being read.
    seen.latestDayChanged(current());
    EXPECT_EQ(seen.seenDay, kFirstSyncDay);
    EXPECT_TRUE(lineIds(seen).contains(QStringLiteral("day.2026-03-02")));
    EXPECT_EQ(written().string(QStringLiteral("portfolioSeenDay")), kSecondSyncDay);
    EXPECT_EQ(stored(QStringLiteral("milestonesSeen")), (QStringList{"journey.downloads.10", "journey.downloads.20"}));
}

TEST_F(OverviewSeenStateTest, ADemoLooksOneDayBackAndWritesNothing)
{
    settings.setValue(QStringLiteral("portfolioPeriod"), QStringLiteral("Weeks"));
    // If a demo used this stored list, both milestones would count as new and show up below.
    settings.setValue(QStringLiteral("milestonesSeen"), QStringList{"other"});
    settings.sync();
    QFile file(path);
    ASSERT_TRUE(file.open(QIODevice::ReadOnly));
    const QByteArray before = file.readAll();
    file.close();

    secondSync();
    OverviewSeenState seen(settings, true);
    // Each of the three calls could write markers, so all are made before the file is compared
    // byte for byte.
    seen.loadSeen(current());
    seen.saveSeen(current());
    seen.latestDayChanged(current());
    // The clock says noon on March 2, so this is noon on March 1; the day marker is likewise one
    // before the newest day.
    EXPECT_EQ(seen.seenAt, now.addSecs(-86400));
    EXPECT_EQ(seen.seenDay, kFirstSyncDay);
    const QStringList ids = lineIds(seen);
    EXPECT_TRUE(ids.contains(QStringLiteral("day.2026-03-02")));
    EXPECT_FALSE(ids.join(u' ').contains(QStringLiteral("milestone.")));
    settings.sync();
    ASSERT_TRUE(file.open(QIODevice::ReadOnly));
    EXPECT_EQ(file.readAll(), before);
}

TEST_F(OverviewSeenStateTest, AStoredSeenAtThatIsNoDateCountsAsAbsent)
{
    // Neither value has the right type: the text is no date and the other no list. Both are
    // treated as missing and replaced.
    settings.setValue(QStringLiteral("portfolioSeenAt"), QStringLiteral("yesterday"));
    settings.setValue(QStringLiteral("momentsSeen"), QStringLiteral("not a list"));
    OverviewSeenState seen(settings, false);
    seen.loadSeen(current());
    EXPECT_EQ(seen.seenAt, now);
    EXPECT_EQ(seen.seenMoments, QSet<QString>{QStringLiteral("v1|IN_REVIEW")}); // filled from the current data
    EXPECT_EQ(written().date(QStringLiteral("portfolioSeenAt")), now);
}

TEST_F(OverviewSeenStateTest, WithoutDataOnlyTheVisitIsStored)
{
    in = {};
    OverviewSeenState seen(settings, false);
    seen.loadSeen(current());
    // Both stay unset, which is not the same as an empty value, and their keys are not written.
    EXPECT_FALSE(seen.seenDay);
    EXPECT_FALSE(seen.seenMilestones);
    EXPECT_EQ(written().date(QStringLiteral("portfolioSeenAt")), now);
    EXPECT_FALSE(written().contains(QStringLiteral("portfolioSeenDay")));
    EXPECT_FALSE(written().contains(QStringLiteral("milestonesSeen")));
}

} // namespace
} // namespace qf
