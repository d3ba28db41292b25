/*
 * Tests the shape of the three typed values without any shared state; empty text fails each of the
 * three tests.
 */
#include "setup/FormRules.h"

#include <QChar>
#include <QList>
#include <QTextBoundaryFinder>

namespace qf {

namespace {

bool isLetterOrNumber(uint codePoint)
{
    switch (QChar::category(codePoint)) {
    case QChar::Letter_Uppercase:
    case QChar::Letter_Lowercase:
    case QChar::Letter_Titlecase:
    case QChar::Letter_Modifier:
    case QChar::Letter_Other:
        return true;
    default:
        return QChar::isNumber(codePoint);
    }
}

bool isAsciiHex(QChar c)
{
    return (c >= u'0' && c <= u'9') || (c >= u'a' && c <= u'f') || (c >= u'A' && c <= u'F');
}

} // namespace

bool keyIDLooksRight(const QString& keyID)
{
    // Counts what a reader sees as characters: an e followed by a combining accent is one cluster,
    // not two.
    QTextBoundaryFinder finder(QTextBoundaryFinder::Grapheme, keyID);
    int clusters = 0;
    qsizetype start = 0;
    for (qsizetype end = finder.toNextBoundary(); end != -1; end = finder.toNextBoundary()) {
        // A cluster counts by its first code point; marks that follow it don't change that.
        if (!isLetterOrNumber(keyID.mid(start, end - start).toUcs4().value(0)))
            return false;
        // An eleventh cluster settles the answer, so the rest of a long paste isn't examined.
        if (++clusters > 10)
            return false;
        start = end;
    }
    return clusters == 10;
}

bool issuerLooksRight(const QString& issuerID)
{
    if (issuerID.size() != 36)
        return false;
    for (qsizetype i = 0; i < issuerID.size(); ++i) {
        // Groups of 8, 4, 4 and 4 put hyphens at 8, 13, 18 and 23, leaving 12 places up to 35.
        const bool hyphenPlace = i == 8 || i == 13 || i == 18 || i == 23;
        if (hyphenPlace ? issuerID[i] != u'-' : !isAsciiHex(issuerID[i]))
            return false;
    }
    return true;
}

bool vendorLooksRight(const QString& vendor)
{
    if (vendor.isEmpty())
        return false;
    // Whole code points, so a digit stored as a surrogate pair is tested as one character.
    for (const uint codePoint : vendor.toUcs4()) {
        if (!QChar::isNumber(codePoint))
            return false;
    }
    return true;
}

} // namespace qf
