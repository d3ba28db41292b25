#pragma once

#include "insight/Suggestion.h"
#include "platform/Locale.h"
#include "store/Entities.h"

#include <QList>
#include <QMap>
#include <QString>

#include <unicode/locid.h>

namespace qf {

// The name of a review's stored territory in the display locale ("USA" and "US" alike); the
// stored code when ICU has no name for it.
QString reviewCountry(const QString& territory, const icu::Locale& locale = userLocale());

namespace Brain {

// The version text and live day key of an app's latest release.
struct LatestRelease {
    QString version;
    QString liveDay;
};

// Per app, "reviews.problem" for its 1–3★ reviews since the latest release went live, then
// "reviews.unanswered" for the other reviews still waiting for a reply.
QMap<QString, QList<Suggestion>> suggestReviews(const QList<CustomerReview>& reviews,
                                                const QMap<QString, LatestRelease>& latestReleases,
                                                const QMap<QString, QString>& appNames,
                                                const icu::Locale& locale = userLocale());

} // namespace Brain
} // namespace qf
