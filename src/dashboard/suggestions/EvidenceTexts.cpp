#include "dashboard/suggestions/EvidenceTexts.h"

#include "insight/Formatters.h"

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

QString wordList(const QStringList& words)
{
    return words.join(QStringLiteral(", "));
}

} // namespace qf
