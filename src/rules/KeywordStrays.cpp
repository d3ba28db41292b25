/*
 * Looks for stray whitespace at the ends of listing texts, and for extra characters and repeated
 * entries in keyword lists. It goes through the languages in identifier order, and each problem
 * passes through one helper that merges equal ones across languages. A single sentence can then
 * name every language that shares a problem.
 */
#include "rules/KeywordStrays.h"

#include "insight/LanguageTexts.h"
#include "rules/StoreLocales.h"
#include "rules/TextKit.h"

#include <QSet>

#include <algorithm>

namespace qf {

namespace {

QString countedWord(qsizetype count, const QString& word)
{
    if (count == 1)
        return QStringLiteral("a ") + word;
    return QString::number(count) + QLatin1Char(' ') + word + QLatin1Char('s');
}

// Only the same field, position and wording merge; the language is then added to the existing
// entry. An unset start is different from false, so a problem without a position never merges with
// one at the end of a text.
void addStray(QList<Brain::Stray>& found, const QString& language, const QString& field, std::optional<bool> start,
              const QString& what)
{
    for (Brain::Stray& stray : found) {
        if (stray.field == field && stray.start == start && stray.what == what) {
            stray.languages.append(language);
            return;
        }
    }
    found.append(Brain::Stray{{language}, field, start, what});
}

bool allWhitespace(QStringView text)
{
    return std::all_of(text.cbegin(), text.cend(), [](QChar c) { return isWhitespaceOrLineBreak(c.unicode()); });
}

} // namespace

// Entries are compared by a case-insensitive key, and the first spelling is the one kept as
// unique; later ones go to repeated as written.
KeywordList splitKeywordList(const QString& keywords)
{
    KeywordList list;
    QStringList entries;
    for (const QString& piece : keywords.split(QLatin1Char(','))) {
        QString entry = trimmedWhitespaceAndLineBreaks(piece);
        if (!entry.isEmpty())
            entries.append(std::move(entry));
    }
    QSet<QString> seen;
    for (const QString& entry : std::as_const(entries)) {
        const QString key = caseInsensitiveKey(entry);
        if (seen.contains(key)) {
            list.repeated.append(entry);
        } else {
            seen.insert(key);
            list.unique.append(entry);
        }
    }
    // Junk is what the list loses when rejoined with bare commas: "a, b,,a" has 7 characters and
    // "a,b,a" has 5, so junk is 2. Repeats stay in the rejoined text, so they aren't counted as
    // junk too.
    list.junk = characterCount(keywords) - characterCount(entries.join(QLatin1Char(',')));
    return list;
}

// Expects a run of whitespace only, since whatever is neither a tab nor a line break counts as a
// space.
QString whitespacePhrase(QStringView run, const icu::Locale& locale)
{
    qsizetype tabs = 0;
    qsizetype lineBreaks = 0;
    qsizetype spaces = 0;
    // By grapheme cluster, so that a carriage return and line feed count as one line break.
    for (const QStringView character : characters(run)) {
        const char32_t first = character.at(0).unicode();
        if (first == U'\t')
            ++tabs;
        else if (isLineBreak(first))
            ++lineBreaks;
        else
            ++spaces;
    }
    QStringList items;
    if (tabs > 0)
        items.append(countedWord(tabs, QStringLiteral("tab")));
    if (lineBreaks > 0)
        items.append(countedWord(lineBreaks, QStringLiteral("line break")));
    if (spaces > 0)
        items.append(countedWord(spaces, QStringLiteral("space")));
    return andListText(items, locale);
}

namespace Brain {

QString Stray::sentence(const icu::Locale& locale) const
{
    QString verb = QStringLiteral("has");
    if (start)
        verb = *start ? QStringLiteral("starts with") : QStringLiteral("ends with");
    return field + QStringLiteral(" in ") + andListText(languages, locale) + QLatin1Char(' ') + verb + QLatin1Char(' ')
           + what + QLatin1Char('.');
}

QList<Stray> strays(const LabelledTexts& texts, const QMap<QString, QString>& keywords, const icu::Locale& locale)
{
    // Both tables are ordered by identifier, so their merged keys are too.
    QStringList languages = texts.keys();
    for (auto it = keywords.cbegin(); it != keywords.cend(); ++it) {
        // Skipping identifiers already present keeps each language to one pass, so its name can't
        // be listed twice for one problem.
        if (!texts.contains(it.key()))
            languages.append(it.key());
    }
    std::sort(languages.begin(), languages.end());

    QList<Stray> found;
    for (const QString& identifier : std::as_const(languages)) {
        const QString name = localeName(identifier, locale);
        for (const auto& [label, text] : texts.value(identifier)) {
            // Empty texts are skipped here too. Past this check some character isn't whitespace,
            // which stops both loops below before they leave the text.
            if (allWhitespace(text))
                continue;
            qsizetype start = 0;
            while (isWhitespaceOrLineBreak(text.at(start).unicode()))
                ++start;
            qsizetype end = text.size();
            while (isWhitespaceOrLineBreak(text.at(end - 1).unicode()))
                --end;
            if (start > 0)
                addStray(found, name, label, true, whitespacePhrase(QStringView(text).left(start), locale));
            if (end < text.size())
                addStray(found, name, label, false, whitespacePhrase(QStringView(text).mid(end), locale));
        }

        // A language without keywords gets an empty string, which has no entries and no junk, so
        // nothing is added for it.
        const KeywordList list = splitKeywordList(keywords.value(identifier));
        const QString field = QStringLiteral("Keywords");
        if (list.junk == 1)
            addStray(found, name, field, std::nullopt, QStringLiteral("an extra space or comma"));
        else if (list.junk > 1)
            addStray(found, name, field, std::nullopt,
                     QString::number(list.junk) + QStringLiteral(" extra spaces or commas"));
        if (!list.repeated.isEmpty()) {
            QStringList quoted;
            quoted.reserve(list.repeated.size());
            for (const QString& entry : list.repeated)
                quoted.append(QStringLiteral("“") + entry + QStringLiteral("”"));
            addStray(found, name, field, std::nullopt, andListText(quoted, locale) + QStringLiteral(" listed twice"));
        }
    }
    return found;
}

} // namespace Brain
} // namespace qf
