/*
 * Checks FX::table, which files the rates of one base by currency and day, and FX::convert, which
 * divides an amount by the rate it finds there. A rate is the number of quote units for one unit
 * of the base, so 8 EUR at 0.80 are 10 USD. The search starts on the given day and goes back nine
 * days at most, passing over rates that are not positive.
 */
#include "fx/RateTable.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <optional>

namespace qf {
namespace {

FX::RateTable usdTable(const std::vector<FXRate>& rows)
{
    return FX::table(QStringLiteral("USD"), rows);
}

TEST(RateTableTest, KeepsOnlyRowsOfItsBaseAndLaterRowsWin)
{
    // The base is compared exactly, so the "usd" row is dropped along with the EUR one and only
    // EUR quotes remain. The second rate for 2024-05-01 replaces 0.90 with 0.92.
    const FX::RateTable table = FX::table(QStringLiteral("USD"),
                                          std::vector<std::shared_ptr<FXRate>>{
                                              std::make_shared<FXRate>("USD", "EUR", "2024-05-01", 0.90),
                                              std::make_shared<FXRate>("EUR", "GBP", "2024-05-01", 0.85),
                                              std::make_shared<FXRate>("usd", "JPY", "2024-05-01", 150.0),
                                              std::make_shared<FXRate>("USD", "EUR", "2024-05-01", 0.92),
                                              std::make_shared<FXRate>("USD", "EUR", "2024-05-02", 0.93),
                                          });
    EXPECT_EQ(table.base, "USD");
    ASSERT_EQ(table.rates.size(), 1);
    const QHash<QString, double> eur = table.rates.value(QStringLiteral("EUR"));
    EXPECT_EQ(eur.size(), 2);
    EXPECT_DOUBLE_EQ(eur.value(QStringLiteral("2024-05-01")), 0.92);
    EXPECT_DOUBLE_EQ(eur.value(QStringLiteral("2024-05-02")), 0.93);
}

TEST(RateTableTest, ConvertsAtTheLatestPositiveRateWithinTenDays)
{
    // 2024-03-04 is a Monday; the service has no weekend rates.
    const FX::RateTable table = usdTable({
        {"USD", "EUR", "2024-02-23", 0.50},
        {"USD", "EUR", "2024-03-01", 0.80},
        {"USD", "EUR", "2024-03-11", 0.0},
        {"USD", "EUR", "2024-03-10", -2.0},
        {"USD", "JPY", "2023-12-31", 100.0},
    });

    struct Case
    {
        const char* name;
        double amount;
        const char* currency;
        const char* day;
        std::optional<double> expected;
    };
    // For 2024-03-04 the rate of 2024-03-01 is taken; the 0.50 of 2024-02-23 would have given 16.
    // From 2024-03-10 the same rate is nine days back and still counts, from 2024-03-11 it is ten
    // and does not. On 2024-02-22 the rate of the next day is no help, as the search never goes
    // forward. Zero and the base currency are answered without a rate, so even a malformed day
    // does no harm to the latter.
    const Case cases[] = {
        {"Monday takes Friday's rate", 8.0, "EUR", "2024-03-04", 10.0},
        {"nine days back, past a negative rate", 8.0, "EUR", "2024-03-10", 10.0},
        {"ten days back is too old, past a zero rate", 8.0, "EUR", "2024-03-11", std::nullopt},
        {"padded lower-case code", 8.0, " eur\n", "2024-03-04", 10.0},
        {"back across the year end", 300.0, "JPY", "2024-01-01", 3.0},
        {"a day before any rate", 8.0, "EUR", "2024-02-22", std::nullopt},
        {"currency without rates", 5.0, "GBP", "2024-03-04", std::nullopt},
        {"zero needs no rate", 0.0, "GBP", "2024-03-04", 0.0},
        {"base currency unchanged", 7.5, "USD", "2024-03-04", 7.5},
        {"base currency padded and lower-case", 7.5, " usd ", "not a day", 7.5},
        {"malformed day", 8.0, "EUR", "someday", std::nullopt},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const std::optional<double> converted =
            FX::convert(c.amount, QString::fromUtf8(c.currency), QString::fromUtf8(c.day), table);
        // Ends the test on a mismatch, so the dereference below is reached only when there is a
        // value.
        ASSERT_EQ(converted.has_value(), c.expected.has_value());
        if (c.expected) {
            EXPECT_DOUBLE_EQ(*converted, *c.expected);
        }
    }
}

TEST(RateTableTest, ZeroRateOnTheDayFallsBackToTheDayBefore)
{
    const FX::RateTable table = usdTable({
        {"USD", "EUR", "2024-02-29", 0.5},
        {"USD", "EUR", "2024-03-01", 0.0},
    });
    // 4.0 / 0.5 is exact in binary, so plain equality will do. The day before 2024-03-01 is the
    // leap day.
    EXPECT_EQ(FX::convert(4.0, QStringLiteral("EUR"), QStringLiteral("2024-03-01"), table), 8.0);
}

TEST(RateTableTest, EmptyTableConvertsOnlyTheBaseCurrency)
{
    const FX::RateTable table = usdTable({});
    EXPECT_EQ(FX::convert(3.0, QStringLiteral("USD"), QStringLiteral("2024-03-01"), table), 3.0);
    EXPECT_EQ(FX::convert(3.0, QStringLiteral("EUR"), QStringLiteral("2024-03-01"), table), std::nullopt);

    // NaN is not zero: without a rate it converts to nothing.
    const double nan = std::numeric_limits<double>::quiet_NaN();
    EXPECT_EQ(FX::convert(nan, QStringLiteral("EUR"), QStringLiteral("2024-03-01"), table), std::nullopt);
}

} // namespace
} // namespace qf
