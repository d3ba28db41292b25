#pragma once

#include "insight/InsightTypes.h"
#include "ui/icons/Symbol.h"
#include "ui/theme/Palette.h"

#include <QString>

namespace qf {

// How a release's verdict looks wherever it is shown: the same title, colour and symbol on
// every tab, so that a verdict reads alike in a list, a pill and a chart mark.

// The verdict's own raw value as a plain text; the caller gives it a font and colour.
QString verdictTitle(Verdict verdict);
QString verdictTitle(const ReleaseEvent& event);

// Teal for a rise, rust for a fall, secondary ink for no clear change, slate for the verdicts
// that judge nothing.
PaletteColor verdictColor(Verdict verdict);

// A line trending up or down, an equals sign, an hourglass, a question mark, or two arrows
// splitting apart; drawn as a template in the verdict's colour.
Symbol verdictSymbol(Verdict verdict);

} // namespace qf
