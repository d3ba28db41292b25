/*
 * Checks the short texts for numbers, money, percentages and moments in time. The expected strings
 * spell out separators and no-break spaces exactly, so they also rest on the locale data in use.
 * The time tests share a fixture that fixes now at 15:41 in New York on 15 March 2025 and passes
 * locale, zone and now explicitly. The short form, tested last, takes only the moment, so its test
 * sets the clock and the process zone first.
 */
#include "insight/CompactText.h"
#include "platform/Clock.h"
#include "support/ProcessZone.h"

#include <QTimeZone>

#include <gtest/gtest.h>
#include <unicode/timezone.h>

#include <memory>

namespace qf {
namespace {

const icu::Locale kUS("en_US");
const icu::Locale kGermany("de_DE");

TEST(CompactTextTest, CompactNumberScalesAtMostThreeTimesAndRoundsHalfEven)
{
    // A value moves up a suffix once it would round to 1000: 999.5 becomes 1K, while 999499 stays
    // 999K. Scaled values below 10 get one fraction digit, larger ones none, and a trailing zero
    // is dropped. B is the last suffix, so larger values just grow in front of it. The flag gives
    // unscaled values below 10 a fraction digit too.
    const struct {
        double value;
        bool smallFraction;
        const char16_t* text;
    } cases[] = {
        {999, false, u"999"},
        {999.4, false, u"999"},
        {999.5, false, u"1K"},
        {-999.5, false, u"-1K"},
        {1234, false, u"1.2K"},
        {1250, false, u"1.2K"}, // half to even
        {9960, false, u"10K"},  // digits chosen before rounding
        {12345, false, u"12K"},
        {999499, false, u"999K"},
        {999500, false, u"1M"},
        {1500000, false, u"1.5M"},
        {2000000000, false, u"2B"},
        {2500000000000, false, u"2,500B"},
        {1.5e12, false, u"1,500B"},
        {-1234, false, u"-1.2K"},
        {7.24, false, u"7"},
        {7.24, true, u"7.2"},
        {0, true, u"0"},
        {9.96, true, u"10"},
        {12.34, true, u"12"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(testing::Message() << c.value << (c.smallFraction ? " small" : ""));
        EXPECT_EQ(compactNumber(c.value, c.smallFraction, kUS), QString::fromUtf16(c.text));
    }
    EXPECT_EQ(compactNumber(1234, false, kGermany), QStringLiteral("1,2K"));
    EXPECT_EQ(compactNumber(2500000000000, false, kGermany), QStringLiteral("2.500B"));
}

TEST(CompactTextTest, CompactMoneyPlacesAOneCharacterSymbolAsTheLocaleDoes)
{
    // A symbol longer than one character stays out of the text, and the flag then says that the
    // code is still needed. A minus stays with the number, after the dollar sign.
    const struct {
        const char* code;
        const icu::Locale& locale;
        double amount;
        CompactMoney money;
    } cases[] = {
        {"USD", kUS, 1234, {QStringLiteral("$1.2K"), false}},
        {"USD", kUS, -12, {QStringLiteral("$-12"), false}},
        {"EUR", kUS, 4.5, {QStringLiteral("€4.5"), false}},
        {"EUR", kGermany, 1234, {QStringLiteral("1,2K\u00A0€"), false}},
        {"CHF", kUS, 1234, {QStringLiteral("1.2K"), true}},
        {"CAD", kUS, 1234, {QStringLiteral("1.2K"), true}},
        {"QQQ", kUS, 1234, {QStringLiteral("1.2K"), true}}, // unknown: the code is its symbol
        {"", kUS, 1234, {QStringLiteral("1.2K"), true}},
        {"US", kUS, 1234, {QStringLiteral("1.2K"), true}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.code);
        const CompactMoney money = compactMoney(QString::fromLatin1(c.code), c.amount, c.locale);
        EXPECT_EQ(money.text, c.money.text);
        EXPECT_EQ(money.needsCode, c.money.needsCode);
    }
}

TEST(CompactTextTest, PercentTextHasExactlyTwoFractionDigits)
{
    // The input is a fraction, so 1 is 100%. Trailing zeros are kept here, unlike in compact
    // numbers.
    const std::pair<double, const char*> cases[] = {
        {0.1234, "12.34%"}, {0.5, "50.00%"}, {0, "0.00%"}, {1, "100.00%"}, {0.0001, "0.01%"},
    };
    for (const auto& [fraction, text] : cases)
        EXPECT_EQ(percentText(fraction, kUS), QString::fromLatin1(text)) << fraction;
    EXPECT_EQ(percentText(0.1234, kGermany), QStringLiteral("12,34\u00A0%"));
}

class RelativeTimeTextTest : public testing::Test
{
protected:
    QDateTime at(int year, int month, int day, int hour, int minute) const
    {
        return QDateTime(QDate(year, month, day), QTime(hour, minute), m_zone);
    }
    QString text(const QDateTime& moment, const icu::Locale& locale) const
    {
        return relativeTimeText(moment, locale, *m_icuZone, m_now);
    }

    // Must stay above `m_now`: members are initialized in the order they are declared, and the
    // initializer of `m_now` calls `at()`, which reads this zone.
    const QTimeZone m_zone{"America/New_York"};
    const std::unique_ptr<icu::TimeZone> m_icuZone{icu::TimeZone::createTimeZone(u"America/New_York")};
    const QDateTime m_now = at(2025, 3, 15, 15, 41);
};

TEST_F(RelativeTimeTextTest, TodayYesterdayAndOtherDays)
{
    // Calendar days decide, not elapsed hours: the start of the 14th is more than 39 hours back
    // and still yesterday. Tomorrow gets a date, just as older days do.
    const struct {
        QDateTime moment;
        const char16_t* text;
    } cases[] = {
        {at(2025, 3, 15, 9, 5), u"9:05\u202FAM"},
        {at(2025, 3, 15, 20, 0), u"8:00\u202FPM"}, // later today
        {at(2025, 3, 15, 0, 0), u"12:00\u202FAM"},
        {at(2025, 3, 14, 15, 41), u"yesterday, 3:41\u202FPM"},
        {at(2025, 3, 14, 0, 0), u"yesterday, 12:00\u202FAM"},
        {at(2025, 3, 13, 23, 59), u"Mar 13, 11:59\u202FPM"},
        {at(2025, 3, 12, 15, 41), u"Mar 12, 3:41\u202FPM"},
        {at(2024, 3, 16, 8, 0), u"Mar 16, 8:00\u202FAM"}, // no year, also a year ago
        {at(2025, 3, 16, 10, 0), u"Mar 16, 10:00\u202FAM"}, // tomorrow
    };
    for (const auto& c : cases)
        EXPECT_EQ(text(c.moment, kUS), QString::fromUtf16(c.text)) << c.moment.toString(Qt::ISODate).toStdString();

    // The locale sets the clock format and the order of the date, but the word yesterday stays
    // English.
    EXPECT_EQ(text(at(2025, 3, 15, 9, 5), kGermany), QStringLiteral("09:05"));
    EXPECT_EQ(text(at(2025, 3, 14, 15, 41), kGermany), QStringLiteral("yesterday, 15:41"));
    EXPECT_EQ(text(at(2025, 3, 12, 15, 41), kGermany), QStringLiteral("12. März, 15:41"));
}

TEST_F(RelativeTimeTextTest, DaysAreCountedInTheGivenZone)
{
    // 01:30 in New York on the 15th is still the 14th in Los Angeles.
    const std::unique_ptr<icu::TimeZone> pacific(icu::TimeZone::createTimeZone(u"America/Los_Angeles"));
    // In Los Angeles the moment is 22:30 on the 14th and now is 12:41 on the 15th, so it is
    // yesterday there, though both fall on the 15th in New York.
    EXPECT_EQ(relativeTimeText(at(2025, 3, 15, 1, 30), kUS, *pacific, m_now), QStringLiteral("yesterday, 10:30\u202FPM"));
}

TEST_F(RelativeTimeTextTest, ShortFormReadsTheClockAndTheMachineZone)
{
    const test::ProcessZone zone("America/New_York");
    // The function captures this fixture, so it has to be cleared before the fixture is destroyed.
    // The text is stored first, which lets the clock be reset before the check.
    setClockForTesting([this] { return m_now; });
    const QString yesterday = relativeTimeText(at(2025, 3, 14, 15, 41));
    setClockForTesting({});
    // Only the start is compared, since the test does not choose the locale that formats the time.
    EXPECT_TRUE(yesterday.startsWith(QStringLiteral("yesterday, "))) << yesterday.toStdString();
}

} // namespace
} // namespace qf
