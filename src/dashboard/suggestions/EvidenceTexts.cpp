/*
 * Builds the short English phrases of the evidence from its arguments alone: download counts, a
 * row of stars and joined words.
 */
#include "dashboard/suggestions/EvidenceTexts.h"

#include "insight/Formatters.h"

#include <algorithm>

namespace qf {

QString downloadCountText(qint64 downloads, const icu::Locale& locale)
{
    const QString number = groupedWholeNumber(downloads, locale);
    return downloads == 1 ? number + QStringLiteral(" download") : number + QStringLiteral(" downloads");
}

QString recentDownloadsText(qint64 downloads, const icu::Locale& locale)
{
    if (downloads < 1)
        return QStringLiteral("No downloads in 90 days");
    return downloadCountText(downloads, locale);
}

QString starsText(qint64 filled)
{
    // Clamped while still 64 bits wide, so narrowing to int cannot wrap; 7 gives five filled
    // stars, -2 none.
    const int k = int(std::clamp<qint64>(filled, 0, 5));
    return QString(k, QChar(0x2605)) + QString(5 - k, QChar(0x2606));
}

QString wordList(const QStringList& words)
{
    return words.join(QStringLiteral(", "));
}

} // namespace qf
