#pragma once

#include <QLocale>
#include <QString>
#include <unicode/locid.h>
#include <unicode/timezone.h>
#include <unicode/unistr.h>

namespace qf {

// The ICU locale that names the same language, script and territory as the given Qt locale,
// so that text formatted through ICU matches what Qt shows. Qt's "C" locale becomes
// "en_US_POSIX".
icu::Locale toIcuLocale(const QLocale& locale);

// ICU text as a QString; both are UTF-16.
QString toQString(const icu::UnicodeString& text);

// The user's locale as ICU sees it, taken from QLocale::system(). ICU formatters are always
// handed a locale explicitly; none relies on ICU's process-wide default.
icu::Locale userLocale();

// The name of a region ("US", "419") in the display locale; the code itself when ICU has no
// name for it.
QString regionName(const QString& code, const icu::Locale& locale = userLocale());

// "America/Los_Angeles", created once on first use and never changed afterwards.
const icu::TimeZone& pacificTimeZone();

} // namespace qf
