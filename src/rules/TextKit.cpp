/*
 * Cuts text into grapheme clusters with ICU, classifies characters by Unicode category, trims the
 * ends of texts and compares texts in composed form. Counting uses the same cutting as
 * characters(), so both agree on what one character is. The three public trims share one template
 * and differ only in the predicate they pass. The state kept between calls is a break iterator per
 * thread.
 */
#include "rules/TextKit.h"

#include <unicode/brkiter.h>
#include <unicode/uchar.h>

#include <memory>

namespace qf {

namespace {

// A break iterator holds the text it walks, so each thread keeps its own.
icu::BreakIterator* characterIterator()
{
    thread_local const std::unique_ptr<icu::BreakIterator> iterator = [] {
        UErrorCode status = U_ZERO_ERROR;
        std::unique_ptr<icu::BreakIterator> made(icu::BreakIterator::createCharacterInstance(icu::Locale::getRoot(), status));
        // The lambda runs once per thread, so after a failure here that thread stays on the
        // fallback in characters().
        if (U_FAILURE(status))
            made.reset();
        return made;
    }();
    return iterator.get();
}

char32_t firstCodePoint(QStringView text)
{
    if (text.isEmpty())
        return 0;
    const char16_t first = text.at(0).unicode();
    // A surrogate without its other half is returned as it stands.
    if (QChar::isHighSurrogate(first) && text.size() > 1 && QChar::isLowSurrogate(text.at(1).unicode()))
        return QChar::surrogateToUcs4(first, text.at(1).unicode());
    return first;
}

template <class InSet>
QString trimmed(QStringView text, InSet inSet)
{
    // Every code point of the three sets is a single UTF-16 unit.
    qsizetype start = 0;
    qsizetype end = text.size();
    while (start < end && inSet(text.at(start).unicode()))
        ++start;
    // Stopping at start makes a text wholly inside the set come out empty.
    while (end > start && inSet(text.at(end - 1).unicode()))
        --end;
    return text.mid(start, end - start).toString();
}

} // namespace

// The views point into the caller's text, which must outlive the result.
QList<QStringView> characters(QStringView text)
{
    QList<QStringView> result;
    if (text.isEmpty())
        return result;
    icu::BreakIterator* iterator = characterIterator();
    if (!iterator) {
        // Without an iterator each UTF-16 unit is a character, so e plus U+0301 counts as two.
        for (qsizetype i = 0; i < text.size(); ++i)
            result.append(text.mid(i, 1));
        return result;
    }
    // Read-only alias: the text is not copied.
    const icu::UnicodeString alias(false, reinterpret_cast<const UChar*>(text.utf16()), int32_t(text.size()));
    iterator->setText(alias);
    int32_t start = iterator->first();
    for (int32_t end = iterator->next(); end != icu::BreakIterator::DONE; start = end, end = iterator->next())
        result.append(text.mid(start, end - start));
    // The iterator keeps a reference to its text; leave it on one that outlives this call.
    static const icu::UnicodeString nothing;
    iterator->setText(nothing);
    return result;
}

qsizetype characterCount(QStringView text)
{
    return characters(text).size();
}

bool isLetterCharacter(QStringView character)
{
    if (character.isEmpty())
        return false;
    const char32_t c = firstCodePoint(character);
    // Alphabetic reaches past the letter categories: the Roman numeral U+2160 is a letter here and
    // also a number in isNumberCharacter.
    return (U_GET_GC_MASK(c) & U_GC_L_MASK) != 0 || u_hasBinaryProperty(UChar32(c), UCHAR_ALPHABETIC);
}

bool isNumberCharacter(QStringView character)
{
    if (character.isEmpty())
        return false;
    return (U_GET_GC_MASK(firstCodePoint(character)) & U_GC_N_MASK) != 0;
}

bool isLineBreak(char32_t c)
{
    return (c >= 0x0A && c <= 0x0D) || c == 0x85 || c == 0x2028 || c == 0x2029;
}

bool isWhitespaceOrLineBreak(char32_t c)
{
    return c == 0x09 || isLineBreak(c) || (U_GET_GC_MASK(c) & U_GC_Z_MASK) != 0;
}

bool isSpaceOrTab(char32_t c)
{
    return c == 0x20 || c == 0x09;
}

bool isWhitespaceNotLineBreak(char32_t c)
{
    // U+2028 and U+2029 have categories of their own, so they stay out; the no-break space U+00A0
    // is in.
    return c == 0x09 || u_charType(UChar32(c)) == U_SPACE_SEPARATOR;
}

QString trimmedWhitespaceAndLineBreaks(QStringView text)
{
    return trimmed(text, isWhitespaceOrLineBreak);
}

QString trimmedSpacesAndTabs(QStringView text)
{
    return trimmed(text, isSpaceOrTab);
}

QString trimmedWhitespaceNotLineBreaks(QStringView text)
{
    return trimmed(text, isWhitespaceNotLineBreak);
}

QString canonicalText(const QString& text)
{
    return text.normalized(QString::NormalizationForm_C);
}

QString caseInsensitiveKey(const QString& text)
{
    // Composing comes last, so E plus U+0301 is lower-cased first and then becomes the single
    // U+00E9.
    return canonicalText(text.toLower());
}

bool sameText(const QString& a, const QString& b)
{
    return a == b || canonicalText(a) == canonicalText(b);
}

} // namespace qf
