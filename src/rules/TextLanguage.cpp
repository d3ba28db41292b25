/*
 * Finds store pages whose description or promotional text is in another language than the page,
 * and builds at most one suggestion per app from them. For each app, every page's texts go through
 * the recognizer, and the language found is compared with that of the page's locale. The findings
 * are then put in the order of the app's downloads by locale, and the first one supplies the page
 * and field named in the advice. Both sides of the comparison must be in the same store codes,
 * which is why each passes through storeLanguage first.
 */
#include "rules/TextLanguage.h"

#include "insight/LanguageTexts.h"
#include "rules/StoreLocales.h"
#include "rules/TextKit.h"

#include <algorithm>

namespace qf {

namespace {

// One field of one page in another language; an empty language in draft mode for a description
// too short to judge.
struct TextFinding {
    QString page;
    QString field;
    QString language;
};

// These words are shown to the user as they are, in the title, the steps and the facts.
const QString kDescription = QStringLiteral("description");
const QString kPromotionalText = QStringLiteral("promotional text");

// Bokmål and Nynorsk are one store language.
QString storeLanguage(QString code)
{
    if (code == QLatin1String("nb") || code == QLatin1String("nn"))
        return QStringLiteral("no");
    return code;
}

// Expects codes already passed through storeLanguage: the groups hold "no", so "nb" against "da"
// would not match. Two languages match only when one group holds both.
bool sameLanguage(const QString& a, const QString& b)
{
    if (a == b)
        return true;
    const QList<QSet<QString>>& groups = similarLanguageGroups();
    return std::any_of(groups.cbegin(), groups.cend(),
                       [&](const QSet<QString>& group) { return group.contains(a) && group.contains(b); });
}

QList<TextFinding> pageFindings(const QString& page, const std::pair<QString, QString>& texts, bool draft,
                                const LanguageRecognizer& recognizer)
{
    // In a draft, a description of up to 99 characters is the page's only finding, and its
    // promotional text isn't looked at. From 100 characters on, a draft is judged like any other
    // page.
    if (draft && characterCount(texts.first) <= 99)
        return {{page, kDescription, QString()}};
    const QString pageLanguage = storeLanguage(languageCodeOfLocale(page));
    QList<TextFinding> findings;
    const std::pair<const QString&, qsizetype> fields[] = {{texts.first, 100}, {texts.second, 60}};
    for (qsizetype i = 0; i < 2; ++i) {
        const auto& [text, minimum] = fields[i];
        // Outside a draft, a text under its minimum is passed over without a finding: 59
        // characters of promotional text are skipped, 60 are judged.
        if (characterCount(text) < minimum)
            continue;
        const std::optional<QString> language = recognisedLanguage(text, recognizer);
        // A text the recognizer is unsure of counts as no finding, the same as one in the page's
        // own language.
        if (!language || sameLanguage(*language, pageLanguage))
            continue;
        findings.append({page, i == 0 ? kDescription : kPromotionalText, *language});
    }
    return findings;
}

std::optional<Suggestion> textLanguage(const QString& appleID, const QMap<QString, std::pair<QString, QString>>& pages,
                                       const RegionCountsByApp& downloadsByApp, const QString& appName, bool draft,
                                       const LanguageRecognizer& recognizer, const icu::Locale& locale)
{
    QList<TextFinding> findings;
    QStringList pagesFound;
    for (auto page = pages.cbegin(); page != pages.cend(); ++page) {
        const QList<TextFinding> found = pageFindings(page.key(), page.value(), draft, recognizer);
        // A page is added once even when both its fields are findings, so the length of this list
        // is a number of pages.
        if (!found.isEmpty())
            pagesFound.append(page.key());
        findings.append(found);
    }
    if (findings.isEmpty())
        return std::nullopt;

    const QStringList listed = sortedByLocaleDownloads(pagesFound, downloadsByApp, appleID);
    // Findings by page in listed order; a page's description before its promotional text.
    std::stable_sort(findings.begin(), findings.end(), [&listed](const TextFinding& a, const TextFinding& b) {
        return listed.indexOf(a.page) < listed.indexOf(b.page);
    });
    // Taken after the sort, since the reference follows the position and not the finding; the list
    // must not change from here on.
    const TextFinding& first = findings.first();
    const QString pageName = localeName(first.page, locale);
    // Counts pages, not findings: one page with both fields wrong gives 1 and the singular title,
    // which names the description.
    const qsizetype n = listed.size();

    Suggestion suggestion;
    suggestion.kind = Suggestion::Kind::localization;
    suggestion.key = QStringLiteral("listing.textLanguage");
    suggestion.bestPractice = true;
    suggestion.title = n == 1 ? QStringLiteral("Your ") + pageName + QStringLiteral(" page's ") + first.field
                                    + QStringLiteral(" is in ") + languageName(first.language, locale)
                              : QString::number(n) + QStringLiteral(" of your pages have text in another language");
    suggestion.detail = QStringLiteral("People who open that page read text in a language that isn't theirs, which "
                                       "makes the app look like it isn't meant for them, even if the screenshots and "
                                       "name are.");
    suggestion.next = QStringLiteral("Translate the ") + first.field + QStringLiteral(" of your ") + pageName
                      + QStringLiteral(" page.");
    suggestion.steps = QStringList{
        QStringLiteral("Open App Store Connect › ") + appName + QStringLiteral(" › your next version › ") + pageName
            + QLatin1Char('.'),
        QStringLiteral("Replace the ") + first.field + QStringLiteral(" with a ") + pageName + QStringLiteral(" one")
            + (n == 1 ? QStringLiteral(".")
                      : QStringLiteral(", then do the same for the other pages below, most downloads first.")),
        QStringLiteral("Promotional text can be changed any time; the description goes live with the version."),
    };
    // Each page adds a tenth, so one page scores 1.1 and three score 1.3.
    suggestion.score = double(n) / 10 + 1;
    QList<Brain::Fact> facts;
    for (const TextFinding& finding : std::as_const(findings)) {
        facts.append({localeName(finding.page, locale),
                      finding.field + QStringLiteral(" in ") + languageName(finding.language, locale), false});
    }
    suggestion.facts = facts;
    // Pages whose locale has no region drop out here, so the subject can be shorter than the list
    // of pages.
    suggestion.subject = regionsOfLocales(listed);
    return suggestion;
}

} // namespace

const QList<QSet<QString>>& similarLanguageGroups()
{
    static const QList<QSet<QString>> groups{
        {QStringLiteral("ms"), QStringLiteral("id")},
        {QStringLiteral("no"), QStringLiteral("da")},
        {QStringLiteral("hr"), QStringLiteral("bs"), QStringLiteral("sr")},
        {QStringLiteral("cs"), QStringLiteral("sk")},
    };
    return groups;
}

// A probability of exactly 0.8 is enough. Only the part before the first hyphen is kept, so
// "zh-Hans" gives "zh" and "nb-NO" gives "no". Page locales are cut down to their language too, so
// Simplified Chinese text on a zh-Hant page is no finding.
std::optional<QString> recognisedLanguage(const QString& text, const LanguageRecognizer& recognizer)
{
    const std::optional<LanguageHypothesis> hypothesis = recognizer.dominantLanguage(text);
    if (!hypothesis || hypothesis->probability < 0.8)
        return std::nullopt;
    const QStringList pieces = hypothesis->language.split(QLatin1Char('-'), Qt::SkipEmptyParts);
    return storeLanguage(pieces.isEmpty() ? QString() : pieces.first());
}

namespace Brain {

// An app without findings has no entry in the result. An app missing from appNames is called "your
// app" in the steps.
QMap<QString, Suggestion> suggestTextLanguage(const TextsByApp& textsByApp, const RegionCountsByApp& downloadsByApp,
                                              const QMap<QString, QString>& appNames, bool draft,
                                              const LanguageRecognizer& recognizer, const icu::Locale& locale)
{
    QMap<QString, Suggestion> result;
    for (auto app = textsByApp.cbegin(); app != textsByApp.cend(); ++app) {
        if (auto suggestion = textLanguage(app.key(), app.value(), downloadsByApp,
                                           appNames.value(app.key(), QStringLiteral("your app")), draft, recognizer,
                                           locale))
            result.insert(app.key(), std::move(*suggestion));
    }
    return result;
}

} // namespace Brain
} // namespace qf
