#include "platform/Locale.h"

#include <unicode/uloc.h>

#include <algorithm>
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

QString toQString(const icu::UnicodeString& text)
{
    return QString(reinterpret_cast<const QChar*>(text.getBuffer()), text.length());
}

icu::Locale userLocale()
{
    return toIcuLocale(QLocale::system());
}

QString regionName(const QString& code, const icu::Locale& locale)
{
    // Anything but ASCII letters and digits would be read by ICU as more than a region.
    const bool plain = !code.isEmpty() && code.size() <= 8 && std::all_of(code.cbegin(), code.cend(), [](QChar c) {
        return c.unicode() < 128 && c.isLetterOrNumber();
    });
    if (!plain)
        return code;
    const QByteArray id = "_" + code.toLatin1();
    UChar buffer[256];
    UErrorCode status = U_ZERO_ERROR;
    const int32_t length = uloc_getDisplayCountry(id.constData(), locale.getName(), buffer, 256, &status);
    // The default warning means ICU only echoed the code back.
    if (U_FAILURE(status) || status == U_USING_DEFAULT_WARNING || length <= 0 || length > 256)
        return code;
    return QString(reinterpret_cast<const QChar*>(buffer), length);
}

const icu::TimeZone& pacificTimeZone()
{
    static const std::unique_ptr<const icu::TimeZone> zone(
        icu::TimeZone::createTimeZone(icu::UnicodeString(u"America/Los_Angeles")));
    return *zone;
}

} // namespace qf
