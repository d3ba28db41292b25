/*
 * Feeds hand-built daily breakdown rows through the release measurement and the lifetime
 * enrichment and checks the maps and optionals that come back. A test first fills the fixture's
 * row list, then names its releases in a Derived, and only then calls measure(), which groups the
 * rows by app and passes a fixed today, so the results don't depend on the date of the run. The
 * daily counts are constants, so an expected total is a count times a number of days and shows
 * which window was used.
 */
#include "derived/ReleaseAnalytics.h"

#include "insight/RowGroups.h"
#include "store/DayKey.h"

#include <gtest/gtest.h>

// The analytics rows as each release's measures and each lifetime's devices, referrers and
// channels.

namespace qf {
namespace {

const QString kToday = QStringLiteral("2025-03-05");

ReleaseEvent release(const QString& appleID, const QString& id, const QString& liveDay, int afterDays)
{
    ReleaseEvent event;
    event.id = id;
    event.appleID = appleID;
    event.liveDay = liveDay;
    event.windowDays = 7;
    event.afterDays = afterDays;
    return event;
}

class ReleaseAnalyticsTest : public ::testing::Test
{
protected:
    void add(const QString& appleID, const QString& day, const char* metric, const QString& key, qint64 count)
    {
        rows.push_back(std::make_shared<DailyBreakdown>(appleID, day, QString::fromLatin1(metric), key, count));
    }

    // Sessions and installs every day of the span, 40 iPhone downloads a day, web referrals.
    void dailyAnalytics(const QString& appleID, const QString& from, const QString& to)
    {
        // Both ends are included, and comparing the strings works because ISO days sort in date
        // order.
        for (QString day = from; day <= to; day = shiftDay(day, 1)) {
            add(appleID, day, "sessions.version", "1.0", 10);
            add(appleID, day, "installs.version", "1.0", 20);
            add(appleID, day, "downloads.device", "iPhone", 40);
            add(appleID, day, "downloads.referrer", "example.com", 3);
        }
    }

    void measure(Derived& d)
    {
        measureReleases(d, breakdownsByApp(rows), {}, {}, FX::RateTable{}, kToday);
    }

    Rows<DailyBreakdown> rows;
};

TEST_F(ReleaseAnalyticsTest, UsageRunsToTheNextReleaseOrToday)
{
    dailyAnalytics("1", "2025-01-01", "2025-03-04");
    Derived d;
    d.events = {release("1", "new", "2025-03-05", 0), release("1", "old", "2025-02-01", 28)};
    measure(d);

    EXPECT_EQ(d.usage["new"].to, kToday);
    EXPECT_EQ(d.usage["old"].to, "2025-03-04");
    ASSERT_TRUE(d.usage["old"].usage);
    EXPECT_EQ(d.usage["old"].usage->sessions, 10 * 32) << "February and four days of March";
    EXPECT_FALSE(d.usage["new"].usage) << "no rows from today on";

    const UsageComparison& released = d.usageCompare["old"];
    ASSERT_TRUE(released.before && released.after);
    // The comparison windows follow the event, not the usage span: 7 days come from windowDays and
    // 28 from afterDays, although old has 32 days of rows up to the next release.
    EXPECT_EQ(released.before->days, 7);
    EXPECT_EQ(released.after->days, 28);

    // Released today: no after window yet.
    EXPECT_FALSE(d.usageCompare["new"].after);
    ASSERT_TRUE(d.firstWeek.contains("new"));
    EXPECT_FALSE(d.firstWeek["new"].pair);
    EXPECT_FALSE(d.deviceMix.contains("new"));
    EXPECT_FALSE(d.referrers.contains("new"));
    EXPECT_FALSE(d.channels.contains("new"));
    EXPECT_FALSE(d.subscriptions.contains("new"));

    EXPECT_TRUE(d.deviceMix.contains("old"));
    // 1,120 downloads cover the 28-day after window; all 32 days would give 1,280.
    EXPECT_EQ(d.deviceMix["old"].total, 40 * 28);
    ASSERT_TRUE(d.referrers.contains("old"));
    EXPECT_EQ(d.referrers["old"].since, "2025-02-01");
    EXPECT_TRUE(d.subscriptions.contains("old")) << "an empty table is still the release's entry";
}

TEST_F(ReleaseAnalyticsTest, FirstWeekResultIsDueUntilTheInstallDataCoversSevenDays)
{
    const QString live = QStringLiteral("2025-02-01");
    // Install rows up to offset 5 cover six days, so the result is still due on the seventh,
    // 2025-02-07. With offset 6 the seven days are complete and no due day is left.
    const struct {
        int lastInstallsOffset;
        std::optional<QString> firstResult;
    } cases[] = {
        {5, shiftDay(live, 6)},
        {6, std::nullopt},
        {20, std::nullopt},
    };
    for (const auto& c : cases) {
        rows.clear();
        dailyAnalytics("1", shiftDay(live, -10), shiftDay(live, c.lastInstallsOffset));
        Derived d;
        d.events = {release("1", "r", live, 3)};
        measure(d);
        ASSERT_TRUE(d.firstWeek.contains("r"));
        EXPECT_EQ(d.firstWeek["r"].firstResult, c.firstResult) << c.lastInstallsOffset;
    }

    // Without install rows there is no first-week entry at all.
    rows.clear();
    add("1", live, "sessions.version", "1.0", 5);
    Derived d;
    d.events = {release("1", "r", live, 3)};
    measure(d);
    EXPECT_FALSE(d.firstWeek.contains("r"));
    EXPECT_TRUE(d.usage.contains("r"));
}

TEST_F(ReleaseAnalyticsTest, EveryMapIsKeyedByReleasesAndRebuiltWhole)
{
    dailyAnalytics("1", "2025-01-01", "2025-03-04");
    dailyAnalytics("2", "2025-01-01", "2025-03-04");
    Derived d;
    d.events = {release("1", "a", "2025-02-01", 28), release("2", "b", "2025-02-10", 20)};
    d.usage.insert("stale", {});
    d.deviceMix.insert("stale", {});
    measure(d);
    const QSet<QString> ids{"a", "b"};
    const auto keys = [](const auto& map) { return QSet<QString>(map.keyBegin(), map.keyEnd()); };
    // The sets are taken by value because subtract() changes them. An empty remainder means no key
    // outside the two releases, so a leftover stale entry fails here. A map may still lack a
    // release; only usage is required to hold both.
    for (QSet<QString> k : {keys(d.deviceMix), keys(d.referrers), keys(d.channels), keys(d.usage),
                            keys(d.usageCompare), keys(d.firstWeek), keys(d.subscriptions)}) {
        EXPECT_TRUE(k.subtract(ids).isEmpty());
    }
    EXPECT_EQ(keys(d.usage), ids);
}

TEST_F(ReleaseAnalyticsTest, LifetimesGainDevicesReferrersAndChannelsOnlyWhenTheyExist)
{
    dailyAnalytics("1", "2024-01-01", "2025-03-04");
    dailyAnalytics("2", "2025-01-01", "2025-03-04");
    QHash<QString, Lifetime> lifetime{{"1", Lifetime{}}};
    enrichLifetimes(lifetime, breakdownsByApp(rows), {{"com.example.other", "Other"}}, FX::RateTable{});
    EXPECT_EQ(lifetime.keys(), QStringList{"1"}) << "an app without sales gets no lifetime";
    const Lifetime& ledger = lifetime["1"];
    ASSERT_TRUE(ledger.devices);
    // The rows span 429 days, but the device total takes only the 366 from 2024-03-04 to
    // 2025-03-04, both included, while the referrers reach back to the first day.
    EXPECT_EQ(ledger.devices->total, 40 * 366) << "the year up to the latest device day";
    ASSERT_TRUE(ledger.referrers);
    EXPECT_EQ(ledger.referrers->since, "2024-01-01") << "over all days";
}

} // namespace
} // namespace qf
