/*
 * Checks how stored day strings become the short texts of the sync display, and how the newest day
 * is found. The text functions are tested with plain strings, fixed locales and fixed times;
 * latestDay is tested on a real store through the report fixture. Two rules recur: a missing day
 * is std::nullopt rather than an error, and malformed text never reaches the date formatter's
 * output.
 */
#include "sync/SyncText.h"

#include "ReportTestSupport.h"
#include "store/ReportEntities.h"

#include <gtest/gtest.h>

namespace qf {
namespace {

// Fixed, so the expected English texts don't depend on the locale of the machine that runs the
// tests.
const icu::Locale kUS("en_US");

TEST(ThroughTextTest, NamesTheDayWithoutTheYear)
{
    const std::pair<std::optional<QString>, QString> cases[] = {
        {std::nullopt, "No data yet"},
        {QString("2024/01/05"), "No data yet"},
        {QString("2024-1-5"), "No data yet"},
        {QString(""), "No data yet"},
        {QString("2025-03-05"), "Through Mar 5"},
        {QString("2024-12-30"), "Through Dec 30"},
        {QString("2019-07-04"), "Through Jul 4"},
    };
    for (const auto& [day, expected] : cases)
        EXPECT_EQ(throughText(day, kUS), expected) << day.value_or("(none)").toStdString();
}

// Day order and month name follow the locale, while the word "Through" stays English.
TEST(ThroughTextTest, FollowsTheGivenLocale)
{
    EXPECT_EQ(throughText(QString("2025-03-05"), icu::Locale("de_DE")), QString::fromUtf8("Through 5. März"));
    EXPECT_EQ(throughText(QString("2025-03-05"), icu::Locale("ja_JP")), QString::fromUtf8("Through 3月5日"));
}

TEST(DayLabelTest, AddsTheYearOnlyOutsideTheCurrentYear)
{
    // 21:00 on 31 December in Los Angeles is already 1 January in UTC.
    const QDateTime newYearsEve = test::pacificTime(2024, 12, 31, 21);
    const QDateTime midJanuary = test::pacificTime(2025, 1, 15, 12);
    struct Case
    {
        QString day;
        QDateTime now;
        QString expected;
    };
    // The current year is the Pacific one: on New Year's Eve it is still 2024, so 2024-12-30 goes
    // without a year and 2025-01-01 gets one. Text that isn't a day in the form 2024-03-05 comes
    // back unchanged.
    const Case cases[] = {
        {"2025-03-05", midJanuary, "Mar 5"},
        {"2024-03-05", midJanuary, "Mar 5, 2024"},
        {"2024-12-30", newYearsEve, "Dec 30"},
        {"2025-01-01", newYearsEve, "Jan 1, 2025"},
        {"2024/03/05", midJanuary, "2024/03/05"},
        {"not a day", midJanuary, "not a day"},
    };
    for (const Case& c : cases)
        EXPECT_EQ(dayLabel(c.day, kUS, c.now), c.expected) << c.day.toStdString();
}

// A present day wins over an absent one on either side, so the result is absent only when both
// are.
TEST(LaterDayTest, TakesTheGreaterOfTheDaysPresent)
{
    using Day = std::optional<QString>;
    EXPECT_EQ(laterDay(std::nullopt, std::nullopt), std::nullopt);
    EXPECT_EQ(laterDay(Day("2024-05-01"), std::nullopt), Day("2024-05-01"));
    EXPECT_EQ(laterDay(std::nullopt, Day("2024-05-01")), Day("2024-05-01"));
    EXPECT_EQ(laterDay(Day("2024-05-01"), Day("2024-04-30")), Day("2024-05-01"));
    EXPECT_EQ(laterDay(Day("2024-04-30"), Day("2024-05-01")), Day("2024-05-01"));
}

class LatestDayTest : public test::ReportTest
{
};

TEST_F(LatestDayTest, GivesTheGreatestStoredDayOfItsEntity)
{
    EXPECT_EQ(latestDay(&SalesRow::day, *context), std::nullopt);

    // The greatest day is inserted second of three, so taking the first or the last row would give
    // a wrong answer.
    for (const char* day : {"2024-05-02", "2024-12-30", "2023-01-01"})
        context->insert(std::make_shared<SalesRow>("100", day, "1.0", "1", "USD", 1, 0.7));
    context->insert(std::make_shared<SubscriptionDay>("100", "2025-01-03", "s", "", "US", "USD", 0, 0, 0, 0, 0, 0.0));
    context->save();

    EXPECT_EQ(latestDay(&SalesRow::day, *context), QString("2024-12-30"));
    // The member pointer also picks the entity: the later subscription day doesn't affect the
    // sales result, and an entity without rows still gives no day.
    EXPECT_EQ(latestDay(&SubscriptionDay::day, *context), QString("2025-01-03"));
    EXPECT_EQ(latestDay(&SubscriptionEvent::day, *context), std::nullopt);
}

} // namespace
} // namespace qf
