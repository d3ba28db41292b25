#pragma once

#include "platform/Locale.h"

#include <QString>
#include <QStringList>
#include <QtGlobal>
#include <optional>
#include <unicode/locid.h>

// Language names and lists of them in the sentences about a release's listing.

namespace qf {

// The items joined the way the locale lists things ("A, B, and C" in US English); empty for none.
QString andListText(const QStringList& items, const icu::Locale& locale = userLocale());

// The name of the language a locale code names, in the display locale ("en-US" is "English");
// the code itself when there is no name for it.
QString languageName(const QString& code, const icu::Locale& locale = userLocale());

// The codes' language names joined with ", ".
QString languageNamesText(const QStringList& codes, const icu::Locale& locale = userLocale());

// "all 5 languages" when there are at least 4 codes and as many as the version has locales;
// otherwise the language names as a list; empty for no codes.
QString languageListText(const QStringList& codes, const QStringList& allLocales,
                         const icu::Locale& locale = userLocale());

// "2 of 5 languages"; nothing when the version has fewer than 2 locales.
std::optional<QString> languageShareText(qint64 count, qint64 total);

} // namespace qf
