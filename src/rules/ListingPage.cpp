/*
 * Turns an App Store category identifier into readable words.
 */
#include "rules/ListingPage.h"

#include <QStringList>

namespace qf {

QString categoryName(const QString& identifier)
{
    const QStringList words = identifier.split(QLatin1Char('_'), Qt::SkipEmptyParts);
    QStringList readable;
    readable.reserve(words.size());
    for (const QString& word : words) {
        const QString lower = word.toLower();
        if (lower == QLatin1String("and"))
            readable.append(lower);
        else
            readable.append(lower.left(1).toUpper() + lower.mid(1));
    }
    // A lone GAMES stays "Games"; it becomes a prefix only when another word follows, and is then
    // left out of the joined rest.
    if (readable.size() > 1 && words.first().toLower() == QLatin1String("games"))
        return QStringLiteral("Games: ") + readable.mid(1).join(QLatin1Char(' '));
    return readable.join(QLatin1Char(' '));
}

} // namespace qf
