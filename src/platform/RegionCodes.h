#pragma once

#include <QHash>
#include <QString>
#include <QStringList>

namespace qf {

// ICU's ISO 3166-1 region list, keeping only the two-letter codes, in ICU's order.
// Built once; safe to read from any thread.
const QStringList& isoRegionCodes();

// English display name (locale "en") to region code over isoRegionCodes(); a region whose
// display name is only its code has no name and is left out; of two regions with the same
// name the first keeps it. Built once on first use; safe to read from any thread.
const QHash<QString, QString>& regionCodesByEnglishName();

// The two-letter region code with the same English name as `code` read as a region ("USA"
// gives "US"); `code` unchanged when ICU has no name for it or no listed region has that name.
QString twoLetterRegionCode(const QString& code);

} // namespace qf
