#pragma once

#include "insight/Suggestion.h"
#include "platform/LanguageRecognizer.h"
#include "platform/Locale.h"
#include "rules/StoreAssetCounts.h"

#include <QList>
#include <QMap>
#include <QSet>
#include <QString>

#include <optional>
#include <unicode/locid.h>
#include <utility>

namespace qf {

// App identifier → locale identifier → (description, promotional text).
using TextsByApp = QMap<QString, QMap<QString, std::pair<QString, QString>>>;

// Languages close enough that a text in one is no mistake on a page in another: ms and id, no
// and da, hr, bs and sr, cs and sk.
const QList<QSet<QString>>& similarLanguageGroups();

// The language code a recogniser finds for the text, when it is at least 80% sure: the tag up
// to its first "-", with nb and nn as "no".
std::optional<QString> recognisedLanguage(const QString& text, const LanguageRecognizer& recognizer);

namespace Brain {

// Per app, "listing.textLanguage" listing the pages whose description or promotional text is in
// another language than the page's. In draft mode a page whose description is 99 characters or
// fewer is listed as well, without recognising anything.
QMap<QString, Suggestion> suggestTextLanguage(const TextsByApp& textsByApp, const RegionCountsByApp& downloadsByApp,
                                              const QMap<QString, QString>& appNames, bool draft,
                                              const LanguageRecognizer& recognizer,
                                              const icu::Locale& locale = userLocale());

} // namespace Brain
} // namespace qf
