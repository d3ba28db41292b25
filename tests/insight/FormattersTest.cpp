/*
 * These tests pin the exact texts shown for dates, percentages, decimals, money and durations, and
 * the mapping of product types and raw texts to enum values. Checks of exact texts pass the locale
 * in, so they hold on machines with other settings. The date tests also switch the process time
 * zone and hand in the current time, because a day key has to show as the same day everywhere and
 * the year is judged in Pacific time. Extreme inputs such as infinity are checked just for giving
 * some text.
 */
#include "insight/Formatters.h"
#include "support/ProcessZone.h"

#include <QByteArray>

#include <gtest/gtest.h>
#include <unicode/timezone.h>

#include <cmath>
#include <ctime>
#include <limits>
#include <memory>

namespace qf {
namespace {

const icu::Locale kUS("en_US");
// German differs from US English in separators, date order and the place of percent and currency
// signs, so a format fixed in code would fail with one of the two.
const icu::Locale kGermany("de_DE");

using test::ProcessZone;

TEST(FormattersTest, ShortDateIsTheKeysOwnDayInEveryMachineZone)
{
    // The zones run from behind UTC to 14 hours ahead of it. A key parsed in one zone and printed
    // in another would slip by a day in some of them.
    for (const char* zone : {"Asia/Tokyo", "UTC", "Pacific/Kiritimati", "America/Los_Angeles"}) {
        SCOPED_TRACE(zone);
        // Has to be a named object: it lives to the end of the loop body, while an unnamed
        // temporary would be gone before the first check.
        const ProcessZone processZone(zone);
        EXPECT_EQ(shortDate(QStringLiteral("2025-03-05"), kUS), QStringLiteral("Mar 5"));
        EXPECT_EQ(shortDate(QStringLiteral("2025-03-05"), icu::Locale("en_GB")), QStringLiteral("5 Mar"));
        EXPECT_EQ(shortDate(QStringLiteral("2025-03-05"), kGermany), QStringLiteral("5. März"));
        // The day after the spring clock change, which starts at 01:00 Pacific in some zones' eyes.
        EXPECT_EQ(shortDate(QStringLiteral("2025-03-10"), kUS), QStringLiteral("Mar 10"));
        EXPECT_EQ(shortDate(QStringLiteral("2024-12-31"), kUS), QStringLiteral("Dec 31"));
    }
}

TEST(FormattersTest, ShortDateGivesBackWhatIsNotADayKey)
{
    // Covers an empty text, a word, a day the calendar lacks and trailing characters. 30 February
    // must come back as it is, not roll over into March.
    for (const QString& text : {QString(), QStringLiteral("yesterday"), QStringLiteral("2025-02-30"),
                                QStringLiteral("2025-3-5x")}) {
        EXPECT_EQ(shortDate(text, kUS), text);
    }
}

// Noon of 16 Dec 2026 in UTC; its Pacific day and year are the same.
const QDateTime kDecember2026 = QDateTime(QDate(2026, 12, 16), QTime(12, 0), Qt::UTC);

TEST(FormattersTest, ScreenDatesCarryTheYearOnlyWhenADayLiesOutsideTheCurrentOne)
{
    const struct {
        const char* locale;
        QStringList days;
        QStringList texts;
        // Checked through yearNeeded, which has to agree with the texts that screenDates returns
        // for the same days.
        bool withYear;
    } cases[] = {
        // Every day in the current year: day and month only.
        {"en_US", {"2026-01-21", "2026-12-16"}, {"Jan 21", "Dec 16"}, false},
        // One day of the year before: each day shown with it gets its year.
        {"en_US", {"2026-01-21", "2025-10-27"}, {"Jan 21, 2026", "Oct 27, 2025"}, true},
        {"en_US", {"2025-12-17"}, {"Dec 17, 2025"}, true},
        // A day of next year needs it too.
        {"en_US", {"2027-01-04"}, {"Jan 4, 2027"}, true},
        // The locale's own order and punctuation.
        {"en_GB", {"2025-12-18", "2026-12-16"}, {"18 Dec 2025", "16 Dec 2026"}, true},
        {"de_DE", {"2025-12-18"}, {"18. Dez. 2025"}, true},
        {"de_DE", {"2026-03-05"}, {"5. März"}, false},
        // The Pacific day decides, whatever the machine's zone: the last day of 2026 is this year.
        {"en_US", {"2026-12-31"}, {"Dec 31"}, false},
        // What is not a day key comes back as it was and asks for no year.
        {"en_US", {"soon", "2026-02-03"}, {"soon", "Feb 3"}, false},
    };
    // At noon UTC it is already 17 December in Kiritimati and still early on the 16th in Los
    // Angeles; the texts must be the same in both.
    for (const char* zone : {"Pacific/Kiritimati", "America/Los_Angeles"}) {
        const ProcessZone processZone(zone);
        for (const auto& c : cases) {
            SCOPED_TRACE(std::string(zone) + " " + c.locale + " " + c.days.join(',').toStdString());
            const icu::Locale locale(c.locale);
            EXPECT_EQ(screenDates(c.days, kDecember2026, locale), c.texts);
            EXPECT_EQ(yearNeeded(c.days, kDecember2026, locale), c.withYear);
            // The form for a single day must match a list that holds just that day.
            if (c.days.size() == 1) {
                EXPECT_EQ(screenDate(c.days.first(), kDecember2026, locale), c.texts.first());
            }
        }
    }
}

TEST(FormattersTest, ARangeAcrossTheYearsEndNamesBothYears)
{
    // Both ends share one decision: 2025 lies outside the current year, so the end in 2026 shows
    // its year as well.
    EXPECT_EQ(screenDateRange(QStringLiteral("2025-12-18"), QStringLiteral("2026-12-16"), kDecember2026, kUS),
              QStringLiteral("Dec 18, 2025 – Dec 16, 2026"));
    EXPECT_EQ(screenDateRange(QStringLiteral("2026-11-17"), QStringLiteral("2026-12-16"), kDecember2026, kUS),
              QStringLiteral("Nov 17 – Dec 16"));
    // Early in the new year a range that started last year still says so.
    const QDateTime january = QDateTime(QDate(2027, 1, 2), QTime(20, 0), Qt::UTC);
    EXPECT_EQ(screenDateRange(QStringLiteral("2026-12-17"), QStringLiteral("2027-01-01"), january, kUS),
              QStringLiteral("Dec 17, 2026 – Jan 1, 2027"));
    // The current year is the Pacific one: 05:00 UTC on 1 Jan is still the last evening of 2026 there.
    const QDateTime newYearsEve = QDateTime(QDate(2027, 1, 1), QTime(5, 0), Qt::UTC);
    // Judged by UTC the current year would be 2027, and the text would read "Dec 31, 2026".
    EXPECT_EQ(screenDate(QStringLiteral("2026-12-31"), newYearsEve, kUS), QStringLiteral("Dec 31"));
}

// The subscription prefixes IAY, IA9 and IAC also begin with IA, so they must win over the general
// one-time prefix. Whatever fits no prefix, the empty type and lower case included, counts as a
// paid app.
TEST(FormattersTest, RevenueSourceByPrefix)
{
    const struct {
        const char16_t* type;
        RevenueSource source;
    } cases[] = {
        {u"IAY", RevenueSource::subscriptions}, {u"IAY1", RevenueSource::subscriptions},
        {u"IA9", RevenueSource::subscriptions}, {u"IAC", RevenueSource::subscriptions},
        {u"IA1", RevenueSource::oneTime},       {u"IA", RevenueSource::oneTime},
        {u"FI1", RevenueSource::oneTime},       {u"1F", RevenueSource::paidApp},
        {u"", RevenueSource::paidApp},          {u"iay", RevenueSource::paidApp},
        {u"ia1", RevenueSource::paidApp},       {u"I", RevenueSource::paidApp},
    };
    for (const auto& c : cases)
        EXPECT_EQ(revenueSource(QStringView(c.type)), c.source) << QString::fromUtf16(c.type).toStdString();
}

TEST(FormattersTest, RawValuesRoundTripAndRejectOtherTexts)
{
    // Runs over the full list from allRevenueSources, so a source added there is checked for a raw
    // text that reads back.
    for (RevenueSource source : allRevenueSources())
        EXPECT_EQ(revenueSourceFromRawValue(rawValue(source)), source);
    EXPECT_EQ(rawValue(RevenueSource::oneTime), QStringLiteral("One-time purchases"));
    // Raw texts must match exactly, including case; the name of the enumerator is not accepted in
    // their place.
    EXPECT_EQ(revenueSourceFromRawValue(u"subscriptions"), std::nullopt);
    EXPECT_EQ(rawValue(Verdict::overlapping), QStringLiteral("Can't separate"));
    EXPECT_EQ(verdictFromRawValue(u"Too early"), Verdict::tooEarly);
    EXPECT_EQ(verdictFromRawValue(u"too early"), std::nullopt);
    EXPECT_EQ(swingShapeFromRawValue(u"spike"), Swing::Shape::spike);
    EXPECT_EQ(swingShapeFromRawValue(u"Spike"), std::nullopt);
    // A verdict hashes like its raw text under the same seed. The check also shows that
    // Verdict::worse has the text "Decrease observed".
    EXPECT_EQ(qHash(Verdict::worse, 7), qHash(QStringLiteral("Decrease observed"), 7));
}

TEST(FormattersTest, Percentages)
{
    EXPECT_EQ(wholePercent(0.25, kUS), QStringLiteral("25%"));
    // German puts a no-break space, U+00A0, before the sign; an ordinary blank would not compare
    // equal.
    EXPECT_EQ(wholePercent(0.25, kGermany), QStringLiteral("25\u00A0%"));
    EXPECT_EQ(signedPercentChange(100, 100, kUS), QStringLiteral("+0%"));
    EXPECT_EQ(signedPercentChange(200, 150, kUS), QStringLiteral("-25%"));
    EXPECT_EQ(signedPercentChange(100, 112, kUS), QStringLiteral("+12%"));
    // A change that rounds to nothing is zero, whichever side of it the ratio lies.
    const struct {
        // 1000 to 999 is −0.1% and rounds to zero, which is written with a plus; 1000 to 994 is
        // −0.6% and rounds to −1%.
        double before;
        double after;
        QString text;
    } nearZero[] = {
        {1000, 999, "+0%"},
        {1000, 1001, "+0%"},
        {1000, 994, "-1%"},
        {1, 1 - 1e-12, "+0%"},
    };
    for (const auto& c : nearZero)
        EXPECT_EQ(signedPercentChange(c.before, c.after, kUS), c.text) << c.before << " " << c.after;
    // Negative zero carries a sign bit that a formatter may print as "-0%", so it has to be turned
    // into plain zero first.
    EXPECT_EQ(signedPercent(-0.0, kUS), QStringLiteral("+0%"));
    EXPECT_EQ(signedPercent(-0.004, kGermany), signedPercent(0, kGermany));
}

// Growth from a base below 5 is given as a multiple, since percentages of tiny numbers look
// dramatic: 2 to 5 is "3×", while 5 to 15 is "200%". A fall such as 4 to 2 stays a percentage,
// without a sign. From 0 there is no ratio at all.
TEST(FormattersTest, ChangeText)
{
    const struct {
        double before;
        double after;
        QString text;
    } cases[] = {
        {0, 7, QStringLiteral("from zero")},
        {2, 5, QStringLiteral("3×")}, // 2.5 rounds away from zero
        {4, 4, QStringLiteral("0%")},
        {4, 2, QStringLiteral("50%")},
        {5, 15, QStringLiteral("200%")}, // a base of 5 is not below 5
        {1, 12345, QStringLiteral("12345×")},
    };
    for (const auto& c : cases)
        EXPECT_EQ(changeText(c.before, c.after, kUS), c.text) << c.before << " → " << c.after;
    // A ratio beyond 64 bits still prints.
    EXPECT_FALSE(changeText(1e-300, 1e300, kUS).isEmpty());
}

// Both texts get a decimal as soon as one of them needs it after rounding: 11.0 is written out
// beside 16.3. The choice is made on the rounded values, so 0.96 and 7.02 become "1" and "7".
TEST(FormattersTest, APairOfDecimalsSharesItsPrecision)
{
    const struct {
        double before;
        double after;
        const char* locale;
        QString beforeText;
        QString afterText;
    } cases[] = {
        {16.3, 11.0, "en_US", QStringLiteral("16.3"), QStringLiteral("11.0")},
        {11.1, 10.0, "en_US", QStringLiteral("11.1"), QStringLiteral("10.0")},
        {32.0, 29.8, "en_US", QStringLiteral("32.0"), QStringLiteral("29.8")},
        // Whole figures stay whole, also when a decimal rounds away.
        {4.0, 12.0, "en_US", QStringLiteral("4"), QStringLiteral("12")},
        {0.96, 7.02, "en_US", QStringLiteral("1"), QStringLiteral("7")},
        {1.24, 1.26, "en_US", QStringLiteral("1.2"), QStringLiteral("1.3")},
        {1234.0, 0.5, "de_DE", QStringLiteral("1.234,0"), QStringLiteral("0,5")},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(testing::Message() << c.before << " → " << c.after << " " << c.locale);
        const icu::Locale locale(c.locale);
        EXPECT_EQ(decimalPair(c.before, c.after, locale), std::make_pair(c.beforeText, c.afterText));
    }
}

TEST(FormattersTest, Decimals)
{
    // decimalText drops a zero decimal, while oneDecimal below keeps it.
    EXPECT_EQ(decimalText(2.0, kUS), QStringLiteral("2"));
    EXPECT_EQ(decimalText(1234.5, kUS), QStringLiteral("1,234.5"));
    EXPECT_EQ(decimalText(1234.5, kGermany), QStringLiteral("1.234,5"));
    EXPECT_EQ(oneDecimal(4.0, kUS), QStringLiteral("4.0"));
    EXPECT_EQ(oneDecimal(4.6, kUS), QStringLiteral("4.6"));

    const struct {
        // From 10 up the value is rounded to a whole number, with 10.5 going up to 11; below 10
        // one decimal stays unless it is zero, so 9.96 becomes "10". Negative values keep their
        // decimal. 1e20 is beyond a 64-bit integer, so it must not pass through one.
        double value;
        QString text;
    } compact[] = {
        {9.96, QStringLiteral("10")}, {10.4, QStringLiteral("10")},  {12345.5, QStringLiteral("12,346")},
        {7.5, QStringLiteral("7.5")}, {3, QStringLiteral("3")},      {-12.3, QStringLiteral("-12.3")},
        {10.5, QStringLiteral("11")}, {1e20, QStringLiteral("100,000,000,000,000,000,000")},
    };
    for (const auto& c : compact)
        EXPECT_EQ(compactDecimal(c.value, kUS), c.text) << c.value;
    EXPECT_FALSE(compactDecimal(std::numeric_limits<double>::infinity(), kUS).isEmpty());
}

TEST(FormattersTest, GroupedWholeNumbers)
{
    EXPECT_EQ(groupedWholeNumber(1234567, kUS), QStringLiteral("1,234,567"));
    EXPECT_EQ(groupedWholeNumber(1234567, kGermany), QStringLiteral("1.234.567"));
    EXPECT_EQ(groupedWholeNumber(-4200, kUS), QStringLiteral("-4,200"));
    EXPECT_EQ(groupedWholeNumber(999, kUS), QStringLiteral("999"));
}

TEST(FormattersTest, Money)
{
    EXPECT_EQ(currencyText(QStringLiteral("USD"), 2, 1234.5, kUS), QStringLiteral("$1,234.50"));
    // Here a half goes to the even neighbour, 1234, whereas compactDecimal above turns 10.5 into
    // 11.
    EXPECT_EQ(currencyText(QStringLiteral("USD"), 0, 1234.5, kUS), QStringLiteral("$1,234"));
    EXPECT_EQ(currencyText(QStringLiteral("EUR"), 2, 1234.5, kGermany), QStringLiteral("1.234,50\u00A0€"));
    // The locale, not the currency, places the symbol: in front and without a blank for US
    // English.
    EXPECT_EQ(moneyText(3, QStringLiteral("EUR"), kUS), QStringLiteral("€3.00"));
    // Not a currency code: the amount still shows.
    for (const QString& code : {QString(), QStringLiteral("US"), QStringLiteral("DOLLARS"), QStringLiteral("€")})
        EXPECT_TRUE(currencyText(code, 2, 1.5, kUS).contains(QStringLiteral("1.50"))) << code.toStdString();

    // The amounts are compared as they are shown: 1.001 and 1.004 both read $1.00, so a rise would
    // make no sense to the reader.
    EXPECT_EQ(moneyChangeText(QStringLiteral("USD"), 1.001, 1.004, kUS), QStringLiteral("stayed at $1.00"));
    EXPECT_EQ(moneyChangeText(QStringLiteral("USD"), 2, 1, kUS), QStringLiteral("decreased from $2.00 to $1.00"));
    EXPECT_EQ(moneyChangeText(QStringLiteral("USD"), 1.2, 1.45, kUS), QStringLiteral("increased from $1.20 to $1.45"));
}

// Seconds are rounded before they are split, so 59.5 becomes "1m" and not "60s". Minutes don't
// turn into hours: 3725 = 62 × 60 + 5. A zero part is dropped, except that 0 itself reads "0s".
TEST(FormattersTest, Durations)
{
    const struct {
        double seconds;
        QString text;
    } cases[] = {
        {3725, QStringLiteral("62m 5s")}, {125, QStringLiteral("2m 5s")}, {59.5, QStringLiteral("1m")},
        {5, QStringLiteral("5s")},        {0, QStringLiteral("0s")},      {120, QStringLiteral("2m")},
    };
    for (const auto& c : cases)
        EXPECT_EQ(durationText(c.seconds, kUS), c.text) << c.seconds;
    // Neither NaN nor 1e300 fits an integer, and converting them in C++ is undefined, so these
    // inputs need a path of their own.
    EXPECT_FALSE(durationText(std::nan(""), kUS).isEmpty());
    EXPECT_FALSE(durationText(1e300, kUS).isEmpty());
}

} // namespace
} // namespace qf
