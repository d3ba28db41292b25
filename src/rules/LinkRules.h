#pragma once

#include "insight/Suggestion.h"
#include "rules/Findings.h"

#include <QMap>
#include <QString>

#include <utility>

namespace qf {

// App identifier → locale identifier → (Marketing URL, Support URL); either may be empty.
using LinksByApp = QMap<QString, QMap<QString, std::pair<QString, QString>>>;

// A Support URL as compared between apps: lower case, trimmed, without "https://" and "http://"
// anywhere, without slashes at either end.
QString normalizedSupportURL(const QString& url);

namespace Brain {

// Per app, "listing.marketingURL" when a language has no Marketing URL, then "listing.supportURL"
// when its Support URL is another app's too.
SuggestionTable suggestLinks(const LinksByApp& listingLinksByApp, const QMap<QString, QString>& appNames);

} // namespace Brain
} // namespace qf
