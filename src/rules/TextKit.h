#pragma once

#include <QString>
#include <QStringList>
#include <QStringView>

// Text rules every suggestion rule shares. Characters are grapheme clusters, as the user sees
// them; texts compare by canonical equivalence, so an accent typed as a combining mark matches
// the precomposed letter.

namespace qf {

// The text cut into grapheme clusters; "\r\n" is one.
QList<QStringView> characters(QStringView text);

// The number of grapheme clusters.
qsizetype characterCount(QStringView text);

// Whether a character (one grapheme cluster) is a letter or a number, judged by its first code
// point: a letter category or the Alphabetic property, or a number category.
bool isLetterCharacter(QStringView character);
bool isNumberCharacter(QStringView character);

// The three sets trimmed from texts.
bool isWhitespaceOrLineBreak(char32_t codePoint); // white space and line breaks
bool isSpaceOrTab(char32_t codePoint);            // spaces and tabs only
bool isWhitespaceNotLineBreak(char32_t codePoint); // white space except line breaks
bool isLineBreak(char32_t codePoint);

QString trimmedWhitespaceAndLineBreaks(QStringView text);
QString trimmedSpacesAndTabs(QStringView text);
QString trimmedWhitespaceNotLineBreaks(QStringView text);

// The text in composed normal form.
QString canonicalText(const QString& text);
// The key of a text compared ignoring case: lower-cased the same way in every locale, composed.
QString caseInsensitiveKey(const QString& text);
// Equal up to canonical equivalence.
bool sameText(const QString& a, const QString& b);

} // namespace qf
