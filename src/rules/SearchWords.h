#pragma once

#include "insight/SearchLanguage.h"
#include "insight/Suggestion.h"
#include "platform/Locale.h"
#include "rules/SharedKeywords.h"
#include "rules/StoreAssetCounts.h"

#include <QMap>
#include <QString>
#include <QStringList>

#include <optional>
#include <unicode/locid.h>
#include <utility>

namespace qf {

// App identifier → locale identifier → (name, subtitle) of the app's store information.
using StoreInfoByApp = QMap<QString, QMap<QString, std::pair<QString, QString>>>;

// The lower-cased words of a text, split at every character that is neither a letter nor a
// number: "Photo-Editor 2" gives photo, editor and 2.
QStringList searchTextWords(const QString& text);

// The expected characters per word, separator included, from the keyword entries or else the
// subtitle's words: 7 with neither, else their mean length plus 1, between 2 and 12.
double charactersPerWord(const QString& keywords, const QString& subtitle);

// A field's limit less its characters, or 0.
qint64 freeCharacters(const Brain::SearchField& field);
// Junk, plus every repeated and doubled entry with its comma.
qint64 wastedCharacters(const Brain::SearchField& field);
qint64 spareSubtitleWords(const Brain::SearchLanguage& language);
qint64 spareWords(const Brain::SearchLanguage& language);
// Spare words plus repeated and doubled entries.
qint64 fixableWords(const Brain::SearchLanguage& language);
// The subtitle's and the keywords' free characters.
qint64 freeCharacters(const Brain::SearchLanguage& language);

// Whether a comes before b in the list: a language with 2 or more fixable words first, then more
// downloads, more fixable words, more free and wasted characters, the smaller identifier.
bool searchListOrder(const Brain::SearchLanguage& a, const Brain::SearchLanguage& b);

namespace Brain {

// The locale's idle search words; nothing when it has none.
std::optional<SearchLanguage> searchLanguage(const QString& locale, const QString& keywords,
                                             const QMap<QString, std::pair<QString, QString>>& storeInfo,
                                             const QString& appleID, const RegionCountsByApp& downloadsByApp,
                                             const icu::Locale& displayLocale = userLocale());

// Per app, "listing.searchWords" listing the store languages with idle search words.
QMap<QString, Suggestion> suggestSearchWords(const QMap<QString, QString>& appNames, const KeywordsByApp& keywordsByApp,
                                             const StoreInfoByApp& storeInfoByApp,
                                             const RegionCountsByApp& downloadsByApp,
                                             const icu::Locale& locale = userLocale());

} // namespace Brain
} // namespace qf
