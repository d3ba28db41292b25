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
const icu::Locale kGermany("de_DE");

using test::ProcessZone;

TEST(FormattersTest, ShortDateIsTheKeysOwnDayInEveryMachineZone)
{
    for (const char* zone : {"Asia/Tokyo", "UTC", "Pacific/Kiritimati", "America/Los_Angeles"}) {
        SCOPED_TRACE(zone);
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
    for (const QString& text : {QString(), QStringLiteral("yesterday"), QStringLiteral("2025-02-30"),
                                QStringLiteral("2025-3-5x")}) {
        EXPECT_EQ(shortDate(text, kUS), text);
    }
}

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
    for (RevenueSource source : allRevenueSources())
        EXPECT_EQ(revenueSourceFromRawValue(rawValue(source)), source);
    EXPECT_EQ(rawValue(RevenueSource::oneTime), QStringLiteral("One-time purchases"));
    EXPECT_EQ(revenueSourceFromRawValue(u"subscriptions"), std::nullopt);
    EXPECT_EQ(rawValue(Verdict::overlapping), QStringLiteral("Can't separate"));
    EXPECT_EQ(verdictFromRawValue(u"Too early"), Verdict::tooEarly);
    EXPECT_EQ(verdictFromRawValue(u"too early"), std::nullopt);
    EXPECT_EQ(swingShapeFromRawValue(u"spike"), Swing::Shape::spike);
    EXPECT_EQ(swingShapeFromRawValue(u"Spike"), std::nullopt);
    EXPECT_EQ(qHash(Verdict::worse, 7), qHash(QStringLiteral("Decrease observed"), 7));
}

TEST(FormattersTest, Percentages)
{
    EXPECT_EQ(wholePercent(0.25, kUS), QStringLiteral("25%"));
    EXPECT_EQ(wholePercent(0.25, kGermany), QStringLiteral("25\u00A0%"));
    EXPECT_EQ(signedPercentChange(100, 100, kUS), QStringLiteral("+0%"));
    EXPECT_EQ(signedPercentChange(200, 150, kUS), QStringLiteral("-25%"));
    EXPECT_EQ(signedPercentChange(100, 112, kUS), QStringLiteral("+12%"));
    // A change that rounds to nothing is zero, whichever side of it the ratio lies.
    const struct {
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
    EXPECT_EQ(signedPercent(-0.0, kUS), QStringLiteral("+0%"));
    EXPECT_EQ(signedPercent(-0.004, kGermany), signedPercent(0, kGermany));
}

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

TEST(FormattersTest, Decimals)
{
    EXPECT_EQ(decimalText(2.0, kUS), QStringLiteral("2"));
    EXPECT_EQ(decimalText(1234.5, kUS), QStringLiteral("1,234.5"));
    EXPECT_EQ(decimalText(1234.5, kGermany), QStringLiteral("1.234,5"));
    EXPECT_EQ(oneDecimal(4.0, kUS), QStringLiteral("4.0"));
    EXPECT_EQ(oneDecimal(4.6, kUS), QStringLiteral("4.6"));

    const struct {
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
    EXPECT_EQ(currencyText(QStringLiteral("USD"), 0, 1234.5, kUS), QStringLiteral("$1,234"));
    EXPECT_EQ(currencyText(QStringLiteral("EUR"), 2, 1234.5, kGermany), QStringLiteral("1.234,50\u00A0€"));
    EXPECT_EQ(moneyText(3, QStringLiteral("EUR"), kUS), QStringLiteral("€3.00"));
    // Not a currency code: the amount still shows.
    for (const QString& code : {QString(), QStringLiteral("US"), QStringLiteral("DOLLARS"), QStringLiteral("€")})
        EXPECT_TRUE(currencyText(code, 2, 1.5, kUS).contains(QStringLiteral("1.50"))) << code.toStdString();

    EXPECT_EQ(moneyChangeText(QStringLiteral("USD"), 1.001, 1.004, kUS), QStringLiteral("stayed at $1.00"));
    EXPECT_EQ(moneyChangeText(QStringLiteral("USD"), 2, 1, kUS), QStringLiteral("decreased from $2.00 to $1.00"));
    EXPECT_EQ(moneyChangeText(QStringLiteral("USD"), 1.2, 1.45, kUS), QStringLiteral("increased from $1.20 to $1.45"));
}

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
    EXPECT_FALSE(durationText(std::nan(""), kUS).isEmpty());
    EXPECT_FALSE(durationText(1e300, kUS).isEmpty());
}

} // namespace
} // namespace qf
