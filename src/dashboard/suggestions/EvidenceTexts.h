#pragma once

#include "platform/Locale.h"

#include <QString>
#include <QStringList>

#include <unicode/locid.h>

namespace qf {

// "No downloads in 90 days" below 1, else "<n> download" or "<n> downloads" with the locale's
// grouping.
QString recentDownloadsText(qint64 downloads, const icu::Locale& locale = userLocale());

// "1 download", "1,234 downloads".
QString downloadCountText(qint64 downloads, const icu::Locale& locale = userLocale());

// k filled stars and 5 − k empty ones, k kept within 0 and 5.
QString starsText(qint64 filled);

// Words as the evidence lists them: joined with ", ".
QString wordList(const QStringList& words);

} // namespace qf
