#pragma once

#include "insight/FixResults.h"
#include "insight/InsightTypes.h"
#include "insight/Suggestion.h"
#include "platform/Locale.h"
#include "rules/VersionDiff.h"
#include "store/Entities.h"

#include <QList>
#include <QString>

#include <optional>

#include <unicode/locid.h>

// The texts of a release's Summary tab that come from the event and the stored reviews alone.

namespace qf {

// The headline's info text: what moved, what it might mean and the limits of the verdict.
QString headlineInfoText(const ReleaseEvent& event, const icu::Locale& locale = userLocale());

// The summary of the written reviews this release received, " since " and its version.
QString reviewsSinceLine(const ReleaseEvent& event, const QList<ReleaseEvent>& allEvents,
                         const Rows<CustomerReview>& reviews, const icu::Locale& locale = userLocale());

// "What else happened around Mar 31?"
QString notePrompt(const ReleaseEvent& event, const icu::Locale& locale = userLocale());

// The app's fix results made in this release's version, in stored order, under their heading.
struct AddressedResults
{
    QString heading; // "WHAT 2.4 ADDRESSED"
    QList<Brain::FixResult> results;
};
AddressedResults addressedResults(const ReleaseEvent& event, const QList<Brain::FixResult>& appResults);

// The swing chip: "Unusual · spike" and why; none when the engine explains no swing.
struct SwingChip
{
    QString label;
    QString explanation;
};
std::optional<SwingChip> swingChip(const ReleaseEvent& event, const icu::Locale& locale = userLocale());

// What the tab shows of the store page: the header line when the diff changed anything, and
// below, against a known previous version, either the unchanged sentence or the diff view.
struct StorePageModel
{
    enum class Block { none, unchanged, diffView };
    std::optional<QString> headerLine;
    Block block = Block::none;
    QString unchangedText;
};
StorePageModel storePageModel(const ReleaseEvent& event, const std::optional<Brain::VersionDiff>& diff);

// The first suggestion of the app's finding and "See all <n>"; none without one.
struct TopSuggestion
{
    Suggestion::Kind kind = Suggestion::Kind::listing;
    QString title;
    QString next;
    QString seeAll;
};
std::optional<TopSuggestion> topSuggestion(const std::optional<Finding>& finding);

} // namespace qf
