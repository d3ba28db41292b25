#pragma once

#include "dashboard/suggestions/EvidenceIcons.h"
#include "derived/Derived.h"
#include "insight/Suggestion.h"
#include "platform/Locale.h"
#include "ui/icons/Symbol.h"
#include "ui/theme/Palette.h"

#include <QList>
#include <QString>
#include <QStringList>

#include <optional>
#include <variant>

#include <unicode/locid.h>
#include <unicode/timezone.h>

namespace qf {

// The detail width from which a card keeps its actions in a column at its trailing edge.
inline constexpr double kWideCardWidth = 900;

// A kind's icon: a shared symbol, or one of our own drawings.
using KindGlyph = std::variant<Symbol, EvidenceIcon>;
KindGlyph kindGlyph(Suggestion::Kind kind);

struct StatusBadge
{
    QString text;
    PaletteColor color = PaletteColor::inkSecondary;

    friend bool operator==(const StatusBadge&, const StatusBadge&) = default;
};

// How the version in preparation stands with a suggestion, in one sentence.
struct AddressedLine
{
    QString text;
    bool addressed = false; // semibold teal with the circled check, else secondary with the dashed circle

    friend bool operator==(const AddressedLine&, const AddressedLine&) = default;
};

// The evidence a card can show, in the order the card shows it.
enum class EvidenceItem { search, change, markets, reviews, overlaps, ratingGap, stores, facts, options, comparison };

// Whether the item gets 4 points of space above and below it in the card's body.
bool evidenceItemPadded(EvidenceItem item);

// "German, French and 3 more" past three names, the locale's "and" list up to three; the names
// are the languages of the open locales, an identifier without a name kept as written. With
// nothing named the count of parts left stands in.
QString openLanguagesText(const QStringList& open, int left, const icu::Locale& locale = userLocale());

// "Partly in 2.2" while a draft covers some of the suggestion, else its status since the day it
// started ("Open since Mar 5"); nothing without either.
std::optional<StatusBadge> suggestionStatus(const Suggestion& suggestion, const QString& appleID,
                                            const QMap<QString, SuggestionProgressEntry>& progress,
                                            const icu::Locale& locale, const icu::TimeZone& zone);

AddressedLine addressedLine(const Brain::DraftStatus& draft, const icu::Locale& locale = userLocale());

// What one suggestion card shows, decided apart from drawing it.
struct SuggestionCardModel
{
    static constexpr const char* bestPracticeText = "Best practice \u00b7 not measured on your numbers";

    SuggestionCardModel(const Suggestion& suggestion, const QString& appleID, const Derived& d,
                        const icu::Locale& locale = userLocale());
    SuggestionCardModel(const Suggestion& suggestion, const QString& appleID, const Derived& d,
                        const icu::Locale& locale, const icu::TimeZone& zone);

    QString cardKey;
    KindGlyph glyph;
    std::optional<StatusBadge> badge;
    bool badgeRow = false;
    bool bestPractice = false;
    std::optional<AddressedLine> addressed;
    QList<Brain::Fact> facts;
    QList<EvidenceItem> evidence;
    bool showsSteps = false; // else the `next` text alone, in teal
};

} // namespace qf
