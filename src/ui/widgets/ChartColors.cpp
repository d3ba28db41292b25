/*
 * Maps slices, download sources and value changes to palette colours and icons. Sources are looked
 * up by their position in sourceOrder, and that position then indexes both the chart palette and
 * the icon table, so the three lists must stay in step. The shared lists are function-local
 * statics, so the references returned stay valid while the program runs.
 */
#include "ui/widgets/ChartColors.h"

#include <cmath>

namespace qf {

const std::vector<ColorRef>& chartPalette()
{
    static const std::vector<ColorRef> colours{PaletteColor::teal, PaletteColor::coral, PaletteColor::inkSecondary,
                                               PaletteColor::slate};
    return colours;
}

const ColorRef& otherSliceColor()
{
    static const ColorRef colour(PaletteColor::slate, 0.45);
    return colour;
}

const QStringList& sourceOrder()
{
    static const QStringList names{QStringLiteral("App Store search"), QStringLiteral("Web referrer"),
                                   QStringLiteral("App referrer"), QStringLiteral("App Store browse")};
    return names;
}

ColorRef sourceColor(const QString& source)
{
    const qsizetype position = sourceOrder().indexOf(source);
    // indexOf gives -1 for an unknown name, and the upper bound covers a source list longer than
    // the palette. "Web referrer" is at position 1 and gets coral.
    if (position < 0 || position >= qsizetype(chartPalette().size()))
        return otherSliceColor();
    return chartPalette()[size_t(position)];
}

Symbol sourceIcon(const QString& source)
{
    // Parallel to sourceOrder and indexed without an upper bound, so a name added there needs an
    // icon here.
    static const Symbol icons[] = {Symbol::magnifyingGlass, Symbol::globe, Symbol::appWindow, Symbol::compass};
    const qsizetype position = sourceOrder().indexOf(source);
    return position < 0 ? Symbol::questionMark : icons[position];
}

ColorRef cycledColor(int index, const std::vector<ColorRef>& colours)
{
    Q_ASSERT(!colours.empty());
    const int n = int(colours.size());
    // The remainder of a negative index is negative in C++, so n is added before the second
    // modulo: with 4 colours, -1 becomes 3 and 6 becomes 2.
    return colours[size_t(((index % n) + n) % n)];
}

ColorRef changeColor(const SubscriptionRow& row)
{
    const bool bothZero = row.before == 0 && row.after == 0;
    // From 100, a move to 104 stays ink, while 105 is exactly 5 % and is coloured. A zero before
    // skips the division, so any move away from zero is coloured.
    if (bothZero || (row.before != 0 && std::fabs((row.after - row.before) / row.before) < 0.05))
        return PaletteColor::ink;
    // Rust when a value that should rise did not, or one that should fall rose.
    return (row.after <= row.before) == row.goodWhenUp ? PaletteColor::rust : PaletteColor::teal;
}

} // namespace qf
