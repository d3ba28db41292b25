/*
 * Chooses the base currency by falling through from the stored setting to the locale and then to a
 * fixed default; the shorter overloads only supply the missing arguments.
 */
#include "fx/BaseCurrency.h"

#include "platform/Locale.h"
#include "platform/Settings.h"

#include <unicode/ucurr.h>

namespace qf {

QString preferredBaseCurrency(const Settings& settings, const icu::Locale& locale)
{
    // A stored text is returned as it stands, without the length check applied to the locale's
    // code.
    if (const std::optional<QString> stored = settings.string(QStringLiteral("baseCurrency")))
        return *stored;

    // Room for three letters and the closing zero.
    UChar code[4] = {};
    UErrorCode status = U_ZERO_ERROR;
    const int32_t length = ucurr_forLocale(locale.getName(), code, 4, &status);
    // "XXX" is the code for "no currency" (Antarctica has it): nothing converts into it.
    const QString currency = U_SUCCESS(status) && length == 3
        ? QString(reinterpret_cast<const QChar*>(code), length) : QString();
    if (!currency.isEmpty() && currency != QLatin1String("XXX"))
        return currency;
    return QStringLiteral("USD");
}

QString preferredBaseCurrency(const Settings& settings)
{
    return preferredBaseCurrency(settings, userLocale());
}

QString preferredBaseCurrency()
{
    const Settings settings;
    return preferredBaseCurrency(settings);
}

} // namespace qf
