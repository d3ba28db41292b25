/*
 * Reduces both texts to a composed, case-folded key and looks for one key inside the other, which
 * works only while both are folded under the same locale.
 */
#include "rules/TextSearch.h"

#include <unicode/uchar.h>
#include <unicode/unistr.h>

#include <cstring>

namespace qf {

namespace {

uint32_t foldOptions(const icu::Locale& locale)
{
    // Under tr or az, "I" folds to "ı" and "İ" to "i"; elsewhere "I" folds to "i".
    const char* language = locale.getLanguage();
    const bool turkic = std::strcmp(language, "tr") == 0 || std::strcmp(language, "az") == 0;
    return turkic ? U_FOLD_CASE_EXCLUDE_SPECIAL_I : U_FOLD_CASE_DEFAULT;
}

} // namespace

QString searchKey(const QString& text, const icu::Locale& locale)
{
    const QString composed = text.normalized(QString::NormalizationForm_C);
    icu::UnicodeString folded(reinterpret_cast<const UChar*>(composed.utf16()), int32_t(composed.size()));
    folded.foldCase(foldOptions(locale));
    return toQString(folded);
}

bool containsIgnoringCase(const QString& text, const QString& search, const icu::Locale& locale)
{
    if (search.isEmpty())
        return true;
    return searchKey(text, locale).contains(searchKey(search, locale));
}

} // namespace qf
