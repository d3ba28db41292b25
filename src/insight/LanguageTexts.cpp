/*
 * Turns language codes into display names through ICU and joins them into text for sentences. The
 * name functions go through nameOf, which looks up one code, and each call builds the display-name
 * object for its locale once. languageListText passes the resolved names on to andListText. When
 * ICU fails or knows no name, plain text stands in: the code itself, or a comma-joined list.
 */
#include "insight/LanguageTexts.h"
#include "platform/Locale.h"

#include <memory>
#include <unicode/listformatter.h>
#include <unicode/locdspnm.h>
#include <vector>

namespace qf {

namespace {

// Both string types hold UTF-16, so the units are copied as they are and the result doesn't depend
// on the life of the QString.
icu::UnicodeString toUnicode(const QString& text)
{
    return icu::UnicodeString(reinterpret_cast<const char16_t*>(text.utf16()),
                              static_cast<int32_t>(text.size()));
}

} // namespace

QString andListText(const QStringList& items, const icu::Locale& locale)
{
    if (items.isEmpty())
        return {};
    UErrorCode status = U_ZERO_ERROR;
    const std::unique_ptr<icu::ListFormatter> formatter(
        icu::ListFormatter::createInstance(locale, ULISTFMT_TYPE_AND, ULISTFMT_WIDTH_WIDE, status));
    if (U_FAILURE(status) || !formatter)
        return items.join(QStringLiteral(", "));
    std::vector<icu::UnicodeString> parts;
    parts.reserve(static_cast<std::size_t>(items.size()));
    for (const QString& item : items)
        parts.push_back(toUnicode(item));
    icu::UnicodeString text;
    formatter->format(parts.data(), static_cast<int32_t>(parts.size()), text, status);
    if (U_FAILURE(status))
        return items.join(QStringLiteral(", "));
    return toQString(text);
}

namespace {

std::unique_ptr<icu::LocaleDisplayNames> displayNames(const icu::Locale& locale)
{
    // Without substitution a language ICU has no name for comes back empty instead of as its code.
    UDisplayContext contexts[] = {UDISPCTX_NO_SUBSTITUTE};
    // The caller owns what createInstance returns, hence the unique_ptr; the last argument is the
    // length of contexts and must follow it.
    return std::unique_ptr<icu::LocaleDisplayNames>(
        icu::LocaleDisplayNames::createInstance(locale, contexts, 1));
}

QString nameOf(const QString& code, const icu::LocaleDisplayNames* names)
{
    UErrorCode status = U_ZERO_ERROR;
    const icu::Locale named = icu::Locale::forLanguageTag(code.toStdString(), status);
    const char* language = named.getLanguage();
    // A tag such as "und" parses without error but has an empty language, so that case needs its
    // own test.
    if (!names || U_FAILURE(status) || named.isBogus() || language == nullptr || *language == '\0')
        return code;
    icu::UnicodeString name;
    // Only the language part is looked up: "pt-BR" and "pt-PT" both give "Portuguese", and a list
    // of both names it twice.
    names->languageDisplayName(language, name);
    if (name.isBogus() || name.isEmpty())
        return code;
    return toQString(name);
}

QStringList namesOf(const QStringList& codes, const icu::Locale& locale)
{
    const auto names = displayNames(locale);
    QStringList result;
    result.reserve(codes.size());
    for (const QString& code : codes)
        result.append(nameOf(code, names.get()));
    return result;
}

} // namespace

QString languageName(const QString& code, const icu::Locale& locale)
{
    return nameOf(code, displayNames(locale).get());
}

QString languageNamesText(const QStringList& codes, const icu::Locale& locale)
{
    return namesOf(codes, locale).join(QStringLiteral(", "));
}

QString languageListText(const QStringList& codes, const QStringList& allLocales, const icu::Locale& locale)
{
    // With 5 codes of 5 locales the text is "all 5 languages"; with 3 of 3 the names are still
    // listed.
    if (codes.size() >= 4 && codes.size() == allLocales.size())
        return QStringLiteral("all ") + QString::number(codes.size()) + QStringLiteral(" languages");
    return andListText(namesOf(codes, locale), locale);
}

std::optional<QString> languageShareText(qint64 count, qint64 total)
{
    if (total < 2)
        return std::nullopt;
    return QString::number(count) + QStringLiteral(" of ") + QString::number(total) +
           QStringLiteral(" languages");
}

} // namespace qf
