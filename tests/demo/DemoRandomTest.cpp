/*
 * Pins the arithmetic behind the demo data: the seeded random draws, the splitting of a total by
 * weights, and the factors that shape demand by trend, weekday, season and launch. The generator's
 * state is a plain integer owned by the caller and advanced by each draw, so a test can restart
 * the sequence by assigning the seed again. Most factors are compared with exact equality, because
 * a change in the last bit would alter the generated data.
 */
#include "demo/DemoRandom.h"

#include <gtest/gtest.h>

#include <cmath>
#include <set>

namespace qf {
namespace {

TEST(DemoRandomTest, FirstDrawFromTheSeed)
{
    // Both checks use the same first draw. Scaled into the range 0.7 to 1.3 it gives 0.7 + 0.6 *
    // 0.568 = 1.041, in line with 100 becoming 104.
    quint64 state = kDemoSeed;
    EXPECT_EQ(demoUniform(state), 0.5682303266439076);
    state = kDemoSeed;
    EXPECT_EQ(demoJitter(100, state), 104);
}

TEST(DemoRandomTest, JitterOfZeroStillTakesAStep)
{
    // A zero amount must use up one draw as any other does, or every later value would shift
    // whenever an amount happened to be zero.
    quint64 fresh = kDemoSeed;
    demoUniform(fresh);
    const double second = demoUniform(fresh);

    quint64 state = kDemoSeed;
    EXPECT_EQ(demoJitter(0, state), 0);
    EXPECT_EQ(demoUniform(state), second);
}

TEST(DemoRandomTest, JitterStaysWithinItsFactor)
{
    quint64 state = kDemoSeed;
    std::set<qint64> seen;
    for (int i = 0; i < 10000; ++i) {
        const qint64 ten = demoJitter(10, state);
        ASSERT_GE(ten, 7);
        ASSERT_LE(ten, 13);
        // 0.4 lies between 0.28 and 0.52 after jitter, so rounding gives 0 or 1, and over the
        // whole run both must turn up.
        const qint64 small = demoJitter(0.4, state);
        ASSERT_TRUE(small == 0 || small == 1) << small;
        seen.insert(small);
    }
    EXPECT_EQ(seen, (std::set<qint64>{0, 1}));
}

TEST(DemoRandomTest, SplitByWeightsCases)
{
    const TerritoryWeights two{{QStringLiteral("a"), 1}, {QStringLiteral("b"), 1}};
    // Five over two equal weights is 2.5 each, and the offset decides which side gets the odd
    // unit.
    EXPECT_EQ(splitByWeights(5, two, 0), (QList<qint64>{2, 3}));
    EXPECT_EQ(splitByWeights(5, two, 0.99), (QList<qint64>{3, 2}));
    EXPECT_EQ(splitByWeights(0, two, 0), (QList<qint64>{0, 0}));
    EXPECT_EQ(splitByWeights(0, two, 0.99), (QList<qint64>{0, 0}));
    // Without weights there is nowhere to put the units, so the list is empty even though the
    // total is 5.
    EXPECT_TRUE(splitByWeights(5, {}, 0.5).isEmpty());
}

TEST(DemoRandomTest, SplitByWeightsKeepsTheTotalAndTheProportions)
{
    // These weights add up to 0.90, not 1, so the split has to normalise them: of 90 units, US
    // should get 40, give or take one.
    const TerritoryWeights weights{{QStringLiteral("US"), 0.40}, {QStringLiteral("DE"), 0.15},
                                   {QStringLiteral("GB"), 0.12}, {QStringLiteral("JP"), 0.12},
                                   {QStringLiteral("FR"), 0.11}};
    for (const double offset : {0.0, 0.5, 0.999}) {
        for (qint64 total = 0; total <= 500; ++total) {
            const QList<qint64> parts = splitByWeights(total, weights, offset);
            ASSERT_EQ(parts.size(), weights.size());
            qint64 sum = 0;
            for (qsizetype i = 0; i < parts.size(); ++i) {
                ASSERT_GE(parts[i], 0) << total << " " << offset;
                ASSERT_LE(std::abs(double(parts[i]) - double(total) * weights[i].weight / 0.90), 1.0)
                    << "total " << total << " offset " << offset << " part " << i;
                sum += parts[i];
            }
            ASSERT_EQ(sum, total);
        }
    }
}

TEST(DemoRandomTest, DemandOnChristmasYesterday)
{
    const QString christmas = QStringLiteral("2024-12-25"); // a Wednesday
    // The first factor is the trend one day back, a line from 0.75 at 365 days to 1 at day zero.
    // It is followed by weekday and season, multiplied in this order so that exact equality holds.
    // In 2022 the same date is a Sunday, hence 1.18.
    EXPECT_EQ(demoDemandFactor(christmas, 1, false), (364 * 0.25 / 365 + 0.75) * 1.0 * 1.8);
    EXPECT_EQ(demoDemandFactor(QStringLiteral("2022-12-25"), 1, false), (364 * 0.25 / 365 + 0.75) * 1.18 * 1.8);
}

TEST(DemoRandomTest, SeasonWeights)
{
    // The cases sit on both edges of the season, 20 December to 3 January, which crosses the year
    // end. Christmas Day has its own peak.
    const struct {
        const char* day;
        double weight;
    } cases[] = {{"2024-12-19", 1.0}, {"2024-12-20", 1.3}, {"2024-12-25", 1.8}, {"2024-12-31", 1.3},
                 {"2025-01-03", 1.3}, {"2025-01-04", 1.0}, {"2025-06-15", 1.0}};
    for (const auto& c : cases)
        EXPECT_EQ(demoSeasonWeight(QString::fromLatin1(c.day)), c.weight) << c.day;
}

TEST(DemoRandomTest, WeekdayWeights)
{
    // Covers a Sunday, Monday, Wednesday and Saturday, then the epoch day, a Thursday, and a
    // Sunday before it, where a day count from 1970 is negative.
    const struct {
        const char* day;
        double weight;
    } cases[] = {{"2025-03-30", 1.18}, {"2025-03-31", 0.94}, {"2025-04-02", 1.0}, {"2025-04-05", 1.18},
                 {"1970-01-01", 1.0},  {"1969-12-28", 1.18}};
    for (const auto& c : cases)
        EXPECT_EQ(demoWeekdayWeight(QString::fromLatin1(c.day)), c.weight) << c.day;
}

TEST(DemoRandomTest, LaunchBump)
{
    // The argument is days ago, so 121 is the day before the launch. The bump falls in a line over
    // eight days: at 113, seven days in, it is 3.2 - 2.2 * 7 / 8 = 1.275.
    EXPECT_EQ(demoLaunchBump(121), 1);
    EXPECT_EQ(demoLaunchBump(120), 3.2);
    EXPECT_DOUBLE_EQ(demoLaunchBump(113), 1.275);
    EXPECT_EQ(demoLaunchBump(112), 1);

    const QString day = QStringLiteral("2024-12-02");
    const double plain = demoDemandFactor(day, 120, false);
    EXPECT_EQ(plain, demoTrend(120) * demoWeekdayWeight(day) * demoSeasonWeight(day));
    EXPECT_EQ(demoDemandFactor(day, 120, true), plain * demoLaunchBump(120));
}

TEST(DemoRandomTest, VersionAtEachDay)
{
    // Entries of two apps are interleaved, so the lookup must filter by app. A version holds from
    // its own day on: 160 days ago is already "second", 161 still "first".
    const QList<DemoVersion> versions{
        {QStringLiteral("1"), QStringLiteral("first"), 365, {}},
        {QStringLiteral("2"), QStringLiteral("other"), 365, {}},
        {QStringLiteral("1"), QStringLiteral("second"), 160, {}},
        {QStringLiteral("1"), QStringLiteral("third"), 70, {}},
        {QStringLiteral("2"), QStringLiteral("other 2"), 30, {}},
        {QStringLiteral("1"), QStringLiteral("fourth"), 21, {}},
    };
    const struct {
        qint64 daysAgo;
        const char* version;
    } cases[] = {{365, "first"}, {161, "first"}, {160, "second"}, {71, "second"},
                 {70, "third"},  {22, "third"},  {21, "fourth"},  {1, "fourth"}};
    for (const auto& c : cases)
        EXPECT_EQ(demoVersionAt(u"1", c.daysAgo, versions), QLatin1String(c.version)) << c.daysAgo;
    // Before the app's first version there is nothing to report, and the result is an empty
    // string.
    EXPECT_EQ(demoVersionAt(u"1", 400, versions), QString());
}

} // namespace
} // namespace qf
