#pragma once

#include "insight/SearchLanguage.h"
#include "platform/Locale.h"

#include <QList>
#include <QString>

#include <optional>

#include <unicode/locid.h>

namespace qf {

// How one field's characters split in its bar. The pieces never go below 0 and together fill
// the limit, also for a text longer than its limit.
struct FieldRoom
{
    int limit = 0;
    qint64 length = 0; // characters as the user sees them
    qint64 free = 0;   // limit − length, or 0
    qint64 wasted = 0; // on repeats, doubles and junk
    qint64 usedPart = 0;
    qint64 wastedPart = 0;
    qint64 emptyPart = 0;

    friend bool operator==(const FieldRoom&, const FieldRoom&) = default;
};

FieldRoom fieldRoom(const Brain::SearchField& field);

// Everything one language row shows.
struct SearchWordsRow
{
    QString locale;
    QString name;
    QString placeText; // "No downloads in 90 days", or "<place> · <n> downloads"
    std::optional<FieldRoom> subtitle;
    FieldRoom keywords;
    qint64 spareWords = 0;
    qint64 wordGain = 0; // spare words plus repeated and doubled keywords
    std::optional<QString> roomText;
    std::optional<QString> problemText; // up to three lines
    QString toolTip;                    // raw text; one line per field
    QString accessibleLabel;
    bool headingAbove = false; // "Small top-ups" stands above this row
    bool spaceAboveHeading = false;
};

// What the search-words evidence shows of its languages, in the rule's order.
class SearchWordsModel
{
public:
    static constexpr int collapsedCount = 6;

    explicit SearchWordsModel(QList<Brain::SearchLanguage> languages, const icu::Locale& locale = userLocale());

    bool expanded() const { return m_expanded; }
    void setExpanded(bool expanded) { m_expanded = expanded; }

    // All rows when expanded or when there are no more than 6, else the first 6.
    QList<SearchWordsRow> shownRows() const;

    // "Show all <n> languages" or "Show fewer"; only with 7 or more languages.
    std::optional<QString> buttonText() const;

    static QString headingText();

private:
    SearchWordsRow row(const Brain::SearchLanguage& language) const;

    QList<Brain::SearchLanguage> m_languages;
    icu::Locale m_locale;
    bool m_expanded = false;
};

} // namespace qf
