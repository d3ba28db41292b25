#pragma once

#include "platform/Locale.h"

#include <QString>
#include <QStringList>

#include <unicode/locid.h>

// The small texts and marks that go with a figure: what its money leaves out, and whether its
// change reads as none.

namespace qf {

// What money leaves out when some of its sales found no exchange rate, in the two forms every
// screen uses: the note beside or under a figure ("leaves out TWD") and the line a section or card
// gives it ("Leaves out sales in TWD: no exchange rate"). Codes in the caller's order.
QString leavesOutNote(const QStringList& codes);
QString leavesOutLine(const QStringList& codes);

// Whether the change from before (above 0) to after reads "+0%": too small to take a colour.
bool showsNoChange(double before, double after, const icu::Locale& locale = userLocale());

} // namespace qf
