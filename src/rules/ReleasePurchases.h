#pragma once

#include "insight/InsightTypes.h"
#include "insight/Suggestion.h"
#include "platform/Locale.h"
#include "store/Entities.h"
#include "store/ReportEntities.h"

#include <QList>
#include <QMap>
#include <QString>

#include <unicode/locid.h>

namespace qf {

// A What's New text as quoted in a sentence: trimmed, and past 120 characters cut to 117 and "…".
QString whatsNewQuote(const QString& whatsNew);

namespace Brain {

// Per app, "monetize.releasePurchases" when the share of downloaders who buy fell clearly since
// its latest release went live, against as many days before it.
QMap<QString, Suggestion> suggestReleasePurchases(const QList<ReleaseEvent>& events, const Rows<SalesRow>& sales,
                                                  const Rows<VersionLocalization>& localizations,
                                                  const icu::Locale& locale = userLocale());

} // namespace Brain
} // namespace qf
