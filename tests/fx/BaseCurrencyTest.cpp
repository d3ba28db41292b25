/*
 * Checks the choice of base currency: a text stored under baseCurrency is returned as it stands,
 * and otherwise the locale's currency is used, with USD where it has none. A TempHome comes ahead
 * of the Settings in each test.
 */
#include "fx/BaseCurrency.h"

#include "platform/Settings.h"
#include "support/TempHome.h"

#include <gtest/gtest.h>

namespace qf {
namespace {

TEST(BaseCurrencyTest, WithoutASettingTheLocaleDecides)
{
    test::TempHome home;
    const Settings settings;
    struct Case
    {
        const char* locale;
        const char* expected;
    };
    const Case cases[] = {
        {"de_DE", "EUR"},
        {"ja_JP", "JPY"},
        {"en_US@currency=CHF", "CHF"},
        {"en", "USD"},    // no territory, so no currency
        {"en_AQ", "USD"}, // a territory whose currency is "none"
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.locale);
        EXPECT_EQ(preferredBaseCurrency(settings, icu::Locale(c.locale)), QString::fromLatin1(c.expected));
    }
}

TEST(BaseCurrencyTest, AStoredTextWinsAsItIsAndOtherValuesAreIgnored)
{
    test::TempHome home;
    Settings settings;
    settings.setValue(QStringLiteral("baseCurrency"), QStringLiteral("JPY"));
    EXPECT_EQ(preferredBaseCurrency(settings, icu::Locale("de_DE")), "JPY");

    settings.setValue(QStringLiteral("baseCurrency"), QStringLiteral(" gbp"));
    EXPECT_EQ(preferredBaseCurrency(settings, icu::Locale("de_DE")), " gbp");

    // A number is not a text, so it is passed over and de_DE gives EUR again.
    settings.setValue(QStringLiteral("baseCurrency"), 42);
    EXPECT_EQ(preferredBaseCurrency(settings, icu::Locale("de_DE")), "EUR");
}

TEST(BaseCurrencyTest, ReadsTheSettingsFileOfTheHome)
{
    test::TempHome home;
    {
        // The inner scope ends this Settings after sync(), so the call below, which takes no
        // arguments, can learn of SEK only from what was stored.
        Settings settings;
        settings.setValue(QStringLiteral("baseCurrency"), QStringLiteral("SEK"));
        settings.sync();
    }
    EXPECT_EQ(preferredBaseCurrency(), "SEK");
}

} // namespace
} // namespace qf
