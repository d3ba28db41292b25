#include "platform/RegionCodes.h"

#include <unicode/locid.h>
#include <unicode/uloc.h>
#include <unicode/unistr.h>

#include <algorithm>
#include <optional>

namespace qf {

namespace {

// Anything but a short run of ASCII letters and digits would be read by ICU as more than a
// region (a script, a variant, keywords), so such codes are never named.
bool looksLikeRegionCode(const QString& code)
{
    return !code.isEmpty() && code.size() <= 8 && std::all_of(code.cbegin(), code.cend(), [](QChar c) {
        return c.isDigit() ? c.unicode() < 128 : (c.unicode() < 128 && c.isLetter());
    });
}

std::optional<QString> englishName(const QString& code)
{
    if (!looksLikeRegionCode(code))
        return std::nullopt;
    const QByteArray ascii = code.toLatin1();
    const icu::Locale region("", ascii.constData());
    if (region.isBogus())
        return std::nullopt;
    icu::UnicodeString name;
    region.getDisplayCountry(icu::Locale::getEnglish(), name);
    const QString text = QString(reinterpret_cast<const QChar*>(name.getBuffer()), name.length());
    // ICU answers with the code itself for a region it can't name.
    if (text.isEmpty() || text.compare(code, Qt::CaseInsensitive) == 0)
        return std::nullopt;
    return text;
}

} // namespace

const QStringList& isoRegionCodes()
{
    static const QStringList codes = [] {
        QStringList list;
        for (const char* const* code = uloc_getISOCountries(); code && *code; ++code) {
            const QString text = QString::fromLatin1(*code);
            if (text.size() == 2)
                list.append(text);
        }
        return list;
    }();
    return codes;
}

const QHash<QString, QString>& regionCodesByEnglishName()
{
    static const QHash<QString, QString> byName = [] {
        QHash<QString, QString> map;
        for (const QString& code : isoRegionCodes()) {
            if (const std::optional<QString> name = englishName(code); name && !map.contains(*name))
                map.insert(*name, code);
        }
        return map;
    }();
    return byName;
}

QString twoLetterRegionCode(const QString& code)
{
    if (const std::optional<QString> name = englishName(code)) {
        const auto& byName = regionCodesByEnglishName();
        if (const auto found = byName.constFind(*name); found != byName.constEnd())
            return *found;
    }
    return code;
}

} // namespace qf
