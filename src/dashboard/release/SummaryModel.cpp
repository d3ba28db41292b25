/*
 * Turns a release event and the data stored around it into the texts and small models of the
 * Summary tab, without creating any widgets. Each function works on its arguments alone, apart
 * from notePrompt, which also reads the current time. Where there is nothing to show, the result
 * is an empty optional or a model left at its defaults, and the caller has to test for that.
 */
#include "dashboard/release/SummaryModel.h"

#include "dashboard/lifetime/ReleasesList.h"
#include "insight/Formatters.h"
#include "insight/ReleaseTexts.h"
#include "rules/FreeAndRatings.h"

namespace qf {

QString headlineInfoText(const ReleaseEvent& event, const icu::Locale& locale)
{
    return downloadsParagraph(event, locale) + QStringLiteral("\n\nWhat it might mean: ") +
           howParagraph(event, locale) + QStringLiteral("\n\nLimits: ") + timingCaveat(event, locale);
}

QString reviewsSinceLine(const ReleaseEvent& event, const QList<ReleaseEvent>& allEvents,
                         const Rows<CustomerReview>& reviews, const icu::Locale& locale)
{
    // Only the star ratings go into the summary. The list may be empty, and the line is still
    // built then.
    QList<qint64> stars;
    for (const std::shared_ptr<CustomerReview>& review : releaseReviews(event, allEvents, reviews))
        stars.append(review->rating);
    return reviewSummaryLine(stars, locale) + QStringLiteral(" since ") + event.version;
}

QString notePrompt(const ReleaseEvent& event, const icu::Locale& locale)
{
    return QStringLiteral("What else happened around ") + screenDate(event.liveDay, currentTime(), locale) + QLatin1Char('?');
}

AddressedResults addressedResults(const ReleaseEvent& event, const QList<Brain::FixResult>& appResults)
{
    AddressedResults out;
    // The heading is filled in even when no result matches, so check `results` before showing it.
    out.heading = QStringLiteral("WHAT ") + event.version + QStringLiteral(" ADDRESSED");
    for (const Brain::FixResult& result : appResults)
        if (result.version && *result.version == event.version)
            out.results.append(result);
    return out;
}

std::optional<SwingChip> swingChip(const ReleaseEvent& event, const icu::Locale& locale)
{
    const std::optional<QString> explanation = swingExplanation(event, locale);
    // Both are needed, because the label is read from the swing itself.
    if (!explanation || !event.swing)
        return std::nullopt;
    return SwingChip{swingLabel(event.swing->beaten, event.swing->of, event.swing->shape), *explanation};
}

StorePageModel storePageModel(const ReleaseEvent& event, const std::optional<Brain::VersionDiff>& diff)
{
    StorePageModel out;
    if (!diff)
        return out;
    // The header line depends on the change count alone and the block on the previous version as
    // well. Three changes without a previous version give a header line and no block; no changes
    // against 2.3 give no header line and the unchanged sentence.
    const int changes = diff->changeCount();
    if (changes > 0)
        out.headerLine = QStringLiteral("Store page changes in ") + event.version + QStringLiteral(": ") + diff->summary();
    if (!event.previousVersion)
        return out;
    if (changes < 1) {
        out.block = StorePageModel::Block::unchanged;
        out.unchangedText = QStringLiteral("No change on the store page against ") + *event.previousVersion +
                            QLatin1Char('.');
    } else {
        out.block = StorePageModel::Block::diffView;
    }
    return out;
}

std::optional<TopSuggestion> topSuggestion(const std::optional<Finding>& finding)
{
    if (!finding || finding->suggestions.isEmpty())
        return std::nullopt;
    // The list is known not to be empty here, so first() is valid.
    const Suggestion& first = finding->suggestions.first();
    // The number counts the suggestion already shown: four suggestions give "See all 4".
    return TopSuggestion{first.kind, first.title, first.next,
                         QStringLiteral("See all ") + QString::number(finding->suggestions.size())};
}

} // namespace qf
