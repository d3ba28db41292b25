/*
 * Turns one suggestion into plain values for a card to draw. The model's constructor asks the free
 * functions here for the icon, the badge and the sentence about the version in preparation, then
 * copies the facts and lists the evidence the suggestion carries. Those functions keep no state
 * and work from their arguments, so a model is a snapshot: later progress shows only in a new one.
 * Locale and time zone are passed down because the badge's date depends on both.
 */
#include "dashboard/suggestions/SuggestionCardModel.h"

#include "insight/LanguageTexts.h"

#include <memory>

#include <unicode/datefmt.h>

namespace qf {

namespace {

// The skeleton names only the fields, and ICU picks their order for the locale: "Mar 5" in
// American English, "5 Mar" in British.
QString dayAndMonth(const QDateTime& day, const icu::Locale& locale, const icu::TimeZone& zone)
{
    UErrorCode status = U_ZERO_ERROR;
    const std::unique_ptr<icu::DateFormat> format(
        icu::DateFormat::createInstanceForSkeleton(icu::UnicodeString(u"dMMM"), locale, status));
    // Either sign of failure gives the plain ISO date instead, so the badge still has a day to
    // show.
    if (U_FAILURE(status) || !format)
        return day.date().toString(Qt::ISODate);
    // Without this ICU would format in the default zone, and a start close to midnight could show
    // the neighbouring day.
    format->setTimeZone(zone);
    icu::UnicodeString text;
    format->format(UDate(day.toMSecsSinceEpoch()), text);
    return toQString(text);
}

} // namespace

KindGlyph kindGlyph(Suggestion::Kind kind)
{
    switch (kind) {
    case Suggestion::Kind::listingChange:
        return Symbol::magnifyingGlass;
    case Suggestion::Kind::localization:
        return EvidenceIcon::translation;
    case Suggestion::Kind::reviews:
        return EvidenceIcon::speechBubble;
    case Suggestion::Kind::money:
        return Symbol::receiptSlash;
    case Suggestion::Kind::listing:
        return EvidenceIcon::letterCase;
    case Suggestion::Kind::monetize:
        return Symbol::coins;
    }
    return Symbol::lightbulb;
}

bool evidenceItemPadded(EvidenceItem item)
{
    return item != EvidenceItem::reviews;
}

QString openLanguagesText(const QStringList& open, int left, const icu::Locale& locale)
{
    if (open.isEmpty())
        return QString::number(left);
    QStringList names;
    names.reserve(open.size());
    for (const QString& code : open)
        names.append(languageName(code, locale));
    // Four names or more show two and count the rest: five give "A, B and 3 more". The count is
    // thus at least two, so "1 more" can't occur.
    if (names.size() > 3)
        return names[0] + QStringLiteral(", ") + names[1] + QStringLiteral(" and ") +
               QString::number(names.size() - 2) + QStringLiteral(" more");
    return andListText(names, locale);
}

std::optional<StatusBadge> suggestionStatus(const Suggestion& suggestion, const QString& appleID,
                                            const QMap<QString, SuggestionProgressEntry>& progress,
                                            const icu::Locale& locale, const icu::TimeZone& zone)
{
    // Both bounds are strict: of 5 parts, 1 to 4 left is partial. None left or all left falls
    // through to the progress status.
    if (suggestion.draft && suggestion.draft->left > 0 && suggestion.draft->left < suggestion.draft->of)
        return StatusBadge{QStringLiteral("Partly in ") + suggestion.draft->version, PaletteColor::teal};
    const auto entry = progress.constFind(suggestionKey(appleID, suggestion.key));
    if (entry == progress.cend())
        return std::nullopt;
    switch (entry->status) {
    case Suggestion::Progress::new_:
        return StatusBadge{QStringLiteral("New"), PaletteColor::rust};
    case Suggestion::Progress::open:
        return StatusBadge{QStringLiteral("Open since ") + dayAndMonth(entry->since, locale, zone),
                           PaletteColor::inkSecondary};
    case Suggestion::Progress::improving:
        return StatusBadge{QStringLiteral("Improving since ") + dayAndMonth(entry->since, locale, zone),
                           PaletteColor::teal};
    }
    return std::nullopt;
}

AddressedLine addressedLine(const Brain::DraftStatus& draft, const icu::Locale& locale)
{
    const QString version = draft.version + QStringLiteral(" (") + draft.state + u')';
    // Has to come before the next test, since zero left is usually below the total too.
    if (draft.left == 0)
        return {QStringLiteral("Addressed in ") + version + QStringLiteral(": goes live with it."), true};
    // With 2 of 5 parts left this reads "addresses 3 of 5", then names what is open.
    if (draft.left < draft.of)
        return {QStringLiteral("%1 addresses %2 of %3; %4 still open.")
                    .arg(version)
                    .arg(draft.of - draft.left)
                    .arg(draft.of)
                    .arg(openLanguagesText(draft.open, draft.left, locale)),
                false};
    return {QStringLiteral("Not in ") + version + QStringLiteral(" yet."), false};
}

// createDefault hands over ownership, and the temporary pointer lives until the delegated
// constructor has returned, so the zone stays valid throughout. The model keeps no reference to
// it.
SuggestionCardModel::SuggestionCardModel(const Suggestion& suggestion, const QString& appleID, const Derived& d,
                                         const icu::Locale& locale)
    : SuggestionCardModel(suggestion, appleID, d, locale,
                          *std::unique_ptr<icu::TimeZone>(icu::TimeZone::createDefault()))
{
}

// Members initialise in the order the struct declares them, so badge must stay declared before
// badgeRow, which reads it.
SuggestionCardModel::SuggestionCardModel(const Suggestion& suggestion, const QString& appleID, const Derived& d,
                                         const icu::Locale& locale, const icu::TimeZone& zone)
    : cardKey(suggestionKey(appleID, suggestion.key)), glyph(kindGlyph(suggestion.kind)),
      badge(suggestionStatus(suggestion, appleID, d.progress, locale, zone)),
      badgeRow(badge || suggestion.bestPractice), bestPractice(suggestion.bestPractice),
      showsSteps(suggestion.steps.has_value())
{
    if (suggestion.draft)
        addressed = addressedLine(*suggestion.draft, locale);
    if (suggestion.facts)
        facts = *suggestion.facts;
    // The order of these rows becomes the order of the evidence list, so it has to follow
    // EvidenceItem's own.
    const std::pair<bool, EvidenceItem> items[] = {
        {suggestion.search.has_value(), EvidenceItem::search},
        {suggestion.change.has_value(), EvidenceItem::change},
        {suggestion.markets.has_value(), EvidenceItem::markets},
        {suggestion.reviews.has_value(), EvidenceItem::reviews},
        {suggestion.overlaps.has_value(), EvidenceItem::overlaps},
        {suggestion.ratingGap.has_value(), EvidenceItem::ratingGap},
        {suggestion.stores.has_value(), EvidenceItem::stores},
        {suggestion.facts.has_value(), EvidenceItem::facts},
        {suggestion.options.has_value(), EvidenceItem::options},
        {suggestion.comparison.has_value(), EvidenceItem::comparison},
    };
    for (const auto& [shown, item] : items) {
        if (shown)
            evidence.append(item);
    }
}

} // namespace qf
