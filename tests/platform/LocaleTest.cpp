#include "platform/Locale.h"

#include <QLocale>
#include <gtest/gtest.h>
#include <memory>
#include <unicode/calendar.h>

namespace qf {
namespace {

TEST(LocaleTest, QtLocalesMapToTheSameIcuLocale)
{
    const struct
    {
        const char* qt;
        const char* icu;
    } cases[] = {
        {"de_DE", "de_DE"},
        {"en_US", "en_US"},
        {"ar_EG", "ar_EG"},
        {"zh_TW", "zh_TW"},
        // Not the territory's usual script, which QLocale::name() would lose.
        {"sr_Latn_RS", "sr_Latn_RS"},
        {"sr_RS", "sr_RS"},
        {"C", "en_US_POSIX"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.qt);
        EXPECT_STREQ(toIcuLocale(QLocale(QString::fromLatin1(c.qt))).getName(), c.icu);
    }
}

TEST(LocaleTest, UserLocaleFollowsTheSystemLocale)
{
    EXPECT_EQ(userLocale(), toIcuLocale(QLocale::system()));
    EXPECT_FALSE(userLocale().isBogus());
}

TEST(LocaleTest, RegionNamesFallBackToTheCode)
{
    const icu::Locale us("en_US");
    EXPECT_EQ(regionName(QStringLiteral("US"), us), QStringLiteral("United States"));
    EXPECT_EQ(regionName(QStringLiteral("419"), us), QStringLiteral("Latin America"));
    EXPECT_EQ(regionName(QStringLiteral("DE"), icu::Locale("de_DE")), QStringLiteral("Deutschland"));
    // ICU would echo these back or read them as more than a region.
    for (const QString& code : {QStringLiteral("AA"), QString(), QStringLiteral("U-S"), QStringLiteral("de@x=y")})
        EXPECT_EQ(regionName(code, us), code) << code.toStdString();
}

TEST(LocaleTest, PacificZoneHasRealRules)
{
    const icu::TimeZone& zone = pacificTimeZone();
    icu::UnicodeString id;
    EXPECT_TRUE(zone.getID(id) == icu::UnicodeString(u"America/Los_Angeles"));
    EXPECT_EQ(&zone, &pacificTimeZone());

    // An unknown zone would silently be GMT; winter and summer offsets show the rules loaded.
    const struct
    {
        UDate instant;
        int32_t offsetMillis;
    } cases[] = {
        {1705320000000.0, -8 * 3600 * 1000}, // 2024-01-15 12:00 UTC
        {1719835200000.0, -7 * 3600 * 1000}, // 2024-07-01 12:00 UTC
    };
    for (const auto& c : cases) {
        int32_t raw = 0;
        int32_t dst = 0;
        UErrorCode status = U_ZERO_ERROR;
        zone.getOffset(c.instant, false, raw, dst, status);
        ASSERT_TRUE(U_SUCCESS(status));
        EXPECT_EQ(raw + dst, c.offsetMillis);
    }
}

} // namespace
} // namespace qf
