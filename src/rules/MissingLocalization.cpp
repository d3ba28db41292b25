/*
 * Suggests translating an app's page when countries with a noticeable share of its downloads speak
 * a language the page lacks. Each app's countries are ranked by downloads, matched to their store
 * language and marked as covered or not. The uncovered ones that are large enough provide the
 * wording, the score and the subject, while the market table also shows covered countries for
 * context.
 */
#include "rules/MissingLocalization.h"

#include "insight/Formatters.h"
#include "insight/LanguageTexts.h"
#include "rules/StoreLocales.h"

#include <algorithm>
#include <utility>
#include <vector>

namespace qf::Brain {

namespace {

std::optional<Suggestion> missingLocalization(const RegionCounts& downloads, const QSet<QString>& pageLanguages,
                                              const QString& appName, const icu::Locale& locale)
{
    qint64 total = 0;
    for (const qint64 count : downloads)
        total += count;
    // Without known page languages each country would look uncovered, so nothing is said. A
    // positive total is also needed for the shares computed below.
    if (pageLanguages.isEmpty() || total <= 0)
        return std::nullopt;

    std::vector<std::pair<QString, qint64>> countries;
    for (auto it = downloads.cbegin(); it != downloads.cend(); ++it)
        countries.emplace_back(it.key(), it.value());
    // The region code breaks ties, so countries with equal downloads come out in a fixed order.
    std::sort(countries.begin(), countries.end(), [](const auto& a, const auto& b) {
        if (a.second != b.second)
            return a.second > b.second;
        return a.first < b.first;
    });

    QList<Market> rows;
    // Holds positions in `rows` rather than pointers, because `rows` is still growing and may move
    // its elements.
    QList<qsizetype> missing;
    for (const auto& [code, count] : countries) {
        // A country without a known store language gets no row, but its downloads remain in
        // `total`, so the shares are still shares of all downloads.
        const std::optional<QString> language = storeLanguageOfRegion(code);
        if (!language)
            continue;
        Market row{regionName(code, locale), count, double(count) / double(total), languageName(*language, locale),
                   pageLanguages.contains(*language), code};
        // Both limits must be met. Of 1,000 downloads, 60 are enough, while 40 are only 4%; of 200
        // downloads, 25 are 12.5% but fewer than 30. The size is read before the append, so it is
        // the index this row is about to get.
        if (!row.covered && row.share >= 0.05 && row.downloads >= 30)
            missing.append(rows.size());
        rows.append(std::move(row));
    }
    if (missing.isEmpty())
        return std::nullopt;

    // The rows run from most to fewest downloads, so this is the largest uncovered market, and the
    // title and detail speak of it by name.
    const Market& first = rows.at(missing.first());
    QStringList languages;
    double shares = 0;
    QStringList codes;
    for (const qsizetype index : std::as_const(missing)) {
        const Market& row = rows.at(index);
        // Two countries can share a language: it is then named once, while both countries still
        // count towards the number in the title and the share in the score.
        if (!languages.contains(row.language))
            languages.append(row.language);
        shares += row.share;
        codes.append(row.code);
    }
    const QString languageList = andListText(languages, locale);
    const bool one = missing.size() == 1;

    Suggestion suggestion;
    suggestion.kind = Suggestion::Kind::localization;
    suggestion.key = QStringLiteral("localization.missing");
    suggestion.bestPractice = true;
    suggestion.title = one ? QStringLiteral("People in ") + first.country
                                 + QStringLiteral(" download your app, but your page isn't in ") + first.language
                           : QStringLiteral("Your page isn't in the language of ") + QString::number(missing.size())
                                 + QStringLiteral(" countries that download your app");
    suggestion.detail = first.country + QStringLiteral(" brought ") + wholePercent(first.share, locale)
                        + QStringLiteral(" of your downloads in the last 90 days (")
                        + groupedWholeNumber(first.downloads, locale)
                        + QStringLiteral("), yet people there see your page in another language. A page in their own "
                                         "language is easier to find in search and to trust.");
    suggestion.next = QStringLiteral("Add ") + languageList + QStringLiteral(" to your listing.");
    suggestion.steps = QStringList{
        QStringLiteral("Open App Store Connect › ") + appName + QStringLiteral(" › your next version."),
        QStringLiteral("Use the language menu at the top right of the page to add ") + languageList
            + QLatin1Char('.'),
        QStringLiteral("Translate the name, subtitle and keywords: that's what search uses. The description and "
                       "screenshots can follow later."),
        QStringLiteral("Submit the version. Quillfen compares downloads before and after it goes live."),
    };
    suggestion.alternative = QStringLiteral("If the app isn't meant for ")
                             + (one ? first.country : QStringLiteral("these countries"))
                             + QStringLiteral(", choose Not for this app.");
    // Uncovered countries with 12% and 8% of the downloads give 3 × 0.2 = 0.6.
    suggestion.score = 3 * shares;

    // Shows the eight largest markets, then adds uncovered ones that rank lower, so that no
    // country the advice rests on is absent from the table. An uncovered country in tenth place
    // becomes the ninth row.
    QList<Market> markets = rows.mid(0, 8);
    for (const qsizetype index : std::as_const(missing)) {
        const Market& row = rows.at(index);
        const bool shown = std::any_of(markets.cbegin(), markets.cend(),
                                       [&row](const Market& m) { return m.country == row.country; });
        if (!shown)
            markets.append(row);
    }
    suggestion.markets = markets;
    suggestion.subject = codes;
    return suggestion;
}

} // namespace

QMap<QString, Suggestion> suggestMissingLocalization(const RegionCountsByApp& downloadsByApp,
                                                     const QHash<QString, QSet<QString>>& pageLanguagesByApp,
                                                     const QMap<QString, QString>& appNames,
                                                     const icu::Locale& locale)
{
    QMap<QString, Suggestion> result;
    for (auto app = downloadsByApp.cbegin(); app != downloadsByApp.cend(); ++app) {
        const QString name = appNames.value(app.key(), QStringLiteral("your app"));
        // An app without an entry in `pageLanguagesByApp` gets an empty set here, and so no
        // suggestion.
        if (auto suggestion = missingLocalization(*app, pageLanguagesByApp.value(app.key()), name, locale))
            result.insert(app.key(), std::move(*suggestion));
    }
    return result;
}

} // namespace qf::Brain
