#include "platform/Locale.h"

#include <memory>

namespace qf {

icu::Locale toIcuLocale(const QLocale& locale)
{
    if (locale.language() == QLocale::C)
        return icu::Locale("en_US_POSIX");

    // QLocale::name() drops the script, so a locale written in other than its territory's
    // usual script (sr_Latn_RS) would turn into another one; only such a script is named.
    QString name = QLocale::languageToCode(locale.language());
    const QLocale::Script usualScript = QLocale(locale.language(), locale.territory()).script();
    if (locale.script() != QLocale::AnyScript && locale.script() != usualScript)
        name += QLatin1Char('_') + QLocale::scriptToCode(locale.script());
    if (locale.territory() != QLocale::AnyTerritory)
        name += QLatin1Char('_') + QLocale::territoryToCode(locale.territory());
    return icu::Locale::createCanonical(name.toLatin1().constData());
}

icu::Locale userLocale()
{
    return toIcuLocale(QLocale::system());
}

const icu::TimeZone& pacificTimeZone()
{
    static const std::unique_ptr<const icu::TimeZone> zone(
        icu::TimeZone::createTimeZone(icu::UnicodeString(u"America/Los_Angeles")));
    return *zone;
}

} // namespace qf
