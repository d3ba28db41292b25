#pragma once

#include "insight/InsightTypes.h"
#include "insight/ListingChange.h"
#include "insight/Suggestion.h"
#include "platform/Locale.h"
#include "store/Entities.h"

#include <QList>
#include <QMap>
#include <QString>

#include <optional>
#include <unicode/locid.h>

namespace qf {

// Whether a language's keyword change still stands in a keyword table (locale → text): some
// removed entry is still missing, or, with nothing removed, some added entry is still there.
bool keywordsStillContain(const Brain::ListingChange::Language& language, const QMap<QString, QString>& keywords);

// The suggestion with `parts` set to the locales whose change still stands in the keyword
// table; nothing when none does or the suggestion carries no change.
std::optional<Suggestion> narrowListingChange(const Suggestion& suggestion, const QMap<QString, QString>& keywords);

namespace Brain {

// Per app, "listing.change" when its latest release changed keywords and search visibility or
// downloads then fell.
QMap<QString, Suggestion> suggestListingChange(const QList<ReleaseEvent>& events,
                                               const Rows<VersionLocalization>& localizations,
                                               const QMap<QString, QString>& appNames,
                                               const icu::Locale& locale = userLocale());

} // namespace Brain
} // namespace qf
