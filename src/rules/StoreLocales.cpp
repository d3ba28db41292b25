#include "rules/StoreLocales.h"
#include "platform/Locale.h"

#include "insight/LanguageTexts.h"

#include <unicode/uloc.h>

#include <algorithm>
#include <string>

namespace qf {

namespace {

// The identifier read strictly as a BCP 47 tag; nothing when it is not one or has no language.
std::optional<icu::Locale> parsed(const QString& identifier)
{
    UErrorCode status = U_ZERO_ERROR;
    icu::Locale locale = icu::Locale::forLanguageTag(identifier.toStdString(), status);
    if (U_FAILURE(status) || locale.isBogus())
        return std::nullopt;
    const char* language = locale.getLanguage();
    if (language == nullptr || *language == '\0')
        return std::nullopt;
    return locale;
}

bool hasLanguageName(const icu::Locale& parsedLocale, const icu::Locale& displayLocale)
{
    UChar buffer[128];
    UErrorCode status = U_ZERO_ERROR;
    const int32_t length = uloc_getDisplayLanguage(parsedLocale.getName(), displayLocale.getName(), buffer,
                                                   int32_t(std::size(buffer)), &status);
    // The default warning means ICU only echoed the code back.
    return U_SUCCESS(status) && status != U_USING_DEFAULT_WARNING && length > 0;
}

} // namespace

QString languageCodeOfLocale(const QString& identifier)
{
    const std::optional<icu::Locale> locale = parsed(identifier);
    if (!locale)
        return identifier;
    return QString::fromLatin1(locale->getLanguage());
}

std::optional<QString> regionOfLocale(const QString& identifier)
{
    const std::optional<icu::Locale> locale = parsed(identifier);
    // An empty language would expand to en_Latn_US and give every unreadable identifier a region.
    if (!locale)
        return std::nullopt;
    if (const char* country = locale->getCountry(); country && *country)
        return QString::fromLatin1(country);
    // The script decides the region where a language has several: zh-Hant is TW, zh-Hans CN.
    icu::Locale likely(locale->getLanguage(), nullptr, nullptr);
    if (const char* script = locale->getScript(); script && *script) {
        const std::string base = std::string(locale->getLanguage()) + "_" + script;
        likely = icu::Locale(base.c_str());
    }
    UErrorCode status = U_ZERO_ERROR;
    likely.addLikelySubtags(status);
    if (U_FAILURE(status))
        return std::nullopt;
    if (const char* country = likely.getCountry(); country && *country)
        return QString::fromLatin1(country);
    return std::nullopt;
}

QStringList regionsOfLocales(const QStringList& identifiers)
{
    QStringList regions;
    for (const QString& identifier : identifiers) {
        if (std::optional<QString> region = regionOfLocale(identifier))
            regions.append(std::move(*region));
    }
    return regions;
}

bool isHomeRegionLocale(const QString& identifier)
{
    return regionOfLocale(identifier) == regionOfLocale(languageCodeOfLocale(identifier));
}

QMap<QString, QStringList> groupByLanguage(const QStringList& identifiers)
{
    QMap<QString, QStringList> groups;
    for (const QString& identifier : identifiers)
        groups[languageCodeOfLocale(identifier)].append(identifier);
    return groups;
}

QStringList sameLanguageLocalesWithAssets(const AssetPages& pages, const QString& identifier, QStringView prefix)
{
    const QString language = languageCodeOfLocale(identifier);
    QStringList result;
    for (auto page = pages.cbegin(); page != pages.cend(); ++page) {
        if (page.key() == identifier || languageCodeOfLocale(page.key()) != language)
            continue;
        if (assetCount(page.key(), prefix, pages) >= 1)
            result.append(page.key());
    }
    return result;
}

std::optional<QString> languageOfRegion(const QString& region)
{
    // A region that is no plain code would make the tag mean something else.
    if (region.isEmpty() || !std::all_of(region.cbegin(), region.cend(),
                                         [](QChar c) { return c.unicode() < 128 && c.isLetterOrNumber(); }))
        return std::nullopt;
    UErrorCode status = U_ZERO_ERROR;
    icu::Locale likely = icu::Locale::forLanguageTag(("und-" + region).toStdString(), status);
    if (U_FAILURE(status) || likely.isBogus())
        return std::nullopt;
    likely.addLikelySubtags(status);
    const char* language = likely.getLanguage();
    // Some regions (AQ) expand to a script and region only.
    if (U_FAILURE(status) || language == nullptr || *language == '\0' || qstrcmp(language, "und") == 0)
        return std::nullopt;
    return QString::fromLatin1(language);
}

std::optional<QString> storeLanguageOfRegion(const QString& region)
{
    std::optional<QString> language = languageOfRegion(region);
    if (!language)
        return std::nullopt;
    if (*language == QLatin1String("nb") || *language == QLatin1String("nn"))
        return QStringLiteral("no");
    if (!storeLanguageCodes().contains(*language))
        return QStringLiteral("en");
    return language;
}

QString localeName(const QString& identifier, const icu::Locale& locale)
{
    const std::optional<icu::Locale> parsedLocale = parsed(identifier);
    // Judged by the language alone: ICU also warns when only the region is unknown ("en-AA" is
    // still "English (AA)"), and for an unknown language it would write "xx (YY)".
    if (!parsedLocale || !hasLanguageName(*parsedLocale, locale))
        return identifier;
    icu::UnicodeString name;
    parsedLocale->getDisplayName(locale, name);
    if (name.isBogus() || name.isEmpty())
        return identifier;
    return toQString(name);
}

QStringList localeNames(const QSet<QString>& identifiers, const icu::Locale& locale)
{
    QStringList sorted(identifiers.cbegin(), identifiers.cend());
    std::sort(sorted.begin(), sorted.end());
    return localeNamesInOrder(sorted, locale);
}

QStringList localeNamesInOrder(const QStringList& identifiers, const icu::Locale& locale)
{
    QStringList names;
    names.reserve(identifiers.size());
    for (const QString& identifier : identifiers)
        names.append(localeName(identifier, locale));
    return names;
}

QStringList localeNamesOfSlice(const QStringList& identifiers, qsizetype start, qsizetype length,
                               const icu::Locale& locale)
{
    return localeNamesInOrder(identifiers.mid(start, length), locale);
}

} // namespace qf
