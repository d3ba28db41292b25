#pragma once

#include <QString>

#include <unicode/locid.h>

namespace qf {

class Settings;

// The currency every amount is converted into: the setting "baseCurrency" as stored when it
// holds a text; else the currency of `locale` (the user's locale when not given); else "USD".
QString preferredBaseCurrency(const Settings& settings, const icu::Locale& locale);
QString preferredBaseCurrency(const Settings& settings);
QString preferredBaseCurrency(); // reads the settings file

} // namespace qf
