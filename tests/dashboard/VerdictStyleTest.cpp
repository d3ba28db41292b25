/*
 * Holds every verdict to one table of expected title, palette colour and symbol. A single loop
 * runs each row through the style functions, so a change of wording or colour shows up as one
 * failing row.
 */
#include "dashboard/VerdictStyle.h"

#include <gtest/gtest.h>

namespace qf {
namespace {

TEST(VerdictStyleTest, EachVerdictHasItsTitleColourAndSymbol)
{
    struct Case
    {
        Verdict verdict;
        const char* title;
        PaletteColor color;
        Symbol symbol;
    };
    const Case cases[] = {
        {Verdict::improved, "Increase observed", PaletteColor::teal, Symbol::trendUp},
        {Verdict::worse, "Decrease observed", PaletteColor::rust, Symbol::trendDown},
        {Verdict::noClearChange, "No clear change", PaletteColor::inkSecondary, Symbol::equals},
        {Verdict::tooEarly, "Too early", PaletteColor::slate, Symbol::hourglass},
        {Verdict::notEnoughData, "Not enough data", PaletteColor::slate, Symbol::questionMark},
        {Verdict::overlapping, "Can't separate", PaletteColor::slate, Symbol::arrowsSplit},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.title);
        EXPECT_EQ(verdictTitle(c.verdict), QString::fromUtf8(c.title));
        // The overload that takes a whole event must give the same title as the bare verdict; the
        // event's other fields keep their defaults.
        ReleaseEvent event;
        event.verdict = c.verdict;
        EXPECT_EQ(verdictTitle(event), QString::fromUtf8(c.title));
        EXPECT_EQ(verdictColor(c.verdict), c.color);
        EXPECT_EQ(verdictSymbol(c.verdict), c.symbol);
    }
}

} // namespace
} // namespace qf
