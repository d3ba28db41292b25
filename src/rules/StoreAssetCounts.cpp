/*
 * Looks up and adds up the figures the store page rules work with: the assets on a page and the
 * downloads in a locale's region. Anything not found counts as 0, so callers need no test for
 * missing pages or apps. sortedByLocaleDownloads repeats the comparison of localeDownloadsOrder on
 * counts it has already read, so a change to one order has to be made in the other.
 */
#include "rules/StoreAssetCounts.h"

#include "rules/StoreLocales.h"

#include <algorithm>
#include <utility>
#include <vector>

namespace qf {

const QSet<QString>& storeLanguageCodes()
{
    // Built on the first call and kept until the program ends, so the returned reference stays
    // valid.
    static const QSet<QString> codes = [] {
        QSet<QString> set;
        for (const char* code : {"ar", "bn", "ca", "zh", "hr", "cs", "da", "nl", "en", "fi", "fr",
                                 "de", "el", "gu", "he", "hi", "hu", "id", "it", "ja", "kn", "ko",
                                 "ms", "ml", "mr", "no", "or", "pl", "pt", "pa", "ro", "ru", "sk",
                                 "sl", "es", "sv", "ta", "te", "th", "tr", "uk", "ur", "vi"})
            set.insert(QString::fromLatin1(code));
        return set;
    }();
    return codes;
}

qint64 assetCount(const QString& locale, QStringView prefix, const AssetPages& pages)
{
    const auto page = pages.constFind(locale);
    if (page == pages.cend())
        return 0;
    // With 5 under "shot:APP_IPHONE_67" and 3 under "shot:APP_IPHONE_61", the prefix
    // "shot:APP_IPHONE" gives 8.
    qint64 sum = 0;
    for (auto it = page->cbegin(); it != page->cend(); ++it) {
        if (QStringView(it.key()).startsWith(prefix))
            sum += it.value();
    }
    return sum;
}

qint64 storeDownloads(const QString& locale, const RegionCountsByApp& downloadsByApp, const QString& appleID)
{
    const std::optional<QString> region = regionOfLocale(locale);
    if (!region)
        return 0;
    // A lookup by iterator reads the app's counts in place and adds nothing for an unknown app.
    const auto app = downloadsByApp.constFind(appleID);
    if (app == downloadsByApp.cend())
        return 0;
    return app->value(*region, 0);
}

bool localeDownloadsOrder(const QString& a, const QString& b, const RegionCountsByApp& downloadsByApp,
                          const QString& appleID)
{
    const qint64 downloadsA = storeDownloads(a, downloadsByApp, appleID);
    const qint64 downloadsB = storeDownloads(b, downloadsByApp, appleID);
    if (downloadsA != downloadsB)
        return downloadsA > downloadsB;
    return a < b;
}

QStringList sortedByLocaleDownloads(QStringList locales, const RegionCountsByApp& downloadsByApp,
                                    const QString& appleID)
{
    // Each locale's downloads once, not once per comparison: reading a locale goes through ICU.
    std::vector<std::pair<qint64, QString>> keyed;
    keyed.reserve(size_t(locales.size()));
    for (QString& locale : locales) {
        // The count is read before the string is moved away on the next line. The list was passed
        // by value, so the moves empty this function's copy.
        const qint64 downloads = storeDownloads(locale, downloadsByApp, appleID);
        keyed.emplace_back(downloads, std::move(locale));
    }
    std::stable_sort(keyed.begin(), keyed.end(), [](const auto& a, const auto& b) {
        if (a.first != b.first)
            return a.first > b.first;
        return a.second < b.second;
    });
    QStringList sorted;
    sorted.reserve(qsizetype(keyed.size()));
    for (auto& entry : keyed)
        sorted.append(std::move(entry.second));
    return sorted;
}

} // namespace qf
