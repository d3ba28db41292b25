#pragma once

#include "platform/Locale.h"

#include <QString>

#include <unicode/locid.h>

// Finding typed text inside outside text the way a search field does: case does not count,
// accents do.

namespace qf {

// The text composed, then case-folded in full (ß reads ss). Under a Turkish or Azeri locale the
// dotted and dotless i fold by that language's rules.
QString searchKey(const QString& text, const icu::Locale& locale = userLocale());

// Whether the search key of `search` lies inside that of `text`. An empty search lies inside
// every text.
bool containsIgnoringCase(const QString& text, const QString& search, const icu::Locale& locale = userLocale());

} // namespace qf
