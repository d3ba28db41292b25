/*
 * Checks two suggestions drawn from an app's daily downloads, one for free apps that sell nothing
 * and one for apps with many downloads but few ratings, and the one-line summary of review stars.
 * The helpers build an app, a download table and rating snapshots in memory under the single id
 * kApp, by which downloads are looked up and results are filed. The table-driven tests first
 * assert whether a result exists for kApp and only then compare its texts and numbers.
 */
#include "rules/FreeAndRatings.h"

#include "store/DayKey.h"

#include <gtest/gtest.h>

#include <memory>

namespace qf {
namespace {

const icu::Locale kUS("en_US");
const QString kApp = QStringLiteral("1");

std::shared_ptr<TrackedApp> app(std::optional<bool> monetized)
{
    auto made = std::make_shared<TrackedApp>(kApp, QStringLiteral("com.example.skyline"), QStringLiteral("Skyline"));
    made->monetized = monetized;
    return made;
}

// `total` downloads over the 30 days ending on `last`, and 1000 more on the day before them.
DayTable downloadDays(const QString& last, qint64 total)
{
    DayTable table;
    // Pins the first day of the window: if this day were counted, the case with 49 downloads would
    // see 1049 and get a suggestion.
    table.insert(shiftDay(last, -30), 1000);
    // One download a day while any are left, so the window's oldest day counts too. With 49, each
    // of the 30 days gets 1 and the remaining 19 go to the last day, which ends at 20.
    for (int back = 0; back < 30 && total > 0; ++back, --total)
        table.insert(shiftDay(last, -back), 1);
    table[last] += total;
    return table;
}

TEST(FreeAndRatingsTest, FreeAppsWithDownloads)
{
    const struct {
        const char* name;
        std::optional<bool> monetized;
        qint64 total;
        std::optional<double> score;
    } cases[] = {
        {"not decided yet", std::nullopt, 5000, std::nullopt},
        {"earns", true, 5000, std::nullopt},
        {"49 downloads", false, 49, std::nullopt},
        {"50 downloads", false, 50, 1.05},
        {"1234 downloads", false, 1234, 2.234},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // Long past: the window ends on the last day with downloads, not today.
        const QHash<QString, DayTable> downloads{{kApp, downloadDays(QStringLiteral("2019-06-30"), c.total)}};
        const QMap<QString, Suggestion> result = Brain::suggestMonetizeFree({app(c.monetized)}, downloads, kUS);
        ASSERT_EQ(result.contains(kApp), c.score.has_value());
        if (!c.score)
            continue;
        // On a const QMap, operator[] returns a copy; binding it to a const reference keeps that
        // copy alive until the end of the iteration.
        const Suggestion& free = result[kApp];
        // The expected scores fit 1 + total / 1000: 50 gives 1.05 and 1234 gives 2.234.
        EXPECT_DOUBLE_EQ(free.score, *c.score);
        EXPECT_TRUE(free.bestPractice);
        EXPECT_EQ(free.options->number, c.total == 1234 ? QStringLiteral("1,234") : QString::number(c.total));
        EXPECT_EQ(free.title, *free.options->number + QStringLiteral(" people downloaded Skyline in 30 days, and "
                                                                       "nothing is on sale"));
        EXPECT_EQ(free.options->options.size(), 4);
        EXPECT_EQ(free.steps->first(),
                  QStringLiteral("Choose one of the ways above, and set it up in App Store Connect › Skyline › Monetization."));
    }
    EXPECT_TRUE(Brain::suggestMonetizeFree({app(false)}, {}, kUS).isEmpty());
}

std::shared_ptr<RatingSnapshot> snapshot(const char* day, qint64 count, double average = 4.5)
{
    return std::make_shared<RatingSnapshot>(kApp, day, average, count);
}

TEST(FreeAndRatingsTest, ManyDownloadsFewRatings)
{
    // 400 and 600 add up to exactly 1000, which still qualifies; the last check of this test has
    // 999 and gets nothing.
    const QHash<QString, DayTable> downloads{{kApp, {{"2025-01-01", 400}, {"2025-02-01", 600}}}};
    // The newest snapshot stands first in one case and last in another, so the date decides and
    // not the position. A snapshot with 0 ratings is a finding, while no snapshot at all is none.
    const struct {
        const char* name;
        Rows<RatingSnapshot> ratings;
        const char* title;
    } cases[] = {
        {"49 ratings", {snapshot("2025-02-02", 49), snapshot("2025-01-02", 80)}, "49 ratings from 1,000 downloads"},
        {"50 ratings", {snapshot("2025-02-02", 50)}, nullptr},
        {"one rating", {snapshot("2025-02-02", 1)}, "1 rating from 1,000 downloads"},
        {"none yet", {snapshot("2025-02-02", 0)}, "0 ratings from 1,000 downloads"},
        {"latest decides", {snapshot("2025-01-02", 10), snapshot("2025-02-02", 90)}, nullptr},
        {"no snapshot", {}, nullptr},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const QMap<QString, Suggestion> result = Brain::suggestRatings(c.ratings, downloads, {}, kUS);
        ASSERT_EQ(result.contains(kApp), c.title != nullptr);
        if (!c.title)
            continue;
        EXPECT_EQ(result[kApp].title, QString::fromUtf8(c.title));
        EXPECT_DOUBLE_EQ(result[kApp].score, 0.8);
        EXPECT_EQ(result[kApp].alternative, QStringLiteral("If your app already asks for ratings, choose Not for this app."));
        EXPECT_EQ(result[kApp].ratingGap->downloads, 1000);
    }
    EXPECT_TRUE(Brain::suggestRatings({snapshot("2025-02-02", 3)}, {{kApp, {{"2025-01-01", 999}}}}, {}, kUS).isEmpty());
}

TEST(FreeAndRatingsTest, ReviewSummaryLine)
{
    const struct {
        QList<qint64> stars;
        const char* line;
    } cases[] = {
        {{}, "No written reviews"},
        {{3}, "1 review, 3★"},
        {{5, 5, 5}, "3 reviews, all 5★"},
        {{4, 5}, "2 reviews, average 4.5★"},
        {{4, 4, 5}, "3 reviews, average 4.3★"},
    };
    for (const auto& c : cases)
        EXPECT_EQ(reviewSummaryLine(c.stars, kUS), QString::fromUtf8(c.line)) << c.line;
    // Only the number follows the locale; the words stay English.
    EXPECT_EQ(reviewSummaryLine({4, 5}, icu::Locale("de_DE")), QStringLiteral("2 reviews, average 4,5★"));
}

} // namespace
} // namespace qf
