/*
 * Turns the languages into finished rows of text and numbers, so that a view only has to place
 * them. fieldRoom splits one field into the parts of its bar, and the private row function
 * combines two such splits with the texts for a language. The only state that changes is the
 * expanded flag; rows and button text are worked out from it on each call, so a caller must ask
 * for both again after changing it.
 */
#include "dashboard/suggestions/SearchWordsModel.h"

#include "dashboard/suggestions/EvidenceTexts.h"
#include "insight/Formatters.h"
#include "rules/SearchWords.h"
#include "rules/TextKit.h"

#include <algorithm>

namespace qf {
namespace {

QString fieldLine(const QString& label, const Brain::SearchField& field)
{
    return label + (field.text.isEmpty() ? QStringLiteral("(empty)") : field.text);
}

} // namespace

// With a limit of 100, a length of 80 and 10 wasted, the parts are 70 used, 10 wasted and 20
// empty. With a limit of 30, a length of 34 and 6 wasted, they are 24, 6 and 0.
FieldRoom fieldRoom(const Brain::SearchField& field)
{
    FieldRoom room;
    // A negative limit counts as 0; the clamp below needs an upper bound that is not under its
    // lower one.
    room.limit = std::max(0, field.limit);
    room.length = characterCount(field.text);
    room.free = freeCharacters(field);
    room.wasted = wastedCharacters(field);
    // A text past its limit would leave the used part below zero; the bar shows the limit's
    // worth of the text instead, wasted characters first.
    room.wastedPart = std::clamp<qint64>(std::min({room.wasted, room.length, qint64(room.limit)}), 0, room.limit);
    room.usedPart = std::max<qint64>(0, std::min<qint64>(room.limit, room.length) - room.wastedPart);
    room.emptyPart = std::max<qint64>(0, room.limit - room.usedPart - room.wastedPart);
    return room;
}

SearchWordsModel::SearchWordsModel(QList<Brain::SearchLanguage> languages, const icu::Locale& locale)
    : m_languages(std::move(languages)), m_locale(locale)
{
}

QString SearchWordsModel::headingText()
{
    return QStringLiteral("Small top-ups \u00B7 room for 1 word");
}

// The count is tested before the flag, so whether there is a button at all does not change when
// the list is expanded or collapsed.
std::optional<QString> SearchWordsModel::buttonText() const
{
    if (m_languages.size() <= collapsedCount)
        return std::nullopt;
    if (m_expanded)
        return QStringLiteral("Show fewer");
    // Counts all the languages, not just the hidden ones.
    return QStringLiteral("Show all ") + groupedWholeNumber(m_languages.size(), m_locale) +
           QStringLiteral(" languages");
}

QList<SearchWordsRow> SearchWordsModel::shownRows() const
{
    const qsizetype shown =
        m_expanded ? m_languages.size() : std::min<qsizetype>(m_languages.size(), collapsedCount);
    QList<SearchWordsRow> rows;
    // Allows one heading in the list. Gains of 3, 2, 1, 0 put it above the third row, with space;
    // gains of 1, 1 put it above the first, without. When the small gains start after the sixth
    // row, the collapsed list has no heading.
    bool headingPlaced = false;
    for (qsizetype i = 0; i < shown; ++i) {
        SearchWordsRow r = row(m_languages[i]);
        // The rule puts the languages with room for two or more words first; the heading marks
        // where the small ones begin.
        if (!headingPlaced && r.wordGain <= 1 && (i == 0 || rows.last().wordGain >= 2)) {
            r.headingAbove = true;
            r.spaceAboveHeading = i > 0;
            headingPlaced = true;
        }
        rows.append(r);
    }
    return rows;
}

SearchWordsRow SearchWordsModel::row(const Brain::SearchLanguage& language) const
{
    SearchWordsRow r;
    r.locale = language.locale;
    r.name = language.name;
    if (language.downloads < 1) {
        r.placeText = QStringLiteral("No downloads in 90 days");
    } else {
        // A language without a country shows its locale code in that place.
        r.placeText = language.country.value_or(language.locale) + QStringLiteral(" \u00B7 ") +
                      downloadCountText(language.downloads, m_locale);
    }
    // A missing subtitle leaves the field unset, whereas an empty one still gets a split and so a
    // bar.
    if (language.subtitle)
        r.subtitle = fieldRoom(*language.subtitle);
    r.keywords = fieldRoom(language.keywords);
    r.spareWords = spareWords(language);
    r.wordGain = fixableWords(language);

    // Stays unset when no further word fits, which tells the view to make no label for it.
    if (r.spareWords >= 1) {
        const qint64 characters = freeCharacters(language);
        r.roomText = QStringLiteral("about %1 more %2 (%3 characters)")
                         .arg(QString::number(r.spareWords),
                              r.spareWords == 1 ? QStringLiteral("word") : QStringLiteral("words"),
                              QString::number(characters));
    }

    // One line for each kind of problem found; with none the text stays unset rather than empty.
    QStringList problems;
    const Brain::SearchField& keywords = language.keywords;
    if (!keywords.repeated.isEmpty())
        problems.append(QStringLiteral("Repeated: ") + wordList(keywords.repeated));
    if (!keywords.doubled.isEmpty())
        problems.append(QStringLiteral("Listed twice: ") + wordList(keywords.doubled));
    if (keywords.junk != 0) {
        problems.append(groupedWholeNumber(keywords.junk, m_locale) +
                        (keywords.junk == 1 ? QStringLiteral(" character") : QStringLiteral(" characters")) +
                        QStringLiteral(" on extra spaces or commas"));
    }
    if (!problems.isEmpty())
        r.problemText = problems.join(QLatin1Char('\n'));

    QStringList tip;
    if (language.subtitle)
        tip.append(fieldLine(QStringLiteral("Subtitle: "), *language.subtitle));
    tip.append(fieldLine(QStringLiteral("Keywords: "), keywords));
    r.toolTip = tip.join(QLatin1Char('\n'));

    // The place and the raw field texts are not part of the spoken label.
    QStringList spoken{language.name};
    if (r.roomText)
        spoken.append(*r.roomText);
    if (r.problemText)
        spoken.append(*r.problemText);
    r.accessibleLabel = spoken.join(QStringLiteral(", "));
    return r;
}

} // namespace qf
