/*
 * Finds the store languages whose keyword or subtitle text still leaves room for search words, and
 * turns them into at most one suggestion per app. suggestSearchWords calls searchLanguage for each
 * keyword text of an app, sorts the languages it gets back with searchListOrder and writes the
 * steps for the first of them. The counting functions feed both the order and the score. They
 * divide free characters by a language's perWord, so that field has to be set before spare or
 * fixable words are asked for.
 */
#include "rules/SearchWords.h"

#include "insight/LanguageTexts.h"
#include "rules/KeywordStrays.h"
#include "rules/StoreLocales.h"
#include "rules/TextKit.h"

#include <algorithm>
#include <cmath>

namespace qf {

// Collects letters and numbers into a word and closes the word at any other character. A run of
// separators adds nothing, because an empty word is not appended.
QStringList searchTextWords(const QString& text)
{
    const QString lower = text.toLower();
    QStringList words;
    QString word;
    for (const QStringView character : characters(lower)) {
        if (isLetterCharacter(character) || isNumberCharacter(character)) {
            word += character;
        } else if (!word.isEmpty()) {
            // Each word goes through canonicalText here and after the loop, so name words and
            // keyword words are compared in the same form.
            words.append(canonicalText(word));
            word.clear();
        }
    }
    // A text that ends in a letter or number has no separator to close its last word.
    if (!word.isEmpty())
        words.append(canonicalText(word));
    return words;
}

double charactersPerWord(const QString& keywords, const QString& subtitle)
{
    // The subtitle's words are a fallback for a keyword text without entries; the two are not
    // mixed. "photo,edit" gives (5 + 4) / 2 + 1 = 5.5.
    QStringList pieces = keywordEntries(keywords);
    if (pieces.isEmpty())
        pieces = subtitle.split(QLatin1Char(' '), Qt::SkipEmptyParts);
    if (pieces.isEmpty())
        return 7.0;
    qint64 total = 0;
    for (const QString& piece : std::as_const(pieces))
        total += characterCount(piece);
    // The lower bound also keeps the result usable as a divisor in the spare word counts.
    return std::clamp(double(total) / double(pieces.size()) + 1, 2.0, 12.0);
}

qint64 freeCharacters(const Brain::SearchField& field)
{
    // A text over its limit counts as full: 104 characters of 100 give 0, not -4, so it can't
    // lower a sum with another field.
    return std::max<qint64>(0, field.limit - characterCount(field.text));
}

// With junk 2 and the repeated entry "photo", the result is 2 + 5 + 1 = 8.
qint64 wastedCharacters(const Brain::SearchField& field)
{
    qint64 wasted = field.junk;
    for (const QString& entry : field.repeated)
        wasted += characterCount(entry) + 1;
    for (const QString& entry : field.doubled)
        wasted += characterCount(entry) + 1;
    return wasted;
}

// Rounds down to whole words: 13 free characters at 5.5 per word are 2.36, so 2. A language
// without a subtitle field has 0 spare words there, unlike one whose subtitle is empty, which has
// its full limit free.
qint64 spareSubtitleWords(const Brain::SearchLanguage& language)
{
    if (!language.subtitle)
        return 0;
    return qint64(std::trunc(double(freeCharacters(*language.subtitle)) / language.perWord));
}

qint64 spareWords(const Brain::SearchLanguage& language)
{
    // Each field is rounded down by itself, because a word can't be split across two fields: 5
    // free characters in both at 6 per word give 0, not 1.
    return spareSubtitleWords(language)
           + qint64(std::trunc(double(freeCharacters(language.keywords)) / language.perWord));
}

// Junk characters are not part of this count, so searchLanguage tests them separately.
qint64 fixableWords(const Brain::SearchLanguage& language)
{
    return spareWords(language) + language.keywords.repeated.size() + language.keywords.doubled.size();
}

qint64 freeCharacters(const Brain::SearchLanguage& language)
{
    return (language.subtitle ? freeCharacters(*language.subtitle) : 0) + freeCharacters(language.keywords);
}

bool searchListOrder(const Brain::SearchLanguage& a, const Brain::SearchLanguage& b)
{
    const qint64 fixableA = fixableWords(a);
    const qint64 fixableB = fixableWords(b);
    // The threshold comes before downloads, so a language with 1 fixable word and 900 downloads
    // still follows one with 2 fixable words and 10 downloads.
    if ((fixableA >= 2) != (fixableB >= 2))
        return fixableA >= 2;
    if (a.downloads != b.downloads)
        return a.downloads > b.downloads;
    if (fixableA != fixableB)
        return fixableA > fixableB;
    const qint64 roomA = freeCharacters(a) + wastedCharacters(a.keywords);
    const qint64 roomB = freeCharacters(b) + wastedCharacters(b.keywords);
    if (roomA != roomB)
        return roomA > roomB;
    // The identifier settles what is left, so the order doesn't depend on the input order.
    return a.locale < b.locale;
}

namespace Brain {

namespace {

// Treats a word and its form with "s" or "es" as equal, in either direction: photo and photos, box
// and boxes. Other plurals, such as city and cities, don't match.
bool wordsMatch(const QString& w, const QString& n)
{
    return w == n || w + QLatin1Char('s') == n || n + QLatin1Char('s') == w || w + QLatin1String("es") == n
           || n + QLatin1String("es") == w;
}

} // namespace

// Compares the keywords with the words of the app's name and subtitle, fills in the fields and
// keeps the language if there is something to fix.
std::optional<SearchLanguage> searchLanguage(const QString& locale, const QString& keywords,
                                             const QMap<QString, std::pair<QString, QString>>& storeInfo,
                                             const QString& appleID, const RegionCountsByApp& downloadsByApp,
                                             const icu::Locale& displayLocale)
{
    const auto info = storeInfo.constFind(locale);
    const bool hasInfo = info != storeInfo.cend();
    const QString subtitle = hasInfo ? info->second : QString();
    // The space keeps the name's last word apart from the subtitle's first. Without store
    // information the text is just that space, which yields no words, and no entry can then be
    // called repeated.
    const QStringList nameWords = searchTextWords((hasInfo ? info->first : QString()) + QLatin1Char(' ') + subtitle);

    const KeywordList list = splitKeywordList(keywords);
    QStringList repeated;
    if (!nameWords.isEmpty()) {
        for (const QString& entry : list.unique) {
            const QStringList words = searchTextWords(entry);
            // An entry is covered when every one of its words matches some name word: with the
            // name "Photo Editor", "photo editors" is covered and "photo filter" is not. The test
            // for empty words is needed because all_of is true for an empty list, so an entry of
            // symbols alone would count as covered.
            const bool covered = !words.isEmpty() && std::all_of(words.cbegin(), words.cend(), [&](const QString& w) {
                return std::any_of(nameWords.cbegin(), nameWords.cend(),
                                   [&w](const QString& n) { return wordsMatch(w, n); });
            });
            if (covered)
                repeated.append(entry);
        }
    }

    SearchLanguage language;
    language.locale = locale;
    language.name = localeName(locale, displayLocale);
    if (const std::optional<QString> region = regionOfLocale(locale)) {
        language.country = regionName(*region, displayLocale);
        language.downloads = downloadsByApp.value(appleID).value(*region, 0);
    }
    // Set whenever store information exists, even with an empty subtitle: its 30 characters then
    // count as free.
    if (hasInfo)
        language.subtitle = SearchField{30, subtitle, {}, {}, 0};
    // Two different lists meet here: repeated holds the entries the name or subtitle covers,
    // list.repeated comes from splitting the keyword text.
    language.keywords = SearchField{100, keywords, repeated, list.repeated, list.junk};
    // Has to come before fixableWords, which divides by it.
    language.perWord = charactersPerWord(keywords, subtitle);
    // Junk alone is enough to keep a language, even when no whole word fits.
    if (fixableWords(language) >= 1 || list.junk >= 1)
        return language;
    return std::nullopt;
}

namespace {

// Writes the steps for the top language. A language from searchLanguage has at least one fixable
// word or some junk, and each of those adds a step, so a step about a fix follows the opening one.
QStringList searchSteps(const SearchLanguage& top, qsizetype count, const QString& appName, const icu::Locale& locale)
{
    QStringList steps{QStringLiteral("Open App Store Connect › ") + appName + QStringLiteral(" › your next version › ")
                      + top.name + QLatin1Char('.')};
    const SearchField& keywords = top.keywords;
    if (!keywords.repeated.isEmpty())
        steps.append(QStringLiteral("In Keywords, remove ") + andListText(keywords.repeated, locale)
                     + QStringLiteral(": your name or subtitle already covers ")
                     + (keywords.repeated.size() == 1 ? QStringLiteral("it") : QStringLiteral("them")) + QLatin1Char('.'));
    if (!keywords.doubled.isEmpty()) {
        QStringList quoted;
        for (const QString& entry : keywords.doubled)
            quoted.append(QStringLiteral("“") + entry + QStringLiteral("”"));
        steps.append(QStringLiteral("In Keywords, remove the second ") + andListText(quoted, locale)
                     + QStringLiteral(": Apple counts each word once."));
    }
    if (keywords.junk > 0)
        steps.append(QStringLiteral("In Keywords, remove the spaces around commas and any empty entries (two commas in "
                                    "a row): they take characters and match nothing."));
    // Counts the keyword field alone; the subtitle has its own step below.
    const qint64 keywordWords = qint64(std::trunc(double(freeCharacters(keywords)) / top.perWord));
    // Entries to be removed count too, since taking them out makes room even in a full field.
    if (keywordWords + keywords.repeated.size() + keywords.doubled.size() > 0)
        steps.append(QStringLiteral("Add words people would type to find your app, separated by commas, until Keywords "
                                    "is nearly full."));
    if (spareSubtitleWords(top) > 0)
        steps.append(QStringLiteral("Use the subtitle's empty space for a few words that say what the app does."));
    steps.append(count == 1 ? QStringLiteral("Submit the version. Quillfen compares downloads before and after it goes live.")
                            : QStringLiteral("Do the same for the next languages, top to bottom, then submit the version. "
                                             "Quillfen compares downloads before and after it goes live."));
    return steps;
}

} // namespace

QMap<QString, Suggestion> suggestSearchWords(const QMap<QString, QString>& appNames, const KeywordsByApp& keywordsByApp,
                                             const StoreInfoByApp& storeInfoByApp,
                                             const RegionCountsByApp& downloadsByApp, const icu::Locale& locale)
{
    QMap<QString, Suggestion> result;
    for (auto app = keywordsByApp.cbegin(); app != keywordsByApp.cend(); ++app) {
        // An app without store information gets an empty map, so its languages are judged by their
        // keywords alone.
        const QMap<QString, std::pair<QString, QString>> storeInfo = storeInfoByApp.value(app.key());
        QList<SearchLanguage> languages;
        for (auto it = app->cbegin(); it != app->cend(); ++it) {
            if (auto language = searchLanguage(it.key(), it.value(), storeInfo, app.key(), downloadsByApp, locale))
                languages.append(std::move(*language));
        }
        if (languages.isEmpty())
            continue;
        // The sort comes before top is taken: top refers into the list, which must not be changed
        // while it is in use.
        std::stable_sort(languages.begin(), languages.end(), searchListOrder);
        const SearchLanguage& top = languages.first();

        Suggestion suggestion;
        suggestion.kind = Suggestion::Kind::listing;
        suggestion.key = QStringLiteral("listing.searchWords");
        suggestion.bestPractice = true;
        suggestion.title = QStringLiteral("Room for more search words in ")
                           + (languages.size() == 1 ? top.name
                                                    : QString::number(languages.size()) + QStringLiteral(" languages"));
        suggestion.detail = QStringLiteral(
            "People find your app by searching. Apple matches what they type against your app name, subtitle and a "
            "hidden list of keywords. Each has a size limit; empty space, words that repeat your name and keywords "
            "listed twice are search words you aren't using yet.");
        const QStringList steps = searchSteps(top, languages.size(), appNames.value(app.key(), QStringLiteral("your app")),
                                              locale);
        // Index 1 exists because searchSteps always writes an opening and a closing step. For a
        // kept language it is the first actual fix, lower-cased below to follow the colon.
        const QString second = steps.at(1);
        suggestion.next = QStringLiteral("Start with ") + top.name + QStringLiteral(": ") + second.left(1).toLower()
                          + second.mid(1);
        suggestion.steps = steps;
        double score = 0;
        QStringList locales;
        for (const SearchLanguage& language : std::as_const(languages)) {
            // Waste weighs twice as much as free space. One language with 40 free and 10 wasted
            // characters adds 40 + 20 = 60, which makes a score of 60 / 200 = 0.3.
            score += double(freeCharacters(language) + 2 * wastedCharacters(language.keywords));
            locales.append(language.locale);
        }
        suggestion.score = score / 200;
        suggestion.search = languages;
        suggestion.subject = regionsOfLocales(locales);
        result.insert(app.key(), suggestion);
    }
    return result;
}

} // namespace Brain
} // namespace qf
