/*
 * Maps a release's verdict to its title, colour and symbol. The switches have no default case, so
 * a compiler can warn about a verdict without a style.
 */
#include "dashboard/VerdictStyle.h"

namespace qf {

QString verdictTitle(Verdict verdict)
{
    return rawValue(verdict);
}

QString verdictTitle(const ReleaseEvent& event)
{
    return verdictTitle(event.verdict);
}

PaletteColor verdictColor(Verdict verdict)
{
    switch (verdict) {
    case Verdict::improved:
        return PaletteColor::teal;
    case Verdict::worse:
        return PaletteColor::rust;
    case Verdict::noClearChange:
        return PaletteColor::inkSecondary;
    // These three share the colour below; their symbols tell them apart.
    case Verdict::tooEarly:
    case Verdict::notEnoughData:
    case Verdict::overlapping:
        break;
    }
    return PaletteColor::slate;
}

Symbol verdictSymbol(Verdict verdict)
{
    switch (verdict) {
    case Verdict::improved:
        return Symbol::trendUp;
    case Verdict::worse:
        return Symbol::trendDown;
    case Verdict::noClearChange:
        return Symbol::equals;
    case Verdict::tooEarly:
        return Symbol::hourglass;
    case Verdict::notEnoughData:
        return Symbol::questionMark;
    // Leaves the switch for the final return, which also covers a value outside the enumeration.
    case Verdict::overlapping:
        break;
    }
    return Symbol::arrowsSplit;
}

} // namespace qf
